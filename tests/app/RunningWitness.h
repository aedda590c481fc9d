#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace veltrano::test {

// Watches the thread that makes it (the window thread) from a thread of its own, with the
// scheduler's count of each thread's time running and time ready but waiting for a processor.
// When the watched thread has not got round to its event loop for a while, it tells how much of
// that was the program's own (waiting or running): a machine so loaded that it held the watched
// thread, or a thread it waited for, away from a processor is no fault of the program.
class RunningWitness {
public:
    using Clock = std::chrono::steady_clock;

    RunningWitness();
    ~RunningWitness();
    RunningWitness(const RunningWitness&) = delete;
    RunningWitness& operator=(const RunningWitness&) = delete;

    struct Account {
        Clock::duration stretch{0};
        Clock::duration blocked{0};       // the program's own: what is left of the stretch
        Clock::duration held{0};          // the watched thread ready to run but held from a processor
        Clock::duration othersHeld{0};    // the longest another thread was ready but not running
        bool counted = false;             // false where the system keeps no such count
        std::string text() const;
    };
    // The account of [from, to], a stretch in which the watched thread did not get round to
    // its event loop.
    Account accountOf(Clock::time_point from, Clock::time_point to);

private:
    struct Times {
        long long running = 0;  // ns
        long long waiting = 0;  // ns
    };
    struct Sample {
        Clock::time_point at;
        std::map<int, Times> threads;
        bool counted = false;
    };

    void watch();
    Sample sample() const;
    void keep(Sample taken);

    int watched_;
    mutable std::mutex lock_;
    std::deque<Sample> samples_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace veltrano::test
