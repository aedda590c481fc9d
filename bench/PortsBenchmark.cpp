// Times veltrano-cli's run over many ports against 1, 2, 4 and 8 simulated sensors that take real
// wire time (10 bit times a byte at the link speed), for info, backup and apply: the wall time of
// each count beside that of one sensor, and the processor time the run takes per sensor (the
// simulated sensors' own included, so the figure is an upper bound for the program's).
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "CliPortRun.h"
#include "ExitCode.h"
#include "core/config/RegistryConfig.h"
#include "core/files/BackupFile.h"
#include "core/sim/SensorFactoryValues.h"

using namespace veltrano;
using namespace veltrano::cli;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kMostSensors = 8;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// COM1 to COM8 are simulated type-2 sensors, each port's own.
std::string settingsText() {
    std::string text =
        "[Karsholt Systems\\Veltrano\\Firmware Rev Bounds]\nType2Low=0x10\nType2High=0x1F\n"
        "[Karsholt Systems\\Veltrano\\Ports]\n";
    for (int port = 1; port <= kMostSensors; ++port) text += "COM" + std::to_string(port) + "=sim:2\n";
    return text;
}

// A backup of a type-2 sensor as it leaves the factory, but for two fields: apply writes those two,
// stores them and proves the sensor holds them.
bool writeApplyFile(const std::string& path) {
    BackupFile::Values values;
    for (const auto& [field, value] : SensorFactoryValues::forType(2))
        if (BackupFile::fieldOrder().find(field) != std::string::npos)
            values[static_cast<unsigned char>(field)] = value;
    values['A'] = "00000005";
    values['S'] = "0B0A00";
    return BackupFile::write(path, values) == 0;
}

struct Figures {
    double seconds = 0;
    double cpuSeconds = 0;
    int status = 0;
};

Figures runOnce(const std::vector<std::string>& command, int sensors, const std::string& settings) {
    std::vector<std::string> args{"--settings", settings, "--ports", "1-" + std::to_string(sensors)};
    args.insert(args.end(), command.begin(), command.end());
    std::string error;
    auto options = CliOptionParser::parse(args, &error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return {0, 0, kExitUsage};
    }
    options->simulatedWireTime = true;
    std::ostringstream out, err;
    CliPortRun ports(*options, out, err);
    double cpuBefore = cpuSeconds();
    auto start = Clock::now();
    Figures figures;
    figures.status = ports.run();
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.cpuSeconds = cpuSeconds() - cpuBefore;
    if (figures.status != kExitOk) std::fprintf(stderr, "%s%s", out.str().c_str(), err.str().c_str());
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    // The simulated wire sleeps for each byte's time; the default 50 us timer slack of every such
    // sleep would show in the figures as the program's own cost. Threads inherit this.
    prctl(PR_SET_TIMERSLACK, 1UL);
    int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    std::string folder =
        (std::filesystem::temp_directory_path() / ("veltrano-bench-ports-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    std::string settings = folder + "/settings.ini";
    std::ofstream(settings) << settingsText();
    std::string applyFile = folder + "/apply.dat";
    if (!writeApplyFile(applyFile)) return 1;

    struct Command {
        const char* name;
        std::vector<std::string> args;
    } commands[] = {
        {"info", {"info"}},
        {"backup", {"backup", folder + "/{port}.dat"}},
        {"apply", {"apply", applyFile}},
    };
    std::printf("veltrano-cli on 1, 2, 4 and 8 simulated sensors with wire time (4800 baud), best of %d\n", repeats);
    std::printf("load average before: %s (%ld processors)\n\n", loadAverage().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("%-8s %8s %12s %14s %22s\n", "command", "sensors", "wall (s)", "x one sensor",
                "CPU % of a core/sensor");
    int failures = 0;
    for (const auto& command : commands) {
        double one = 0;
        for (int sensors : {1, 2, 4, 8}) {
            Figures best;
            for (int r = 0; r < repeats; ++r) {
                Figures figures = runOnce(command.args, sensors, settings);
                failures += figures.status != kExitOk;
                if (r == 0 || figures.seconds < best.seconds) best = figures;
            }
            if (sensors == 1) one = best.seconds;
            std::printf("%-8s %8d %12.3f %14.3f %22.2f\n", command.name, sensors, best.seconds, best.seconds / one,
                        100.0 * best.cpuSeconds / best.seconds / sensors);
            std::fflush(stdout);
        }
    }
    std::printf("\nload average after: %s\n", loadAverage().c_str());
    std::printf("goal: 8 sensors within 1.15 x the time of one, under 5 %% of a core per sensor\n");
    if (failures) std::printf("%d runs did not end with status 0 (their output is on standard error)\n", failures);
    std::filesystem::remove_all(folder);
    RegistryConfig::setSettingsPathOverride(std::string());
    return failures ? 1 : 0;
}
