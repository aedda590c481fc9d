#pragma once

#include <string>

namespace veltrano {

// Replaces a file's content all at once: the new content goes to a temporary file in the
// same folder, is flushed to disk, and is renamed over the target only when complete, so a
// failure halfway leaves an existing file as it was. A write goes through symbolic links to the
// file they name, keeps that file's permissions and group, leaves a read-only file alone, never
// replaces a folder, device or pipe, and creates a new file with the permissions of the umask.
class AtomicFileWriter {
public:
    // 0, or the error of the step that failed (a system error code or one of FileSystem's own);
    // the target is then untouched.
    static int write(const std::string& path, const std::string& content);
    // The same checks without writing: 0 when `path` could be written (its folder writable).
    static int checkWritable(const std::string& path);
};

}  // namespace veltrano
