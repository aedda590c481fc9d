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
    // The name a backup or report of a sensor is offered under: its factory text and the date,
    // "FACT0001-2026-12-16.dat". Characters no system takes in a name (path separators, what
    // Windows refuses, control characters and bytes beyond ASCII, dots and blanks that would end or hide a name) become
    // "_"; a factory text with nothing left gives "sensor".
    static std::string suggested(const std::string& factoryText, const std::string& isoDate, const std::string& extension);
    // Eight random letters and digits, for a temporary file's name beside its target.
    static std::string randomSuffix();
};

}  // namespace veltrano
