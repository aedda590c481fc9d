#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace veltrano::test {

// A thread that only ticks, beside the window thread. When the window thread has stood still,
// the witness tells whether the process was running meanwhile: a machine so loaded that it
// stopped the whole process is no wait of the program's.
class RunningWitness {
public:
    using Clock = std::chrono::steady_clock;

    RunningWitness();
    ~RunningWitness();
    RunningWitness(const RunningWitness&) = delete;
    RunningWitness& operator=(const RunningWitness&) = delete;

    // The longest stretch within [from, to] in which this thread did not tick.
    Clock::duration longestPauseWithin(Clock::time_point from, Clock::time_point to) const;

private:
    void tick();

    mutable std::mutex lock_;
    std::deque<Clock::time_point> ticks_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace veltrano::test
