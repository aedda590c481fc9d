#pragma once

#include <chrono>

namespace veltrano {

// One knob that shortens every wait the program prescribes (pauses between requests, the
// simulated sensor's start-up and time-outs), so tests run the real sequences quickly.
// 1.0 is real time. Real serial ports keep their own time-outs whatever the scale.
class TimeScale {
public:
    static double factor();
    static void setFactor(double factor);
    // Reads VELTRANO_TIME_SCALE when it holds a positive number.
    static void loadFromEnvironment();
    static std::chrono::microseconds scaled(std::chrono::microseconds duration);
    static std::chrono::microseconds scaledMs(long milliseconds);
};

}  // namespace veltrano
