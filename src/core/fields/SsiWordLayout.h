#pragma once

#include <optional>
#include <vector>

#include "OutputSettings.h"

namespace veltrano {

// The SSI word that output settings make the sensor send, clock by clock: what the
// controller's SSI input must be set to. The value comes first, most significant bit on the
// first clock; a type 2 sensor's extension follows it (one even parity bit over the value's
// bits, or the temperature in eight bits), so the value keeps the word length the data bits
// give. Types 0 and 1 have no extension and measure the position only.
class SsiWordLayout {
public:
    enum class Kind { Position, Distance, Velocity, Parity, Temperature };
    struct Segment {
        Kind kind;
        int firstClock;  // counted from 1
        int clocks;
    };
    static constexpr int kTemperatureBits = 8;

    static SsiWordLayout of(int sensorType, const OutputChoices& choices);

    int clocks() const;
    const std::vector<Segment>& segments() const { return segments_; }
    // The segment a clock (1 to clocks()) carries, or nothing beyond the word.
    std::optional<Segment> segmentAt(int clock) const;
    // The weight of the bit a clock carries within its segment: clocks - 1 on its first clock, 0 on its last.
    int bitAt(int clock) const;

    bool gray() const { return gray_; }
    bool reverse() const { return reverse_; }
    bool synchronous() const { return synchronous_; }
    // The size of one count of the value in micrometres; nothing for a velocity, whose count
    // is no length.
    std::optional<int> resolutionPerCountUm() const;

private:
    std::vector<Segment> segments_;
    bool gray_ = false;
    bool reverse_ = false;
    bool synchronous_ = false;
    int resolutionUm_ = 0;
};

}  // namespace veltrano
