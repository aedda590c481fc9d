/*
 * Renders a frame's bytes as log text and works out that text's length without building it, so
 * `line` and `lineLength` must change together.
 */
#include "FrameText.h"

namespace veltrano {

namespace {
constexpr char kCR = '\r';
constexpr char kHexDigits[] = "0123456789ABCDEF";
}  // namespace

std::string FrameText::line(bool sent, std::string_view bytes) {
    std::string line = sent ? "TX: " : "RX: ";
    // The longest piece, "[TERM]", has six characters, so the string never has to grow.
    line.reserve(4 + 6 * bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        if (i == 1 && byte == 'A') line += "[Get]";
        else if (i == 1 && byte == 'N') line += "[Set]";
        else if (i != 1 && byte == kCR) line += "[TERM]";
        else line.append({'[', kHexDigits[byte >> 4], kHexDigits[byte & 0xF], ']'});
    }
    return line;
}

size_t FrameText::lineLength(std::string_view bytes) {
    // Four for the prefix and four per byte, plus extras: 44 41 0D gives 4 + 12 + 1 + 2 = 19, as
    // in "TX: [44][Get][TERM]".
    size_t length = 4 + 4 * bytes.size();
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 1 && (bytes[i] == 'A' || bytes[i] == 'N')) length += 1;
        else if (i != 1 && bytes[i] == kCR) length += 2;
    }
    return length;
}

std::string FrameText::ascii(std::string_view bytes) {
    std::string text(bytes);
    for (char& c : text)
        if (c < 0x20 || c > 0x7E) c = '.';
    return text;
}

}  // namespace veltrano
