#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "CliCompletionWaiter.h"
#include "CliHost.h"
#include "core/comm/SensorComm.h"
#include "core/text/JsonValue.h"
#include "core/report/SetupReport.h"

namespace veltrano::cli {

// How the command line asks things of the link: one request at a time, each waited for by its
// ticket; a stop signal ends the wait unless the sensor is being put back; failures end with a
// message on standard error and their exit status.
class CliRequests {
public:
    using Wait = CliCompletionWaiter::Wait;

    CliRequests(SensorComm& comm, CliCompletionWaiter& waiter, CliHost& host, std::ostream& err)
        : comm_(comm), waiter_(waiter), host_(host), err_(err) {}

    SensorComm& comm() { return comm_; }
    // The result of a request, or nothing when none came in time or the run was stopped.
    std::optional<int> await(RequestTicket ticket, Wait how = Wait::Interruptible);
    // What the sensor answered to the request the last await delivered (its reply, raw bytes
    // or sample); empty when none came.
    const RequestCompletion& completion() const { return completion_; }
    const std::string& reply() const { return completion_.reply; }
    // A request that completed with 1 and left the link standing.
    bool succeeded(RequestTicket ticket, Wait how = Wait::Interruptible);
    // The program's pauses, shortened in tests like every prescribed wait; false when stopped.
    bool pause(long milliseconds, Wait how = Wait::Interruptible);
    // A wait until a moment of the clock (a rate the user asked for: not shortened); false when stopped.
    bool pauseUntil(std::chrono::steady_clock::time_point moment);

    bool stopped() const { return waiter_.stopSignal() != 0; }
    bool linkLost() const { return host_.linkLost(); }
    // The exit status of a run a signal ended, after saying so.
    int interrupted(const std::string& what);
    int fail(int status, const std::string& message);

    // The running command's part of the --json document: filled whether or not it is printed.
    JsonValue& result() { return result_; }
    JsonValue takeResult() { return std::exchange(result_, JsonValue::object()); }

    // What a run ended at once (a second signal) would leave undone, while a step is under way
    // that must not be cut short; empty when nothing is at risk. Readable from any thread.
    void setAtRisk(const std::string& what);
    std::string atRisk() const;

    // The run's last compare with a file or proof of what was written, for a report after it.
    void recordCheck(SetupReport::LastCheck check) { lastCheck_ = std::move(check); }
    const std::optional<SetupReport::LastCheck>& lastCheck() const { return lastCheck_; }

private:
    SensorComm& comm_;
    CliCompletionWaiter& waiter_;
    CliHost& host_;
    std::ostream& err_;
    mutable std::mutex atRiskLock_;
    std::string atRisk_;
    JsonValue result_ = JsonValue::object();
    std::optional<SetupReport::LastCheck> lastCheck_;
    RequestCompletion completion_;
};

}  // namespace veltrano::cli
