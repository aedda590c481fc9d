#pragma once

#include <string>
#include <string_view>

namespace veltrano {

// How the log writes a frame: its direction, then each byte in brackets, with the second byte
// of a request named ("[Get]" for 'A', "[Set]" for 'N') and a carriage return as "[TERM]".
class FrameText {
public:
    // "TX: [44][Get][TERM]" for a frame sent, "RX: ..." for one received.
    static std::string line(bool sent, std::string_view bytes);
    // The characters `line` makes of `bytes`, without making them.
    static size_t lineLength(std::string_view bytes);
    // The bytes as characters, a dot for each one that is not printable: "DA.".
    static std::string ascii(std::string_view bytes);
};

}  // namespace veltrano
