#include "RunningWitness.h"

#include <algorithm>

namespace veltrano::test {

namespace {

constexpr auto kTickPeriod = std::chrono::milliseconds(2);
constexpr auto kKept = std::chrono::seconds(120);  // longer than any wait the window thread may have

}  // namespace

RunningWitness::RunningWitness() : thread_([this] { tick(); }) {}

RunningWitness::~RunningWitness() {
    stopping_ = true;
    thread_.join();
}

void RunningWitness::tick() {
    while (!stopping_) {
        std::this_thread::sleep_for(kTickPeriod);
        auto now = Clock::now();
        std::lock_guard<std::mutex> guard(lock_);
        ticks_.push_back(now);
        while (!ticks_.empty() && now - ticks_.front() > kKept) ticks_.pop_front();
    }
}

RunningWitness::Clock::duration RunningWitness::longestPauseWithin(Clock::time_point from, Clock::time_point to) const {
    std::lock_guard<std::mutex> guard(lock_);
    Clock::duration longest{0};
    Clock::time_point last = from;
    for (auto at = std::lower_bound(ticks_.begin(), ticks_.end(), from); at != ticks_.end() && *at <= to; ++at) {
        longest = std::max(longest, *at - last);
        last = *at;
    }
    return std::max(longest, to - last);
}

}  // namespace veltrano::test
