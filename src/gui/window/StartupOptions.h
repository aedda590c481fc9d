#pragma once

#include <QString>
#include <optional>

namespace veltrano {

// The command line's one option: "/CP:" and one or two digits choose the port for the run.
class StartupOptions {
public:
    // The port the option selects, or nothing when the command line has no usable option.
    // Case-sensitive; the first occurrence counts; a third digit is ignored; a non-digit
    // right after the option selects port 0.
    static std::optional<int> comPortOption(const QString& commandLine);
};

}  // namespace veltrano
