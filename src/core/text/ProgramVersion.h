#pragma once

#include <string>

namespace veltrano {

// The programs' version, from the project's version: the About box shows it, and so does
// --version in each program.
class ProgramVersion {
public:
    static int major();
    static int minor();
    // "1.06": the minor number always in two digits.
    static std::string text();
};

}  // namespace veltrano
