#pragma once

namespace veltrano {

// Whether a position stream delivers: a stream without a valid sample for longer than its
// limit has either never started (the sensor did not switch to its stream, or the cable cannot
// switch it) or has stopped since (the sensor lost power, the cable came loose).
class StreamHealth {
public:
    enum class State { Delivering, NeverStarted, Stopped };

    explicit StreamHealth(double limitSeconds) : limit_(limitSeconds) {}
    // The stream was asked for at `seconds` (any fixed start, increasing).
    void start(double seconds);
    void validSample(double seconds);
    State at(double seconds) const;
    // How long the last valid sample (or the start, without one) lies back at `seconds`.
    double silentFor(double seconds) const { return seconds - last_; }

private:
    double limit_;
    double last_ = 0.0;
    bool delivered_ = false;
};

}  // namespace veltrano
