#include "ByteText.h"

namespace veltrano {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

ByteText::Parsed ByteText::parse(const std::string& text) {
    Parsed parsed;
    if (text.empty()) return parsed;
    std::string rest = text.back() == ',' ? text.substr(0, text.size() - 1) : text;
    size_t start = 0;
    for (;;) {
        size_t comma = rest.find(',', start);
        std::string token = trimmed(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        int high = token.size() == 2 ? hexDigit(token[0]) : 0;
        int low = token.empty() || token.size() > 2 ? -1 : hexDigit(token.back());
        if (high < 0 || low < 0) {
            parsed.bytes.clear();
            parsed.badToken = token;
            return parsed;
        }
        parsed.bytes.push_back(static_cast<uint8_t>(high * 16 + low));
        if (comma == std::string::npos) return parsed;
        start = comma + 1;
    }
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
