#pragma once

#include <QObject>
#include <deque>
#include <functional>

#include "LinkTask.h"

namespace veltrano {

class LinkOwnership;
class LinkParty;

// Runs whatever needs the sensor link in the window program, one task after the other: another
// page, establishing, a reconnect, the Sensor commands, the dialogs that talk to the sensor, a
// port change, closing. A task that takes the link first has the page on show leave as on a page
// change (the magnet page puts its sensor back), waits for the request still out, and then runs
// holding the link for the task party; afterwards the page on show gets the link back and reads
// anew. A task gets a handle that ends it when finished or dropped; nothing here runs a loop of
// its own, so no task ever runs inside another.
class LinkScheduler : public QObject {
    Q_OBJECT
public:
    // What the link is doing, as the supervisor last set it.
    enum class LinkState { NotStarted = -1, Connecting = 0, ResetCommand = 1, QuitCommand = 2, Settled = 3 };

    // The page on show, as far as the link is concerned; the window fills it in.
    struct ShownPage {
        std::function<bool()> exists;
        // Starts the page's leave: false when it has left at once, true when it calls `left` later.
        std::function<bool(std::function<void()> left)> leave;
        // The page takes the link and reads anew.
        std::function<void()> takeLink;
    };

    using Run = std::function<void(const LinkTaskHandle& task)>;
    enum class Placement { Last, First };

    // Longest a page may take to leave: beyond the longest leave, a magnet page's three connects.
    static constexpr long kLeaveBoundMs = 120000;

    LinkScheduler(LinkOwnership& link, LinkParty* taskParty, ShownPage page, QObject* parent = nullptr);

    // Queues a task; one placed first goes ahead of those waiting (not of the one running).
    void queue(bool takesLink, Run run, Placement placement = Placement::Last);
    // The program ends: the tasks waiting are dropped, `run` comes after the one running, and
    // nothing else is queued any more.
    void closeWith(Run run);
    bool closing() const { return closing_; }

    bool running() const { return running_; }
    // No task runs or waits.
    bool done() const { return !running_ && tasks_.empty(); }
    // The running task keeps the window busy (unless a dialog of its own shows that).
    bool taskBusy() const { return taskBusy_; }
    // The page on show has left and holds no link (after a task that did not give it back).
    bool pageLeft() const { return pageLeft_; }
    // The page on show gets the link and reads anew; without a page nobody holds the link.
    void givePageBack();

    LinkState state() const { return state_; }
    void setState(LinkState state) { state_ = state; }

    // For the task handles.
    void taskEnded(unsigned long serial);
    void setTaskBusy(unsigned long serial, bool busy);

signals:
    // A task is about to start (notes kept until the next task go now).
    void taskStarting();
    void busyChanged();

private:
    struct Waiting {
        bool takesLink;
        Run run;
    };

    void startNext();
    void leaveShownPage(std::function<void()> then);
    void startAfterLeave(Run run);

    LinkOwnership& link_;
    LinkParty* taskParty_;
    ShownPage page_;
    std::deque<Waiting> tasks_;
    bool running_ = false;
    bool taskBusy_ = false;
    bool closing_ = false;
    bool pageLeft_ = false;
    unsigned long serial_ = 0;
    LinkState state_ = LinkState::NotStarted;
};

}  // namespace veltrano
