/*
 * Replaces a file by writing the whole content to a temporary one and putting that in its place as
 * the last step, so a failure before then leaves the old file as it was. Both methods pass the
 * same tests on the target first, and return 0 or the first error met.
 */
#include "AtomicFileWriter.h"

#include "../platform/FileSystem.h"

namespace veltrano {

namespace {

// The file a write replaces, and what is there now; an error when it must not be replaced.
int writableTarget(const std::string& path, std::string* target, FileSystem::Existing* existing) {
    // Links are resolved first, so that the tests and the replacement concern the file a link
    // leads to, not the link.
    if (int error = FileSystem::resolveLinks(path, target)) return error;
    if (int error = FileSystem::inspect(*target, existing)) return error;
    // A missing file is no error: it will be created, with no attributes to adopt.
    if (!existing->exists) return 0;
    if (!existing->regular) return FileSystem::kNotRegularFile;
    if (!existing->writable) return FileSystem::kReadOnlyFile;
    return 0;
}

}  // namespace

int AtomicFileWriter::write(const std::string& path, const std::string& content) {
    std::string target;
    FileSystem::Existing existing;
    if (int error = writableTarget(path, &target, &existing)) return error;
    std::string temporary;
    int handle = -1;
    if (int error = FileSystem::createTemporary(target, &temporary, &handle)) return error;
    int error = FileSystem::writeAll(handle, content);
    // Done before the replacement, so the new file does not appear under its name with other
    // attributes.
    if (!error && existing.exists) error = FileSystem::adoptAttributes(handle, existing);
    if (error) {
        FileSystem::closeQuietly(handle);
    } else {
        // A failed sync counts as a failed write and prevents the replacement.
        error = FileSystem::syncAndClose(handle);
    }
    if (!error) error = FileSystem::replace(temporary, target);
    if (error) FileSystem::remove(temporary);
    return error;
}

// Creating and removing a temporary file tests what inspecting the target cannot show. A later
// write() can still fail, for instance on a full disk.
int AtomicFileWriter::checkWritable(const std::string& path) {
    std::string target;
    FileSystem::Existing existing;
    if (int error = writableTarget(path, &target, &existing)) return error;
    std::string temporary;
    int handle = -1;
    if (int error = FileSystem::createTemporary(target, &temporary, &handle)) return error;
    FileSystem::closeQuietly(handle);
    FileSystem::remove(temporary);
    return 0;
}

}  // namespace veltrano
