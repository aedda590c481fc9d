/*
 * Completions are kept in a map by ticket, under the one mutex that also guards the stop signal.
 * Posting and stopping both change that state first and then wake whoever waits on the shared
 * condition variable. A waiter looks in the map before it gives in to a stop, so a completion that
 * has already arrived is still handed out.
 */
#include "CliCompletionWaiter.h"

#include <thread>

namespace veltrano::cli {

void CliCompletionWaiter::postCompletion(unsigned message, int result) { postRequestCompletion(message, RequestCompletion::of(0, result)); }

void CliCompletionWaiter::postRequestCompletion(unsigned, const RequestCompletion& completion) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        results_[completion.ticket] = completion;
    }
    changed_.notify_all();
}

std::optional<RequestCompletion> CliCompletionWaiter::wait(RequestTicket ticket, std::chrono::milliseconds timeout, Wait how) {
    std::unique_lock<std::mutex> guard(lock_);
    auto arrived = [&] { return results_.count(ticket) != 0 || (how == Wait::Interruptible && stopSignal_ != 0); };
    if (!changed_.wait_for(guard, timeout, arrived)) return std::nullopt;
    auto found = results_.find(ticket);
    if (found == results_.end()) return std::nullopt;  // stopped
    // Moved out first, because the erase below removes this entry too.
    RequestCompletion result = std::move(found->second);
    // Tickets rise: what came for earlier requests nobody waits for any more.
    results_.erase(results_.begin(), std::next(found));
    return result;
}

bool CliCompletionWaiter::sleep(std::chrono::microseconds duration, Wait how) {
    std::unique_lock<std::mutex> guard(lock_);
    // The lock is released before the sleep, so completions and a stop can still be recorded
    // meanwhile.
    if (how == Wait::ToTheEnd) {
        guard.unlock();
        std::this_thread::sleep_for(duration);
        return true;
    }
    return !changed_.wait_for(guard, duration, [this] { return stopSignal_ != 0; });
}

void CliCompletionWaiter::stop(int signal) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The first signal is kept; later ones do not replace it.
        if (stopSignal_ == 0) stopSignal_ = signal;
    }
    changed_.notify_all();
}

int CliCompletionWaiter::stopSignal() const {
    std::lock_guard<std::mutex> guard(lock_);
    return stopSignal_;
}

}  // namespace veltrano::cli
