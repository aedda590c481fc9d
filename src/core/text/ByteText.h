#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrano {

// Bytes written in hexadecimal, separated by commas or blanks ("56,41,0D", "56 41 0D"), as the
// manual exchange and the command line take them; they show them comma-separated.
class ByteText {
public:
    struct Parsed {
        std::vector<uint8_t> bytes;
        // The first token that is no byte (as typed, without surrounding blanks; "" for an
        // empty one between two commas); when set, `bytes` is empty: nothing is to be sent.
        std::optional<std::string> badToken;
    };
    // Each token is one or two hexadecimal digits in either case; tokens are separated by a
    // comma, blanks, or both, and a comma may end the text. An empty text gives no bytes.
    static Parsed parse(const std::string& text);
    // Two upper-case digits a byte, commas between them.
    static std::string format(const std::vector<uint8_t>& bytes);
};

}  // namespace veltrano
