#pragma once

#include <cstdint>

namespace veltrano {

// One position sample as the stream gave it: when it came (seconds since the start), where the
// magnet was, and the word it came as. An invalid sample (a garbled or missing word) has no
// position.
struct PositionSample {
    double seconds = 0.0;
    double millimetres = 0.0;
    uint32_t raw = 0;
    bool valid = false;
};

}  // namespace veltrano
