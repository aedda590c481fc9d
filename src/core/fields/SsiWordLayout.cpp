/*
 * Lays out the word as a list of segments that follow one another from clock 1 without gaps. of()
 * builds the list, and the other methods answer from it without changing it, so a layout stays
 * valid when the settings change later.
 */
#include "SsiWordLayout.h"

namespace veltrano {

SsiWordLayout SsiWordLayout::of(int sensorType, const OutputChoices& choices) {
    SsiWordLayout layout;
    layout.gray_ = choices.gray;
    layout.reverse_ = choices.reverse;
    layout.synchronous_ = choices.synchronous;
    layout.resolutionUm_ = choices.resolutionUm;
    // For other types the measurement and extension choices are ignored, whatever they hold.
    bool advanced = sensorType == 2;
    Kind value = !advanced                  ? Kind::Position
                 : choices.measurement == 1 ? Kind::Distance
                 : choices.measurement == 2 ? Kind::Velocity
                                            : Kind::Position;
    layout.segments_.push_back({value, 1, choices.dataBits});
    // With 25 data bits, parity lands on clock 26; with 24, the temperature takes clocks 25 to 32.
    int next = choices.dataBits + 1;
    if (advanced && choices.extension == 1) layout.segments_.push_back({Kind::Parity, next, 1});
    if (advanced && choices.extension == 2) layout.segments_.push_back({Kind::Temperature, next, kTemperatureBits});
    return layout;
}

int SsiWordLayout::clocks() const {
    int count = 0;
    for (const Segment& segment : segments_) count += segment.clocks;
    return count;
}

std::optional<SsiWordLayout::Segment> SsiWordLayout::segmentAt(int clock) const {
    for (const Segment& segment : segments_)
        if (clock >= segment.firstClock && clock < segment.firstClock + segment.clocks) return segment;
    return std::nullopt;
}

int SsiWordLayout::bitAt(int clock) const {
    auto segment = segmentAt(clock);
    // In a 24-bit value, clock 1 gives 1 + 24 - 1 - 1 = 23 and clock 24 gives 0. Outside the word
    // the result is -1.
    return segment ? segment->firstClock + segment->clocks - 1 - clock : -1;
}

std::optional<int> SsiWordLayout::resolutionPerCountUm() const {
    // A layout not made by of() has no segments, and so no resolution either.
    if (segments_.empty() || segments_.front().kind == Kind::Velocity) return std::nullopt;
    return resolutionUm_;
}

}  // namespace veltrano
