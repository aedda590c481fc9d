/*
 * Runs a callback periodically on its own thread, with one mutex guarding the flags that `start`,
 * `stop` and `run` share.
 */
#include "PeriodicTimer.h"

namespace veltrano {

PeriodicTimer::~PeriodicTimer() { stop(); }

bool PeriodicTimer::start(std::chrono::microseconds period, std::function<void()> tick) {
    std::lock_guard<std::mutex> guard(lock_);
    if (running_) return false;
    tick_ = std::move(tick);
    stopping_ = false;
    running_ = true;
    thread_ = std::thread([this, period] { run(period); });
    return true;
}

void PeriodicTimer::stop() {
    std::thread ending;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!running_) return;
        stopping_ = true;
        ending = std::move(thread_);
    }
    stopRequested_.notify_all();
    // Joined without the lock, which `run` takes again after a tick. `running_` stays true until
    // then, so no `start` can clear `stopping_` before the old thread has seen it.
    ending.join();
    std::lock_guard<std::mutex> guard(lock_);
    running_ = false;
}

bool PeriodicTimer::running() const {
    std::lock_guard<std::mutex> guard(lock_);
    return running_;
}

void PeriodicTimer::run(std::chrono::microseconds period) {
    auto next = std::chrono::steady_clock::now() + period;
    std::unique_lock<std::mutex> guard(lock_);
    while (!stopRequested_.wait_until(guard, next, [this] { return stopping_; })) {
        guard.unlock();
        tick_();
        guard.lock();
        auto now = std::chrono::steady_clock::now();
        next += period;
        // With a 50 ms period, a tick due at 100 that ends at 170 is followed by one at 220; the
        // one due at 150 is skipped.
        if (next < now) next = now + period;
    }
}

}  // namespace veltrano
