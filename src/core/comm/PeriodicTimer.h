#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace veltrano {

// Calls a function at a fixed period on a thread of its own until stopped. Ticks keep to
// the period's grid (no drift), and a late tick is not made up twice.
class PeriodicTimer {
public:
    PeriodicTimer() = default;
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // false when the timer already runs.
    bool start(std::chrono::microseconds period, std::function<void()> tick);
    void stop();
    bool running() const;

private:
    void run(std::chrono::microseconds period);

    std::function<void()> tick_;
    std::thread thread_;
    mutable std::mutex lock_;
    std::condition_variable stopRequested_;
    bool stopping_ = false;
    bool running_ = false;
};

}  // namespace veltrano
