#pragma once

#include <string>
#include <variant>
#include <vector>

namespace veltrano {

using FormatArg = std::variant<long long, double, std::string>;

// printf-style formatting whose template may come from a language file: each placeholder
// must meet an argument of its own kind, so a faulty translation shows as text instead of
// reading memory that was never passed. Numbers always take the C form (a decimal point),
// whatever the locale of the process.
class TextFormat {
public:
    static std::string format(const std::string& pattern, const std::vector<FormatArg>& args);
    // For fixed templates in the program's own code.
    static std::string printf(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
};

}  // namespace veltrano
