#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gui/support/CrossThreadMailbox.h"
#include "core/comm/CompletionTarget.h"

namespace veltrano {

class LinkParty;
class SensorComm;

// The one owner of the sensor link at a time in the window program. The main window hands the
// link to a party (the page on show, a dialog, the supervisor); only that party may make
// requests, one at a time, and each completion reaches the party that made its request and no
// other: a late or foreign completion is dropped. A request that cannot be made (another party
// holds the link, or a request is still out) fails at once, as a completion of 0.
class LinkOwnership : public QObject, public CompletionTarget {
    Q_OBJECT
public:
    // Longest a request may stay out before a waiter gives it up (a connect takes seconds, a
    // raw exchange at most three).
    static constexpr int kRequestBoundMs = 10000;

    explicit LinkOwnership(SensorComm* comm);
    ~LinkOwnership() override;

    SensorComm* comm() const { return comm_; }
    void setHolder(LinkParty* party);
    LinkParty* holder() const { return holder_; }
    // Grows at every hand-over: a party that asked the user something compares it before and
    // after, and does not act on a link it lost meanwhile.
    unsigned long tenure() const { return tenure_; }
    // A party that goes away: it loses the link, and its completions are dropped.
    void forget(LinkParty* party);
    // Stops the completions: nothing reaches anybody any more.
    void detach();

    RequestTicket requestConnect(LinkParty* party);
    RequestTicket requestRead(LinkParty* party, uint8_t fieldId);
    RequestTicket requestWrite(LinkParty* party, uint8_t fieldId, const std::string& data);
    RequestTicket requestRawExchange(LinkParty* party, const std::vector<uint8_t>& bytes);
    RequestTicket requestPosition(LinkParty* party);

    bool outstanding() const { return outstanding_ != 0; }
    bool outstandingFor(const LinkParty* party) const { return outstanding_ != 0 && outstandingParty_ == party; }
    // Runs `then` once no request is out: at once when none is, otherwise after the completion
    // has been handed over. A request still out after kRequestBoundMs is cancelled, and its
    // completion awaited.
    void whenIdle(QObject* context, std::function<void()> then);

    // CompletionTarget, called on the worker thread (or at once for a closed link).
    void postCompletion(unsigned message, int result) override;
    void postRequestCompletion(unsigned message, const RequestCompletion& completion) override;

    long droppedCompletions() const { return dropped_; }

    // A fault only tests switch on, to show that their checks see it: each completion goes to
    // the party holding the link when it arrives, whoever made the request.
    static void setHandsCompletionsToTheHolderForTests(bool on) { handsToHolderForTests_ = on; }
    // Tests shorten the bound of links made afterwards; 0 restores kRequestBoundMs.
    static void setRequestBoundForTests(int milliseconds) { requestBoundMs_ = milliseconds > 0 ? milliseconds : kRequestBoundMs; }

private:
    RequestTicket issue(LinkParty* party, const std::function<RequestTicket()>& send);
    RequestTicket refuse(LinkParty* party);
    void deliver(const RequestCompletion& completion);
    void deliverRefusal(RequestTicket ticket);
    void cancelOutstanding();
    void runIdleWaiters();

    struct IdleWaiter {
        QPointer<QObject> context;
        std::function<void()> then;
    };

    SensorComm* comm_;
    CrossThreadMailbox fromWorker_;  // completions, posted by the link's worker
    LinkParty* holder_ = nullptr;
    unsigned long tenure_ = 0;
    RequestTicket outstanding_ = 0;
    RequestTicket cancelled_ = 0;  // the outstanding request once its bound has cancelled it
    LinkParty* outstandingParty_ = nullptr;
    RequestTicket lastRefusal_ = 0;
    std::map<RequestTicket, LinkParty*> refused_;
    std::vector<IdleWaiter> idleWaiters_;
    QTimer requestBound_;
    long dropped_ = 0;
    static inline bool handsToHolderForTests_ = false;
    static inline int requestBoundMs_ = kRequestBoundMs;
};

}  // namespace veltrano
