#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "CliFileNames.h"
#include "CliLinePrefixBuffer.h"
#include "CliOptions.h"
#include "CliPortRun.h"
#include "ExitCode.h"
#include "core/files/BackupFile.h"
#include "core/sim/SensorFactoryValues.h"
#include "core/sim/SimulatedSensor.h"
#include "support/TestHost.h"

namespace veltrano::cli {

namespace {

using Clock = std::chrono::steady_clock;

struct PortRun {
    int status;
    std::string out;
    std::string err;
    std::vector<CliPortRun::Result> results;
    std::vector<std::map<char, std::string>> stored;  // what each port's simulated sensor keeps after the run
    std::vector<bool> streaming;                      // ... and whether it still streams
    std::vector<int> frames;                          // ... and how many frames it took in
};

// Runs the CLI on its ports in-process; `meanwhile` runs on a thread of its own, given the run.
PortRun runPorts(const std::vector<std::string>& args, const std::function<void(CliPortRun&)>& meanwhile = nullptr) {
    std::string error;
    auto options = CliOptionParser::parse(args, &error);
    EXPECT_TRUE(options) << error;
    if (!options) return {kExitUsage, "", error, {}, {}, {}, {}};
    std::ostringstream out, err;
    CliPortRun ports(*options, out, err);
    std::thread helper([&] {
        if (meanwhile) meanwhile(ports);
    });
    int status = ports.run();
    helper.join();
    PortRun run{status, out.str(), err.str(), ports.results(), {}, {}, {}};
    for (size_t i = 0; i < ports.portCount(); ++i) {
        SimulatedSensor* sensor = ports.session(i).simulatedSensor();
        run.stored.push_back(sensor ? sensor->storedFields() : std::map<char, std::string>{});
        run.streaming.push_back(sensor && sensor->mode() == SimulatedSensor::Mode::Streaming);
        run.frames.push_back(sensor ? sensor->framesReceived() : 0);
    }
    return run;
}

// Every line of `text` starts with one of `prefixes`.
void expectEveryLinePrefixed(const std::string& text, const std::vector<std::string>& prefixes) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        bool prefixed = false;
        for (const auto& prefix : prefixes) prefixed = prefixed || line.rfind(prefix, 0) == 0;
        EXPECT_TRUE(prefixed) << "line without its port: \"" << line << "\"";
    }
}

// The summary: everything from its first line on.
std::string summaryOf(const std::string& out) {
    size_t start = out.find("Summary: ");
    return start == std::string::npos ? std::string() : out.substr(start);
}

bool backupHolds(const std::string& path, const std::map<char, std::string>& stored) {
    BackupFile::Values values;
    int error = 0;
    if (BackupFile::read(path, &values, &error) != BackupFile::ReadResult::Ok) return false;
    for (const auto& [field, value] : values)
        if (stored.at(static_cast<char>(field)) != value) return false;
    return !values.empty();
}

}  // namespace

