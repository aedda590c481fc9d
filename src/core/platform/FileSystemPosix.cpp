#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "FileNames.h"
#include "FileSystem.h"

namespace veltrano {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on a chain of symbolic links

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash + 1);
}

}  // namespace

int FileSystem::readRegularFile(const std::string& path, size_t maxBytes, std::string* content) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return kNotRegularFile;
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) return kTooLarge;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    // The name may have been given to something else since the check above.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return kNotRegularFile;
    }
    std::string text;
    std::vector<char> buffer(64 * 1024);
    int error = 0;
    for (;;) {
        ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            error = errno;
            break;
        }
        if (count == 0) break;
        if (text.size() + static_cast<size_t>(count) > maxBytes) {  // it grew since
            error = kTooLarge;
            break;
        }
        text.append(buffer.data(), static_cast<size_t>(count));
    }
    ::close(fd);
    if (!error) *content = std::move(text);
    return error;
}

int FileSystem::resolveLinks(const std::string& path, std::string* target) {
    std::string current = path;
    for (int link = 0; link <= kMaxLinks; ++link) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT) return errno;
            *target = current;  // a new file, or the end of a dangling link
            return 0;
        }
        if (!S_ISLNK(info.st_mode)) {
            *target = current;
            return 0;
        }
        std::vector<char> text(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4096) + 1);
        ssize_t length = ::readlink(current.c_str(), text.data(), text.size());
        if (length < 0) return errno;
        if (static_cast<size_t>(length) >= text.size()) return ENAMETOOLONG;
        std::string next(text.data(), static_cast<size_t>(length));
        current = !next.empty() && next[0] == '/' ? next : folderOf(current) + next;
    }
    return ELOOP;
}

int FileSystem::inspect(const std::string& path, Existing* existing) {
    *existing = Existing();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
    existing->exists = true;
    existing->regular = S_ISREG(info.st_mode);
    existing->mode = info.st_mode & 07777;
    existing->owner = info.st_uid;
    existing->group = info.st_gid;
    // Write bits cleared mean "keep this file", also for a user the system would let through.
    existing->writable = (info.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
    return 0;
}

int FileSystem::createTemporary(const std::string& target, std::string* name, int* handle) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = target + ".tmp-" + FileNames::randomSuffix();
        // Mode 0666 before the umask, as any program creates a file the user asked for.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            *name = candidate;
            *handle = fd;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int FileSystem::writeAll(int handle, const std::string& content) {
    size_t written = 0;
    while (written < content.size()) {
        ssize_t count = ::write(handle, content.data() + written, content.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        written += static_cast<size_t>(count);
    }
    return 0;
}

int FileSystem::adoptAttributes(int handle, const Existing& existing) {
    unsigned mode = existing.mode;
    // Only the superuser may give a file away; anyone may pass it to one of their groups.
    if (::fchown(handle, static_cast<uid_t>(existing.owner), static_cast<gid_t>(existing.group)) != 0 &&
        ::fchown(handle, static_cast<uid_t>(-1), static_cast<gid_t>(existing.group)) != 0) {
        // The group could not be kept: the file's new group gets no more than everybody has.
        mode = (mode & ~0070u) | (mode & 0070u & ((mode & 0007u) << 3));
    }
    if (::fchmod(handle, static_cast<mode_t>(mode)) != 0) return errno;
    return 0;
}

int FileSystem::syncAndClose(int handle) {
    int error = ::fsync(handle) != 0 ? errno : 0;
    if (::close(handle) != 0 && !error) error = errno;
    return error;
}

void FileSystem::closeQuietly(int handle) { ::close(handle); }

int FileSystem::replace(const std::string& temporary, const std::string& target) {
    return ::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
}

void FileSystem::remove(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace veltrano
