#pragma once

#include <cstdint>
#include <vector>

#include "FrameMeaning.h"
#include "LogLines.h"

namespace veltrano {

// Which lines of the log a reader wants to see: those of one field (its requests and their
// replies), of one direction, or only those that tell of something that went wrong.
class LogFilter {
public:
    enum class Direction { Both, Sent, Received };

    unsigned char field = 0;  // 0: every line, whatever its field
    Direction direction = Direction::Both;
    bool faultsOnly = false;

    bool passesAll() const { return field == 0 && direction == Direction::Both && !faultsOnly; }
    bool accepts(const LogLines::Line& line, const FrameMeaning& meaning) const;
    // The indexes of the lines that pass, oldest first.
    std::vector<uint32_t> apply(const LogLines& lines) const;

    bool operator==(const LogFilter& other) const = default;
};

}  // namespace veltrano
