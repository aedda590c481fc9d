/*
 * Two parsers without state, both of which read from the left, stop at the first character that
 * does not fit and return the value so far, or 0 when there is none.
 */
#include "Platform.h"

#include <cctype>
#include <string>

namespace veltrano {

Platform& Platform::instance() {
    static Platform platform;
    return platform;
}

double Platform::intlAtof(const char* text) const {
    if (!text) return 0.0;
    std::string number;
    const char* at = text;
    while (*at == ' ' || *at == '\t') ++at;
    if (*at == '+' || *at == '-') number += *at++;
    bool separator = false;
    for (; *at; ++at) {
        // The cast matters because isdigit() is undefined for negative char values.
        if (std::isdigit(static_cast<unsigned char>(*at))) {
            number += *at;
        } else if ((*at == '.' || *at == ',') && !separator) {
            // Only the first separator counts, and a second one ends the number: "1,234.5" gives
            // 1.234.
            number += '.';
            separator = true;
        } else {
            break;
        }
    }
    // Parsed by hand from here, so the C locale's separator never matters.
    double value = 0.0, scale = 1.0;
    bool fraction = false, negative = false;
    // For "-2,5" the loop sees "-2.5": value becomes 2, then 5 times 0.1 is added, and the sign is
    // applied at the end.
    for (char c : number) {
        if (c == '-') negative = true;
        else if (c == '.') fraction = true;
        else if (c != '+') {
            if (fraction) {
                scale /= 10.0;
                value += (c - '0') * scale;
            } else {
                value = value * 10.0 + (c - '0');
            }
        }
    }
    return negative ? -value : value;
}

unsigned long Platform::hexToInt(const QString& text) const {
    unsigned long value = 0;
    for (QChar c : text.trimmed()) {
        int digit = c.isDigit() ? c.digitValue() : (c.toUpper() >= 'A' && c.toUpper() <= 'F') ? c.toUpper().unicode() - 'A' + 10 : -1;
        if (digit < 0) break;
        // "1F" gives 1, then 1 * 16 + 15 = 31. A "0x" prefix is not skipped: "0x1F" stops at the x
        // and gives 0.
        value = value * 16 + static_cast<unsigned long>(digit);
    }
    return value;
}

}  // namespace veltrano
