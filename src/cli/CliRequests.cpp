/*
 * Gives the command steps one way to wait for requests, pause, report errors and turn a signal
 * into an exit status. Waits and pauses go through the same waiter, which also knows the stop
 * signal. The text of what is at risk has its own lock, so that one thread can set it while
 * another reads it.
 */
#include "CliRequests.h"

#include <algorithm>

#include "ExitCode.h"
#include "core/platform/TimeScale.h"

namespace veltrano::cli {

namespace {
// Far longer than the slowest request (a connect with two attempts takes about 4 s).
constexpr std::chrono::milliseconds kCompletionTimeout{30000};
}  // namespace

std::optional<int> CliRequests::await(RequestTicket ticket, Wait how) {
    std::optional<RequestCompletion> completion = waiter_.wait(ticket, kCompletionTimeout, how);
    // With no completion, a result of 0 replaces the previous one, so an older reply cannot pass
    // for this request's.
    completion_ = completion.value_or(RequestCompletion::of(ticket, 0));
    if (!completion) return std::nullopt;
    return completion->result;
}

bool CliRequests::succeeded(RequestTicket ticket, Wait how) {
    auto result = await(ticket, how);
    // An empty result compares unequal to 1 and so counts as failure.
    return result == 1 && !host_.linkLost();
}

bool CliRequests::pause(long milliseconds, Wait how) { return waiter_.sleep(TimeScale::scaledMs(milliseconds), how); }

bool CliRequests::pauseUntil(std::chrono::steady_clock::time_point moment) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(moment - std::chrono::steady_clock::now());
    // A moment already past would give a negative wait: 5 ms late is -5000 microseconds and
    // becomes 0.
    return waiter_.sleep(std::max(left, std::chrono::microseconds(0)));
}

int CliRequests::interrupted(const std::string& what) {
    int signal = waiter_.stopSignal();
    err_ << "veltrano-cli: stopped by signal " << signal << (what.empty() ? "" : " " + what) << "\n";
    return kExitSignalBase + signal;
}

void CliRequests::setAtRisk(const std::string& what) {
    std::lock_guard<std::mutex> guard(atRiskLock_);
    atRisk_ = what;
}

std::string CliRequests::atRisk() const {
    std::lock_guard<std::mutex> guard(atRiskLock_);
    return atRisk_;
}

int CliRequests::fail(int status, const std::string& message) {
    err_ << "veltrano-cli: " << message << "\n";
    return status;
}

}  // namespace veltrano::cli
