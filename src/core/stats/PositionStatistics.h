#pragma once

namespace veltrano {

// What a stream of position samples says about the magnet and the signal: how many samples
// came and how fast, how many were missed or invalid, and the position's minimum, maximum,
// mean and standard deviation. The command line's monitor and the magnet page keep one each.
class PositionStatistics {
public:
    // `periodSeconds`: the time between two samples asked for; a longer wait counts as missed ones.
    explicit PositionStatistics(double periodSeconds = 0.0) : period_(periodSeconds) {}

    // `seconds` since any fixed start, increasing.
    void addValid(double seconds, double millimetres);
    void addInvalid(double seconds);
    void reset();

    long samples() const { return samples_; }  // valid ones
    long invalid() const { return invalid_; }
    // Samples missed: each wait between two valid samples of more than 1.5 periods counts the
    // periods it spans but one.
    long gaps() const { return gaps_; }
    // Valid samples a second over the span from the first to the last; 0 with fewer than two.
    double rateHz() const;
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double mean() const { return mean_; }
    // The sample standard deviation (n − 1); 0 with fewer than two samples.
    double standardDeviation() const;

private:
    double period_;
    long samples_ = 0;
    long invalid_ = 0;
    long gaps_ = 0;
    double first_ = 0.0, last_ = 0.0;
    double minimum_ = 0.0, maximum_ = 0.0;
    double mean_ = 0.0;
    double squares_ = 0.0;  // the sum of squared differences from the mean (Welford)
};

}  // namespace veltrano
