#include "CrossThreadMailbox.h"

#include <QMetaObject>

namespace veltrano {

CrossThreadMailbox::CrossThreadMailbox(QObject* parent) : QObject(parent) {}

void CrossThreadMailbox::post(std::function<void()> call) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        calls_.push_back(std::move(call));
    }
    // One event a call, so that a call which runs a nested event loop (a message box) lets the
    // calls after it through as the event queue would.
    QMetaObject::invokeMethod(this, &CrossThreadMailbox::deliverNext, Qt::QueuedConnection);
}

void CrossThreadMailbox::deliverNext() {
    std::function<void()> call;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (calls_.empty()) return;
        call = std::move(calls_.front());
        calls_.pop_front();
    }
    call();
}

}  // namespace veltrano
