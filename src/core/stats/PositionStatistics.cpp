/*
 * Folds each valid sample into running figures and keeps no samples, so memory and work per sample
 * stay constant however long the stream runs.
 */
#include "PositionStatistics.h"

#include <cmath>

namespace veltrano {

void PositionStatistics::addValid(double seconds, double millimetres) {
    if (samples_ == 0) {
        first_ = seconds;
        minimum_ = maximum_ = millimetres;
    } else {
        double waited = seconds - last_;
        // With a period of 0.01 s, a wait of 0.03 s counts 3 − 1 = 2 missed samples.
        if (period_ > 0.0 && waited > 1.5 * period_) gaps_ += std::lround(waited / period_) - 1;
        minimum_ = std::fmin(minimum_, millimetres);
        maximum_ = std::fmax(maximum_, millimetres);
    }
    last_ = seconds;
    ++samples_;
    // Welford's running mean and sum of squares: no loss of digits over long runs.
    double before = millimetres - mean_;
    mean_ += before / static_cast<double>(samples_);
    // One factor uses the old mean, the other the new: 2 then 4 adds 2 × (4 − 3) = 2.
    squares_ += before * (millimetres - mean_);
}

// last_ stays as it was, so the wait across invalid samples can count as a gap too.
void PositionStatistics::addInvalid(double) { ++invalid_; }

void PositionStatistics::reset() { *this = PositionStatistics(period_); }

double PositionStatistics::rateHz() const {
    if (samples_ < 2 || last_ <= first_) return 0.0;
    return static_cast<double>(samples_ - 1) / (last_ - first_);
}

double PositionStatistics::standardDeviation() const {
    return samples_ < 2 ? 0.0 : std::sqrt(squares_ / static_cast<double>(samples_ - 1));
}

}  // namespace veltrano
