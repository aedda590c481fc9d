#pragma once

#include <cstddef>
#include <string>

namespace veltrano {

// The file operations whose system calls differ between platforms, kept small so that each
// can have a twin elsewhere (FileSystemPosix.cpp holds the POSIX side). Every call returns 0
// or an error: a system error code, or one of the two codes below.
class FileSystem {
public:
    // The path names something that is not a regular file: a folder, a device, a pipe.
    static constexpr int kNotRegularFile = -1;
    // The file exists but is marked read-only, which a write respects even where it could override it.
    static constexpr int kReadOnlyFile = -2;
    // The file is larger than a file of its kind can be.
    static constexpr int kTooLarge = -3;

    // A whole regular file of at most `maxBytes` (else kTooLarge). Anything else is refused before
    // it is opened, so a pipe never blocks and a serial device is never touched.
    static int readRegularFile(const std::string& path, size_t maxBytes, std::string* content);

    // What a write finds at its target.
    struct Existing {
        bool exists = false;
        bool regular = false;
        bool writable = false;  // the user may write it and it is not marked read-only
        unsigned mode = 0;      // permission bits
        long long owner = -1;
        long long group = -1;
    };
    // The file a write to `path` replaces: symbolic links followed to their end, which need not exist yet.
    static int resolveLinks(const std::string& path, std::string* target);
    static int inspect(const std::string& path, Existing* existing);
    // A new file beside `target`, with the permissions the user's umask gives new files.
    static int createTemporary(const std::string& target, std::string* name, int* handle);
    static int writeAll(int handle, const std::string& content);
    // Gives a new file the permissions, group and (where allowed) owner of the file it replaces.
    static int adoptAttributes(int handle, const Existing& existing);
    // Flushes the file to the disk and closes it.
    static int syncAndClose(int handle);
    static void closeQuietly(int handle);
    // Puts `temporary` in the place of `target` in one step.
    static int replace(const std::string& temporary, const std::string& target);
    static void remove(const std::string& path);
};

}  // namespace veltrano
