// veltrano-cli: the sensor link for scripts and production lines.
#include <csignal>
#include <iostream>

#include "CliOptions.h"
#include "CliSession.h"
#include "ExitCode.h"
#include "core/platform/TimeScale.h"

int main(int argc, char** argv) {
    using namespace veltrano::cli;
    veltrano::TimeScale::loadFromEnvironment();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    auto options = CliOptionParser::parse(arguments, &error);
    if (!options) {
        std::cerr << "veltrano-cli: " << error << "\n(veltrano-cli --help explains the commands)\n";
        return kExitUsage;
    }
    if (options->help) {
        std::cout << CliOptionParser::usage();
        return kExitOk;
    }
    // Ctrl-C ends a monitor cleanly: the sensor goes back to set-up mode first.
    std::signal(SIGINT, [](int) { CliSession::requestStop(); });
    std::signal(SIGTERM, [](int) { CliSession::requestStop(); });
    CliSession session(*options, std::cout, std::cerr);
    return session.run();
}
