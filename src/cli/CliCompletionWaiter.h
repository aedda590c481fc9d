#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

#include "core/comm/CompletionTarget.h"

namespace veltrano::cli {

// Hands completions from the worker to the command-line thread, each to the request it
// belongs to, and ends the waits early when the run is stopped by a signal.
class CliCompletionWaiter : public CompletionTarget {
public:
    void postCompletion(unsigned message, int result) override;
    void postRequestCompletion(unsigned message, const RequestCompletion& completion) override;

    enum class Wait {
        Interruptible,  // a stop ends the wait at once
        ToTheEnd,       // putting the sensor back: only the time limit ends it
    };
    // The completion of the request with `ticket`, or nothing when none came in time or the run
    // was stopped. Completions of requests given up earlier are dropped on the way.
    std::optional<RequestCompletion> wait(RequestTicket ticket, std::chrono::milliseconds timeout, Wait how = Wait::Interruptible);
    // Sleeps for `duration`; false when a stop cut it short.
    bool sleep(std::chrono::microseconds duration, Wait how = Wait::Interruptible);

    // Stops the run: every interruptible wait ends, now and later. Callable from any thread.
    void stop(int signal);
    // The signal that stopped the run, or 0.
    int stopSignal() const;

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::map<RequestTicket, RequestCompletion> results_;
    int stopSignal_ = 0;
};

}  // namespace veltrano::cli
