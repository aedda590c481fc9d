#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace veltrano {

// A fixed set of auto-reset events with wait-any: a signal stays set until one wait takes
// it; signalling a set event again changes nothing; the lowest signalled index wins.
class AutoResetEventSet {
public:
    static constexpr int kMaxEvents = 32;

    explicit AutoResetEventSet(int count);
    void signal(int index);
    // Blocks until an event is signalled, clears it and returns its index.
    int waitAny();
    // The same, but gives up after `timeout` and then returns -1.
    int waitAnyFor(std::chrono::microseconds timeout);
    // Clears every event: requests nobody will serve any more.
    void clear();
    bool isSignalled(int index) const;

private:
    int count_;
    uint32_t signalled_ = 0;
    mutable std::mutex lock_;
    std::condition_variable changed_;
};

}  // namespace veltrano
