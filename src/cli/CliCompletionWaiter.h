#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "core/comm/CompletionTarget.h"

namespace veltrano::cli {

// Hands completions from the worker to the command-line thread, in order.
class CliCompletionWaiter : public CompletionTarget {
public:
    void postCompletion(unsigned message, int result) override;
    // The next result, or nullopt when none came in time.
    std::optional<int> wait(std::chrono::milliseconds timeout);

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<int> results_;
};

}  // namespace veltrano::cli
