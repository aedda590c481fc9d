/*
 * Keeps the events as bits of one word under a mutex: signal sets a bit and wakes one waiter, and
 * a wait takes exactly one bit, leaving the others for later waits.
 */
#include "AutoResetEventSet.h"

namespace veltrano {

AutoResetEventSet::AutoResetEventSet(int count) : count_(count < kMaxEvents ? count : kMaxEvents) {}

void AutoResetEventSet::signal(int index) {
    if (index < 0 || index >= count_) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        signalled_ |= 1u << index;
    }
    changed_.notify_one();
}

int AutoResetEventSet::waitAny() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return signalled_ != 0; });
    // With bits 1 and 3 set (binary 1010) this gives 1 and leaves 1000. The count is undefined for
    // zero, which the wait's predicate rules out.
    int index = __builtin_ctz(signalled_);
    signalled_ &= ~(1u << index);
    return index;
}

int AutoResetEventSet::waitAnyFor(std::chrono::microseconds timeout) {
    std::unique_lock<std::mutex> guard(lock_);
    if (!changed_.wait_for(guard, timeout, [this] { return signalled_ != 0; })) return -1;
    int index = __builtin_ctz(signalled_);
    signalled_ &= ~(1u << index);
    return index;
}

void AutoResetEventSet::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    signalled_ = 0;
}

bool AutoResetEventSet::isSignalled(int index) const {
    std::lock_guard<std::mutex> guard(lock_);
    return index >= 0 && index < count_ && (signalled_ & (1u << index));
}

}  // namespace veltrano
