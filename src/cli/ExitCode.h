#pragma once

namespace veltrano::cli {

// Exit status of veltrano-cli, documented in its --help.
enum ExitCode {
    kExitOk = 0,
    kExitUsage = 2,
    kExitPort = 3,         // port missing, busy or not configurable
    kExitSilent = 4,       // no valid answer to the wake-up and version read
    kExitUnknownType = 5,  // the firmware revision is in no configured range
    kExitReadFailed = 6,   // a field, or every position sample for a while, could not be read
    kExitLinkFailed = 7,   // the port went away: a purge, read or write failed
    kExitFile = 8,         // a file cannot be read or written: backup, restore file, log
    kExitBadRestoreFile = 9,  // the restore file is no backup, or lacks or garbles fields of this sensor: nothing written
    kExitDiffers = 10,        // compare: a field differs
    kExitNotHeld = 11,        // the proof: after a power cycle the sensor does not hold what was written
    kExitPasswordRefused = 12,  // password: typed differently twice, empty, not ASCII, or not given twice
    kExitSignalBase = 128,    // ended by a signal: 128 + its number (130 for SIGINT, 143 for SIGTERM), as shells report it
};

// The exit status for a backup file refused with catalogue message `messageId`.
inline int exitStatusOfRefusedFile(int messageId) {
    switch (messageId) {
    case 192: case 345: case 346: return kExitFile;  // cannot be read
    case 307: return kExitUnknownType;
    default: return kExitBadRestoreFile;
    }
}

}  // namespace veltrano::cli
