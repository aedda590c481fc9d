#include <cerrno>
#include <cstring>

#include "SystemError.h"

namespace veltrano {

std::string SystemError::text(int code) {
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which need not be in the buffer.
    return ::strerror_r(code, buffer, sizeof buffer);
}

// Each text is "The system says: ..." with the C library's words in that language.
int SystemError::catalogueId(int code) {
    switch (code) {
    case ENOENT: return 364;
    case EACCES: return 365;
    case EBUSY: return 366;
    case EIO: return 367;
    case ENXIO: return 368;
    case ENODEV: return 369;
    case EPERM: return 370;
    case ENOTTY: return 371;
    case EAGAIN: return 372;
    case ETIMEDOUT: return 373;
    case ENOSPC: return 374;
    case EROFS: return 375;
    case EEXIST: return 376;
    case EISDIR: return 377;
    case ENOTDIR: return 378;
    case EINVAL: return 379;
    case EBADF: return 380;
    case ENAMETOOLONG: return 381;
    default: return 0;
    }
}

const int SystemError::kPortHeld = EBUSY;
const int SystemError::kNoDevice = ENOENT;
const int SystemError::kDeviceGone = EIO;

SystemError::Cause SystemError::causeOf(int code) {
    switch (code) {
    case EACCES: case EPERM: return Cause::PermissionDenied;
    case EBUSY: return Cause::Busy;
    case ENOENT: case ENODEV: case ENXIO: return Cause::Missing;
    default: return Cause::Other;
    }
}

}  // namespace veltrano
