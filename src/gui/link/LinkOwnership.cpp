#include "LinkOwnership.h"

#include <QMetaObject>

#include "LinkParty.h"
#include "core/comm/SensorComm.h"
#include "core/text/TextFormat.h"

namespace veltrano {

namespace {
// Refusals are numbered apart from the link's tickets, so that the two never meet.
constexpr RequestTicket kRefusal = RequestTicket(1) << 63;
}  // namespace

LinkOwnership::LinkOwnership(SensorComm* comm) : comm_(comm) {
    comm_->setCompletionTarget(this, WM_COMM_COMPLETE);
    requestBound_.setSingleShot(true);
    requestBound_.setInterval(requestBoundMs_);
    connect(&requestBound_, &QTimer::timeout, this, &LinkOwnership::cancelOutstanding);
}

LinkOwnership::~LinkOwnership() { detach(); }

void LinkOwnership::detach() { comm_->setCompletionTarget(nullptr, 0); }

void LinkOwnership::setHolder(LinkParty* party) {
    holder_ = party;
    ++tenure_;
}

void LinkOwnership::forget(LinkParty* party) {
    if (!party) return;
    if (holder_ == party) setHolder(nullptr);
    if (outstandingParty_ == party) outstandingParty_ = nullptr;  // the request runs on; its completion is dropped
    for (auto entry = refused_.begin(); entry != refused_.end();)
        entry = entry->second == party ? refused_.erase(entry) : std::next(entry);
}

RequestTicket LinkOwnership::issue(LinkParty* party, const std::function<RequestTicket()>& send) {
    if (!party || party != holder_ || outstanding_ != 0) return refuse(party);
    RequestTicket ticket = send();
    outstanding_ = ticket;
    outstandingParty_ = party;
    party->noteIssued(ticket);
    return ticket;
}

RequestTicket LinkOwnership::refuse(LinkParty* party) {
    RequestTicket ticket = kRefusal | ++lastRefusal_;
    if (!party) return ticket;
    refused_[ticket] = party;
    party->noteIssued(ticket);
    QMetaObject::invokeMethod(this, [this, ticket] { deliverRefusal(ticket); }, Qt::QueuedConnection);
    return ticket;
}

RequestTicket LinkOwnership::requestConnect(LinkParty* party) {
    return issue(party, [this] { return comm_->requestConnect(); });
}

RequestTicket LinkOwnership::requestRead(LinkParty* party, uint8_t fieldId) {
    return issue(party, [this, fieldId] { return comm_->requestRead(fieldId); });
}

RequestTicket LinkOwnership::requestWrite(LinkParty* party, uint8_t fieldId, const std::string& data) {
    return issue(party, [this, fieldId, &data] { return comm_->requestWrite(fieldId, data); });
}

RequestTicket LinkOwnership::requestRawExchange(LinkParty* party, const std::vector<uint8_t>& bytes) {
    return issue(party, [this, &bytes] { return comm_->requestRawExchange(bytes); });
}

RequestTicket LinkOwnership::requestPosition(LinkParty* party) {
    return issue(party, [this] { return comm_->requestPosition(); });
}

void LinkOwnership::postCompletion(unsigned, int) {}  // every request of the program carries a ticket

void LinkOwnership::postRequestCompletion(unsigned, const RequestCompletion& completion) {
    fromWorker_.post([this, completion] { deliver(completion); });
}

void LinkOwnership::deliver(const RequestCompletion& completion) {
    RequestTicket ticket = completion.ticket;
    if (handsToHolderForTests_ && holder_ && holder_ != outstandingParty_) {
        if (ticket == outstanding_) {
            outstanding_ = 0;
            outstandingParty_ = nullptr;
            requestBound_.stop();
        }
        holder_->receive(completion);
        if (outstanding_ == 0) runIdleWaiters();
        return;
    }
    if (ticket == 0 || ticket != outstanding_) {
        ++dropped_;  // given up, or of a party that has gone
        return;
    }
    LinkParty* party = outstandingParty_;
    outstanding_ = 0;
    outstandingParty_ = nullptr;
    requestBound_.stop();
    if (party) party->receive(completion);  // may make the next request
    else ++dropped_;                            // its party has gone
    if (outstanding_ == 0) runIdleWaiters();
}

void LinkOwnership::deliverRefusal(RequestTicket ticket) {
    auto found = refused_.find(ticket);
    if (found == refused_.end()) return;
    LinkParty* party = found->second;
    refused_.erase(found);
    party->receive(RequestCompletion::of(ticket, 0));
}

void LinkOwnership::whenIdle(QObject* context, std::function<void()> then) {
    if (outstanding_ == 0) {
        then();
        return;
    }
    idleWaiters_.push_back({QPointer<QObject>(context), std::move(then)});
    if (!requestBound_.isActive()) requestBound_.start();
}

// A request past its bound is cancelled in the worker, and its completion (0) is awaited like
// any other: the next request never starts while the worker may still serve this one. Only a
// worker that does not answer its cancel within another bound is given up.
void LinkOwnership::cancelOutstanding() {
    if (outstanding_ == 0) return;
    if (cancelled_ != outstanding_) {
        comm_->getLog()->append(
            TextFormat::printf("A request did not complete within %d ms; it is cancelled", requestBoundMs_));
        cancelled_ = outstanding_;
        comm_->cancelRequest(outstanding_);
        requestBound_.start();
        return;
    }
    comm_->getLog()->append(
        TextFormat::printf("A cancelled request did not complete within %d ms; it is given up", requestBoundMs_));
    outstanding_ = 0;
    outstandingParty_ = nullptr;
    runIdleWaiters();
}

void LinkOwnership::runIdleWaiters() {
    // A waiter may make a request: those after it wait for that one in turn.
    while (!idleWaiters_.empty() && outstanding_ == 0) {
        IdleWaiter waiter = std::move(idleWaiters_.front());
        idleWaiters_.erase(idleWaiters_.begin());
        if (waiter.context) waiter.then();
    }
    if (!idleWaiters_.empty() && !requestBound_.isActive()) requestBound_.start();
}

}  // namespace veltrano
