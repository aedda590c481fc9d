#include "LinkScheduler.h"

#include <QMetaObject>
#include <QTimer>
#include <memory>

#include "core/comm/SensorComm.h"
#include "core/platform/TimeScale.h"
#include "core/text/TextFormat.h"
#include "gui/link/LinkOwnership.h"

namespace veltrano {

LinkScheduler::LinkScheduler(LinkOwnership& link, LinkParty* taskParty, ShownPage page, QObject* parent)
    : QObject(parent), link_(link), taskParty_(taskParty), page_(std::move(page)) {}

void LinkScheduler::queue(bool takesLink, Run run, Placement placement) {
    if (closing_) return;  // closing: nothing else starts
    if (placement == Placement::First) tasks_.push_front({takesLink, std::move(run)});
    else tasks_.push_back({takesLink, std::move(run)});
    startNext();
}

void LinkScheduler::closeWith(Run run) {
    tasks_.clear();
    queue(true, std::move(run));
    closing_ = true;
}

void LinkScheduler::startNext() {
    if (running_ || tasks_.empty()) return;
    Waiting task = std::move(tasks_.front());
    tasks_.pop_front();
    emit taskStarting();
    running_ = true;
    taskBusy_ = true;
    emit busyChanged();
    if (!task.takesLink) {
        task.run(std::make_shared<LinkTask>(this, ++serial_));
        return;
    }
    startAfterLeave(std::move(task.run));
}

// A task that had to wait starts from an event of its own, not from inside the completion or
// the signal that ended the wait: its dialogs never open on top of another's stack.
void LinkScheduler::startAfterLeave(Run run) {
    auto waited = std::make_shared<bool>(false);
    auto start = [this, run = std::move(run)] {
        link_.setHolder(taskParty_);
        run(std::make_shared<LinkTask>(this, ++serial_));
    };
    leaveShownPage([this, waited, start] {
        if (*waited) QMetaObject::invokeMethod(this, start, Qt::QueuedConnection);
        else start();
    });
    *waited = true;
}

void LinkScheduler::taskEnded(unsigned long serial) {
    if (!running_ || serial != serial_) return;
    running_ = false;
    taskBusy_ = false;
    emit busyChanged();
    if (!tasks_.empty()) QMetaObject::invokeMethod(this, [this] { startNext(); }, Qt::QueuedConnection);
}

void LinkScheduler::setTaskBusy(unsigned long serial, bool busy) {
    if (!running_ || serial != serial_ || taskBusy_ == busy) return;
    taskBusy_ = busy;
    emit busyChanged();
}

// The page on show leaves once: a page that puts its sensor back first finishes that (bounded),
// and the request still out completes (bounded) before `then`.
void LinkScheduler::leaveShownPage(std::function<void()> then) {
    auto whenLeft = [this, then] { link_.whenIdle(this, then); };
    if (pageLeft_ || !page_.exists()) {
        whenLeft();
        return;
    }
    pageLeft_ = true;
    auto done = std::make_shared<bool>(false);
    auto finish = [whenLeft, done] {
        if (*done) return;
        *done = true;
        whenLeft();
    };
    if (!page_.leave(finish)) {
        finish();
        return;
    }
    auto bound = static_cast<int>(TimeScale::scaledMs(kLeaveBoundMs).count() / 1000);
    QTimer::singleShot(bound, Qt::PreciseTimer, this, [this, finish, done] {
        if (!*done)
            link_.comm()->getLog()->append(TextFormat::printf(
                "The page did not finish leaving within %ld s; the program goes on without it", kLeaveBoundMs / 1000));
        finish();
    });
}

void LinkScheduler::givePageBack() {
    if (!page_.exists()) {
        link_.setHolder(nullptr);
        return;
    }
    pageLeft_ = false;
    page_.takeLink();
}

}  // namespace veltrano
