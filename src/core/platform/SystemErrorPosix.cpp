#include <cerrno>
#include <cstring>

#include "SystemError.h"

namespace veltrano {

std::string SystemError::text(int code) {
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which need not be in the buffer.
    return ::strerror_r(code, buffer, sizeof buffer);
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
