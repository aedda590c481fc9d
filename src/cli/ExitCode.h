#pragma once

namespace veltrano::cli {

// Exit status of veltrano-cli, documented in its --help.
enum ExitCode {
    kExitOk = 0,
    kExitUsage = 2,
    kExitPort = 3,         // port missing, busy or not configurable
    kExitSilent = 4,       // no valid answer to the wake-up and version read
    kExitUnknownType = 5,  // the firmware revision is in no configured range
    kExitReadFailed = 6,
    kExitLinkFailed = 7,   // a purge or write failed: the port went away
    kExitFile = 8,         // the log file cannot be written
};

}  // namespace veltrano::cli
