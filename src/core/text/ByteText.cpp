/*
 * Turns typed hexadecimal into bytes and back. Parsing moves one index forward through the text,
 * token by token, and gives up at the first bad token with the bytes read so far thrown away, so a
 * caller never gets half an input.
 */
#include "ByteText.h"

namespace veltrano {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// One pass over the text, so that a long paste costs no more than its length.
ByteText::Parsed ByteText::parse(const std::string& text) {
    Parsed parsed;
    size_t at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && isBlank(text[at])) ++at;
    };
    skipBlanks();
    while (at < text.size()) {
        size_t begin = at;
        while (at < text.size() && text[at] != ',' && !isBlank(text[at])) ++at;
        std::string token = text.substr(begin, at - begin);
        // A single digit has a high half of 0, so "D" and "0D" both give 13, while "56" gives 5 ×
        // 16 + 6 = 86. A token of no or more than two characters gets low = -1 and is refused; a
        // comma at the very start makes such an empty token.
        int high = token.size() == 2 ? hexDigit(token[0]) : 0;
        int low = token.empty() || token.size() > 2 ? -1 : hexDigit(token.back());
        if (high < 0 || low < 0) {
            parsed.bytes.clear();
            parsed.badToken = token;
            return parsed;
        }
        parsed.bytes.push_back(static_cast<uint8_t>(high * 16 + low));
        skipBlanks();
        // A comma with nothing but blanks after it ends the loop without an error, so "56," is one
        // byte.
        if (at < text.size() && text[at] == ',') {
            ++at;
            skipBlanks();
            if (at < text.size() && text[at] == ',') {  // nothing between two commas
                parsed.bytes.clear();
                parsed.badToken = std::string();
                return parsed;
            }
        }
    }
    return parsed;
}

std::string ByteText::format(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) text += ',';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace veltrano
