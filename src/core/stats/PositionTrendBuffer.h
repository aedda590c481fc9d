#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "PositionSample.h"

namespace veltrano {

// The valid position samples of the last minutes, for a trend: kept for the longest span a
// trend shows, read as the samples of a span, or thinned for drawing so that ten minutes of
// samples cost no more to draw than the columns they cover.
class PositionTrendBuffer {
public:
    explicit PositionTrendBuffer(double keepSeconds = 600.0) : keep_(keepSeconds) {}

    // Samples come in time order; an invalid one has no place on a line.
    void add(const PositionSample& sample);
    void clear() { samples_.clear(); }
    size_t size() const { return samples_.size(); }
    bool empty() const { return samples_.empty(); }
    // The newest sample's time; 0 when there is none.
    double newest() const { return samples_.empty() ? 0.0 : samples_.back().seconds; }
    // The samples of the last `spanSeconds` up to the newest, oldest first.
    std::vector<PositionSample> within(double spanSeconds) const;

    struct Point {
        double seconds;
        double millimetres;
    };
    // The line through the samples of the last `spanSeconds` drawn `columns` wide: every sample
    // while there are at most two a column, else for each column its lowest and its highest in
    // the order they came, so every peak of the full line stays on it.
    std::vector<Point> line(double spanSeconds, int columns) const;

private:
    std::deque<PositionSample>::const_iterator firstWithin(double spanSeconds) const;

    double keep_;
    std::deque<PositionSample> samples_;
};

}  // namespace veltrano
