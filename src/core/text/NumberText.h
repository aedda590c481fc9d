#pragma once

#include <optional>
#include <string>

namespace veltrano {

// Numbers read from text in the C form whatever the locale the process runs in, so that
// settings, files and frames mean the same on every desktop.
class NumberText {
public:
    // The C library's atof in the C locale: leading blanks skipped, the number at the start
    // taken, what follows it ignored; 0 when there is none.
    static double atof(const std::string& text);
    // A whole text that is a decimal number: optional sign, digits, and a point or a comma
    // with more digits; surrounding blanks allowed. Nothing for anything else.
    static std::optional<double> parseDecimal(const std::string& text);
    // A whole text that is an integer (optional sign, digits, surrounding blanks), or nothing,
    // also when it is beyond `long long`.
    static std::optional<long long> parseInteger(const std::string& text);
};

}  // namespace veltrano
