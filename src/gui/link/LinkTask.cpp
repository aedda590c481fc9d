/*
 * Passes a task's end and busy state to its scheduler under the serial it was made with.
 */
#include "LinkTask.h"

#include "LinkScheduler.h"

namespace veltrano {

LinkTask::LinkTask(LinkScheduler* scheduler, unsigned long serial) : scheduler_(scheduler), serial_(serial) {}

LinkTask::~LinkTask() { finish(); }

void LinkTask::finish() {
    if (finished_) return;
    // Set first, so a nested finish() returns at once.
    finished_ = true;
    if (scheduler_) scheduler_->taskEnded(serial_);
}

void LinkTask::setShowsBusy(bool busy) {
    if (!finished_ && scheduler_) scheduler_->setTaskBusy(serial_, busy);
}

}  // namespace veltrano
