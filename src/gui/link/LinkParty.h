#pragma once

#include <atomic>
#include <vector>

#include "core/comm/CompletionTarget.h"

namespace veltrano {

// Whoever makes requests of the sensor link in the window program: a page, a dialog, the
// supervisor. The link's owner hands each completion to the party that made its request; a
// party keeps the tickets of its requests and takes no completion it did not ask for.
class LinkParty {
public:
    virtual ~LinkParty() = default;

    // The owner's side: a request of this party was made, or has completed.
    void noteIssued(RequestTicket ticket);
    void receive(const RequestCompletion& completion);

    // Completions that reached a party that had not made their request (for tests; always 0).
    static long misdelivered() { return misdelivered_; }
    // After a test that delivered to the wrong party on purpose.
    static void forgetMisdeliveriesForTests() { misdelivered_ = 0; }

protected:
    virtual void linkRequestComplete(const RequestCompletion& completion) = 0;

private:
    static constexpr size_t kRemembered = 16;  // a party has one request out, rarely a stale one more
    std::vector<RequestTicket> issued_;
    static std::atomic<long> misdelivered_;
};

}  // namespace veltrano
