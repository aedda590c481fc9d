// veltrano-cli: the sensor link for scripts and production lines.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>

#include "cli/CliDocument.h"
#include "cli/CliOptions.h"
#include "cli/CliPassword.h"
#include "cli/CliPortRun.h"
#include "cli/CliSession.h"
#include "cli/CliSignals.h"
#include "cli/CliTerminal.h"
#include "cli/ExitCode.h"
#include "core/platform/TimeScale.h"
#include "core/text/ProgramVersion.h"

namespace {

// Every port at once; a signal stops (and puts back) every port's sensor.
int runOnEveryPort(const veltrano::cli::CliOptions& options) {
    using namespace veltrano::cli;
    static std::atomic<CliPortRun*> running{nullptr};
    CliSignals::install([](int signal, int count) {
        CliPortRun* ports = running.load();
        if (ports && count == 1) {
            ports->stop(signal);
            return;
        }
        if (ports) std::cerr << ports->endingAtOnce(signal) << std::flush;
        std::_Exit(kExitSignalBase + signal);
    });
    CliPortRun ports(options, std::cout, std::cerr);
    running = &ports;
    int status = ports.run();
    running = nullptr;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace veltrano::cli;
    veltrano::TimeScale::loadFromEnvironment();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Needs no sensor and no port: an administrator's tool for the settings.
    if (arguments.size() == 1 && arguments[0] == "password")
        return CliPassword(std::cin, std::cout, std::cerr, CliTerminal::inputIsTerminal()).run();
    std::string error;
    auto options = CliOptionParser::parse(arguments, &error);
    if (!options) {
        std::cerr << "veltrano-cli: " << error << "\n(veltrano-cli --help explains the commands)\n";
        // A script that asked for JSON reads why from its document too.
        if (std::find(arguments.begin(), arguments.end(), "--json") != arguments.end()) {
            veltrano::JsonValue document = CliDocument::begin();
            CliDocument::end(document, kExitUsage, error);
            std::cout << document.dump() << "\n";
        }
        return kExitUsage;
    }
    if (options->help) {
        std::cout << CliOptionParser::usage();
        return kExitOk;
    }
    if (options->version) {
        std::cout << "veltrano-cli " << veltrano::ProgramVersion::text() << "\n";
        return kExitOk;
    }
    // SIGINT, SIGTERM and SIGHUP end any command; one that changed the sensor puts it back first.
    // A second signal ends the program at once, after saying what that leaves undone.
    if (options->ports.size() > 1) return runOnEveryPort(*options);
    static std::atomic<CliSession*> running{nullptr};
    CliSignals::install([](int signal, int count) {
        CliSession* session = running.load();
        if (session && count == 1) {
            session->stop(signal);
            return;
        }
        if (session) std::cerr << session->endingAtOnce(signal) << std::flush;
        std::_Exit(kExitSignalBase + signal);
    });
    CliSession session(*options, std::cout, std::cerr);
    running = &session;
    int status = session.run();
    running = nullptr;
    return status;
}
