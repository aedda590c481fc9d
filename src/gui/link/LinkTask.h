#pragma once

#include <QPointer>
#include <memory>

namespace veltrano {

class LinkScheduler;

// The running task's hold on the sensor link. The task ends exactly once: when finish() is
// called or when the last copy of its handle goes, whichever comes first. So a task ends even
// on a path that forgot to say so (a dialog closed, a timer cancelled with its window).
class LinkTask {
public:
    explicit LinkTask(LinkScheduler* scheduler, unsigned long serial);
    ~LinkTask();
    LinkTask(const LinkTask&) = delete;
    LinkTask& operator=(const LinkTask&) = delete;

    void finish();
    bool finished() const { return finished_; }
    // A task that shows a dialog lets the dialog show the busy state of its own work.
    void setShowsBusy(bool busy);

private:
    QPointer<LinkScheduler> scheduler_;
    unsigned long serial_;
    bool finished_ = false;
};

using LinkTaskHandle = std::shared_ptr<LinkTask>;

}  // namespace veltrano
