/*
 * Matches completions to noted tickets, oldest forgotten first.
 */
#include "LinkParty.h"

#include <algorithm>

namespace veltrano {

std::atomic<long> LinkParty::misdelivered_{0};

void LinkParty::noteIssued(RequestTicket ticket) {
    if (issued_.size() >= kRemembered) issued_.erase(issued_.begin());
    issued_.push_back(ticket);
}

void LinkParty::receive(const RequestCompletion& completion) {
    auto found = std::find(issued_.begin(), issued_.end(), completion.ticket);
    if (found == issued_.end()) {
        ++misdelivered_;
        return;
    }
    // Removed before the handler runs, so the handler may note a new request and a repeated
    // completion finds nothing.
    issued_.erase(found);
    linkRequestComplete(completion);
}

}  // namespace veltrano