TEST(CliPortOptions, CollectsEveryPortAndRefusesWhatCannotRun) {
    std::string error;
    auto options = CliOptionParser::parse({"--port", "33", "--ports", "35-36,40", "--port", "sim:2", "info"}, &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->ports, (std::vector<std::string>{"33", "35", "36", "40", "sim:2"}));
    options = CliOptionParser::parse({"--port", "sim:1", "--sim-fault", "sim:1=silent", "info"}, &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->port, "sim:1");
    EXPECT_EQ(options->simFault, "silent");  // one port: its own fault is the run's

    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--port", "33", "--port", "COM33", "info"}, "the port COM33 is given twice"},
        {{"--ports", "33-40", "--port", "34", "info"}, "the port COM34 is given twice"},
        {{"--ports", "40-33", "info"}, "--ports takes COM numbers"},
        {{"--ports", "0-3", "info"}, "--ports takes COM numbers"},
        {{"--ports", "33,,34", "info"}, "--ports takes COM numbers"},
        {{"--ports", "256", "info"}, "--ports takes COM numbers"},
        {{"--port", "sim:1", "--port", "sim:2", "--sim-fault", "sim:0=silent", "info"},
         "names a port that is not among"},
        {{"--port", "sim:1", "backup", "line-{station}.dat"}, "unknown placeholder {station}"},
        {{"--port", "sim:1", "info", "--log", "{factory}.log"},
         "--log FILE may hold {port} and {date} but not {factory}"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(CliOptionParser::parse(c.args, &error)) << c.args[1];
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(CliFileNames, FillsInThePlaceholdersWithNamesSafeForAFile) {
    CliFileNames names("2026-12-17");
    struct Case {
        const char* pattern;
        const char* port;
        std::optional<std::string> factory;
        const char* name;
    } cases[] = {
        {"line-{port}-{factory}.dat", "COM33", "KS254003", "line-COM33-KS254003.dat"},
        {"out/{date}/{port}.dat", "sim:2", std::nullopt, "out/2026-12-17/sim_2.dat"},
        {"{port}.log", "/dev/ttyUSB0", std::nullopt, "_dev_ttyUSB0.log"},
        {"{factory}.dat", "COM1", "../../x", "_._.._x.dat"},
        {"{factory}.dat", "COM1", "KS 1\\2:3", "KS_1_2_3.dat"},
        {"{factory}-{port}.dat", "COM1", std::nullopt, "{factory}-COM1.dat"},  // not known yet: kept as written
        {"{x}{port}{", "COM1", std::nullopt, "{x}COM1{"},
    };
    for (const auto& c : cases) EXPECT_EQ(names.resolve(c.pattern, c.port, c.factory), c.name) << c.pattern;
    EXPECT_TRUE(std::regex_match(CliFileNames::today(), std::regex("20[0-9]{2}-[01][0-9]-[0-3][0-9]")));
}

// Two ports writing at once, in pieces: each line arrives whole, with its port in front.
TEST(CliLinePrefixBuffer, LinesOfPortsWritingAtOnceNeverMix) {
    std::ostringstream target;
    std::mutex lock;
    {
        CliLinePrefixBuffer first(target, lock, "COM1: "), second(target, lock, "COM2: ");
        auto write = [](CliLinePrefixBuffer& buffer, char letter) {
            std::ostream out(&buffer);
            for (int line = 0; line < 2000; ++line) {
                out << std::string(3, letter) << std::flush;
                out << letter << std::string(4, letter) << "\n";
            }
            out << "unfinished " << letter;
        };
        std::thread other([&] { write(second, 'b'); });
        write(first, 'a');
        other.join();
    }
    std::map<std::string, int> lines;
    std::istringstream in(target.str());
    for (std::string line; std::getline(in, line);) ++lines[line];
    EXPECT_EQ(
        lines,
        (std::map<std::string, int>{
            {"COM1: aaaaaaaa", 2000}, {"COM2: bbbbbbbb", 2000}, {"COM1: unfinished a", 1}, {"COM2: unfinished b", 1}}));
}

// Three sensors, one of them failing: the others finish their backup and the summary gives each
// port's status; the run's is the worst.
TEST(CliPortRun, APortThatFailsLeavesTheOthersToFinish) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string folder = test::temporaryPath("-line");
    std::filesystem::create_directories(folder);
    struct Case {
        const char* fault;
        int status;
        const char* message;
        const char* summary;
    } cases[] = {
        {"sim:1=silent", kExitSilent, "sim:1: veltrano-cli: the sensor did not answer the wake-up",
         "Summary: 2 of 3 ports done.\nsim:0    0  done\nsim:1    4  the sensor did not answer\nsim:2    0  done\n"},
        // Unplugged after the version, the factory code and three fields of the backup.
        {"sim:1=unplug-after-frames:5", kExitLinkFailed, "sim:1: veltrano-cli: Unable to read sensor field",
         "Summary: 2 of 3 ports done.\nsim:0    0  done\nsim:1    7  the link failed\nsim:2    0  done\n"},
    };
    for (const auto& c : cases) {
        std::string pattern = folder + "/line-{port}-{factory}.dat";
        PortRun run = runPorts(
            {"--port", "sim:0", "--port", "sim:1", "--port", "sim:2", "--sim-fault", c.fault, "backup", pattern});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(summaryOf(run.out), c.summary) << run.out;
        expectEveryLinePrefixed(run.err, {"sim:0: ", "sim:1: ", "sim:2: "});
        expectEveryLinePrefixed(run.out.substr(0, run.out.find("Summary: ")), {"sim:0: ", "sim:1: ", "sim:2: "});
        for (int type : {0, 2}) {
            std::string factory = SensorFactoryValues::forType(type).at('F');
            std::string file = folder + "/line-sim_" + std::to_string(type) + "-" + factory + ".dat";
            EXPECT_TRUE(backupHolds(file, run.stored[static_cast<size_t>(type)])) << file;
            EXPECT_NE(run.out.find("sim:" + std::to_string(type) + ": backed up "), std::string::npos) << run.out;
            std::filesystem::remove(file);
        }
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the failing port wrote a file";
    }
    std::filesystem::remove_all(folder);
}

// Two ports whose file names come out the same: refused before any port starts when the name
// shows it, else as the second port reaches the name (two sensors of one factory code).
TEST(CliPortRun, TwoPortsNeverWriteTheSameFile) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string folder = test::temporaryPath("-same");
    std::filesystem::create_directories(folder);

    PortRun refused = runPorts({"--port", "sim:0", "--port", "sim:1", "backup", folder + "/line-{date}.dat"});
    EXPECT_EQ(refused.status, kExitUsage);
    EXPECT_NE(refused.err.find("sim:1: The file " + folder + "/line-" + CliFileNames::today() +
                               ".dat is the file of port sim:0 too"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.frames, (std::vector<int>{0, 0}));  // neither sensor was touched

    // "sim" and "sim:2" are both sensors of type 2, with the same factory code.
    PortRun run = runPorts({"--port", "sim", "--port", "sim:2", "backup", folder + "/{factory}.dat"});
    EXPECT_EQ(run.status, kExitFile) << run.err;
    ASSERT_EQ(run.results.size(), 2u);
    EXPECT_EQ(run.results[0].status + run.results[1].status, kExitFile) << run.out;  // one done, one refused
    EXPECT_NE(run.err.find("/KS254003.dat is the file of port sim"), std::string::npos) << run.err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    EXPECT_TRUE(backupHolds(folder + "/KS254003.dat", run.stored[0]));

    // A factory code that is no file name: the name made safe, in the folder asked for.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string error;
    auto options = CliOptionParser::parse(
        {"--port", "sim:0", "--port", "sim:1", "backup", folder + "/{port}-{factory}.dat"}, &error);
    ASSERT_TRUE(options) << error;
    std::ostringstream out, err;
    CliPortRun ports(*options, out, err);
    for (size_t i = 0; i < 2; ++i) {
        ports.session(i).simulatedSensor()->setStoredField('F', "../a b");
        ports.session(i).simulatedSensor()->setWorkingField('F', "../a b");
    }
    EXPECT_EQ(ports.run(), kExitOk) << err.str();
    EXPECT_TRUE(std::filesystem::exists(folder + "/sim_0-_._a_b.dat")) << out.str();
    EXPECT_TRUE(std::filesystem::exists(folder + "/sim_1-_._a_b.dat")) << out.str();
    std::filesystem::remove_all(folder);
}

// A COM number the settings map to a device, and the device by its path: one device, refused
// before either port is opened.
TEST(CliPortRun, TwoNamesOfOneDeviceAreRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names a serial port by its COM number alone: no second name to give it";
#endif
    std::string device = std::filesystem::absolute(test::temporaryPath("-device")).string();
    test::ScopedSettings settings(test::ScopedSettings::standardBounds() +
                                  "[Karsholt Systems\\Veltrano\\Ports]\nCOM5=" + device + "\n");
    PortRun run = runPorts({"--port", "5", "--port", "sim:1", "--port", device, "info"});
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_EQ(run.err, "veltrano-cli: COM5 and " + device + " are the same device (" + device +
                           "): two links cannot share it\n");
    EXPECT_EQ(run.frames, (std::vector<int>{0, 0, 0}));
}

// A signal while every sensor streams: each port puts its sensor back (word and stream as before).
// The sample count ends the run by itself should the signal not reach a port.
TEST(CliPortRun, ASignalPutsEverySensorBack) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    PortRun run = runPorts(
        {"--port", "sim:0", "--port", "sim:1", "--port", "sim:2", "monitor", "100", "300", "read", "D"},
        [](CliPortRun& ports) {
            auto allStreaming = [&] {
                for (size_t i = 0; i < ports.portCount(); ++i)
                    if (ports.session(i).simulatedSensor()->mode() != SimulatedSensor::Mode::Streaming) return false;
                return true;
            };
            for (auto deadline = Clock::now() + std::chrono::seconds(10); !allStreaming() && Clock::now() < deadline;)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ports.stop(SIGINT);
        });
    EXPECT_EQ(run.status, kExitSignalBase + SIGINT) << run.err;
    EXPECT_EQ(summaryOf(run.out),
              "Summary: 0 of 3 ports done.\nsim:0  130  ended by signal 2\n"
              "sim:1  130  ended by signal 2\nsim:2  130  ended by signal 2\n");
    for (int type = 0; type < 3; ++type) {
        EXPECT_EQ(run.stored[static_cast<size_t>(type)].at('D'), SensorFactoryValues::forType(type).at('D')) << type;
        EXPECT_FALSE(run.streaming[static_cast<size_t>(type)]) << type;
    }
}

}  // namespace veltrano::cli
