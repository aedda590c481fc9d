#include "CliCompletionWaiter.h"

namespace veltrano::cli {

void CliCompletionWaiter::postCompletion(unsigned, int result) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        results_.push_back(result);
    }
    arrived_.notify_all();
}

std::optional<int> CliCompletionWaiter::wait(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(lock_);
    if (!arrived_.wait_for(guard, timeout, [this] { return !results_.empty(); })) return std::nullopt;
    int result = results_.front();
    results_.pop_front();
    return result;
}

}  // namespace veltrano::cli
