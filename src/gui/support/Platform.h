#pragma once

#include <QString>

namespace veltrano {

// Number parsing for text that users type.
class Platform {
public:
    static Platform& instance();
    // A decimal number with a point or a comma as separator, whatever the locale; text that
    // is no number gives 0, and a number followed by other text counts up to that text.
    double intlAtof(const char* text) const;
    // Hexadecimal digits in either case; stops at the first other character.
    unsigned long hexToInt(const QString& text) const;

private:
    Platform() = default;
};

}  // namespace veltrano
