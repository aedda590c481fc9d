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
    kExitFile = 8,         // a file cannot be read or written: backup, restore file, log
    kExitBadRestoreFile = 9,  // the restore file is no backup, or lacks or garbles fields of this sensor: nothing written
};

}  // namespace veltrano::cli
