#pragma once

#include <string>

namespace veltrano {

// File names that mean something else to the system.
class FileNames {
public:
    // Whether the name is a device's on this system (only Windows has such names).
    static bool isDeviceName(const std::string& path);
    // On Windows a file called CON, PRN, AUX, NUL, COM1–9 or LPT1–9, with any extension, is
    // that device: writing "com7.log" talks to a serial port and the file never appears.
    static bool isWindowsDeviceName(const std::string& path);
    // Eight random letters and digits, for a temporary file's name beside its target.
    static std::string randomSuffix();
};

}  // namespace veltrano
