/*
 * Keeps valid samples in a queue sorted by time, dropping old ones at the front as new ones join
 * at the back. Both readers find the start of their span by binary search, which needs that order,
 * and measure the span back from the newest sample, not from the present time.
 */
#include "PositionTrendBuffer.h"

#include <algorithm>
#include <cmath>

namespace veltrano {

void PositionTrendBuffer::add(const PositionSample& sample) {
    if (!sample.valid) return;
    samples_.push_back(sample);
    while (samples_.front().seconds < sample.seconds - keep_) samples_.pop_front();
}

std::deque<PositionSample>::const_iterator PositionTrendBuffer::firstWithin(double spanSeconds) const {
    double from = newest() - spanSeconds;
    return std::lower_bound(samples_.begin(), samples_.end(), from,
                            [](const PositionSample& sample, double at) { return sample.seconds < at; });
}

std::vector<PositionSample> PositionTrendBuffer::within(double spanSeconds) const {
    return std::vector<PositionSample>(firstWithin(spanSeconds), samples_.end());
}

std::vector<PositionTrendBuffer::Point> PositionTrendBuffer::line(double spanSeconds, int columns) const {
    auto first = firstWithin(spanSeconds);
    size_t count = static_cast<size_t>(samples_.end() - first);
    std::vector<Point> points;
    // 300 columns take up to 600 samples unthinned. A span or width of zero or less also ends
    // here, before the division by spanSeconds.
    if (columns <= 0 || spanSeconds <= 0 || count <= 2 * static_cast<size_t>(columns)) {
        points.reserve(count);
        for (auto it = first; it != samples_.end(); ++it) points.push_back({it->seconds, it->millimetres});
        return points;
    }
    points.reserve(2 * static_cast<size_t>(columns));
    double from = newest() - spanSeconds;
    auto columnOf = [&](double seconds) {
        // With 600 s on 300 columns a column is 2 s wide; the newest sample would fall in column
        // 300 and is clamped to 299.
        return std::clamp(static_cast<int>(std::floor((seconds - from) * columns / spanSeconds)), 0, columns - 1);
    };
    for (auto it = first; it != samples_.end();) {
        int column = columnOf(it->seconds);
        auto low = it, high = it;
        for (++it; it != samples_.end() && columnOf(it->seconds) == column; ++it) {
            if (it->millimetres < low->millimetres) low = it;
            if (it->millimetres > high->millimetres) high = it;
        }
        // Iterators compare by place in the queue, so this is time order. A column with one sample
        // or a flat one has low == high and gives a single point.
        auto earlier = low < high ? low : high;
        auto later = earlier == low ? high : low;
        points.push_back({earlier->seconds, earlier->millimetres});
        if (later != earlier) points.push_back({later->seconds, later->millimetres});
    }
    return points;
}

}  // namespace veltrano
