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
    // calls after it through as the event queue would. Queued by the method's name: queued as a
    // member pointer, a completion posted while a queued call of the window had a question open
    // was held until the question closed, and an Apply under way stalled behind it.
    QMetaObject::invokeMethod(this, "deliverNext", Qt::QueuedConnection);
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
