#pragma once

#include <string>

namespace veltrano {

// The operating system's own text for an error code, as the user is shown it beside the number.
class SystemError {
public:
    static std::string text(int code);
};

}  // namespace veltrano
