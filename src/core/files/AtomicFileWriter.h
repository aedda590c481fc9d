#pragma once

#include <string>

namespace veltrano {

// Replaces a file's content all at once: the new content goes to a temporary file in the
// same folder, is flushed to disk, and is renamed over the target only when complete, so a
// failure halfway leaves an existing file as it was.
class AtomicFileWriter {
public:
    // 0, or the system error code of the step that failed (the target is then untouched).
    static int write(const std::string& path, const std::string& content);
    // 0 when a file could be created beside `path` (the folder is writable), else the error.
    static int checkWritable(const std::string& path);
};

}  // namespace veltrano
