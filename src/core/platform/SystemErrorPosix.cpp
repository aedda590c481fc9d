#include <cstring>

#include "SystemError.h"

namespace veltrano {

std::string SystemError::text(int code) {
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which need not be in the buffer.
    return ::strerror_r(code, buffer, sizeof buffer);
}

}  // namespace veltrano
