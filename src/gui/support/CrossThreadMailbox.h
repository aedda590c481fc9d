#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

namespace veltrano {

// Calls handed from a worker thread to the thread this object lives on, one queued event each,
// in the order they were posted. The calls and what they carry travel through a lock of this
// program's own; the queued event that wakes the receiving thread carries nothing. Qt's event
// queue alone would order them as well, but with a lock inside Qt's library that
// ThreadSanitizer does not see, so every hand-over would look like a race and hide real ones.
class CrossThreadMailbox : public QObject {
    Q_OBJECT
public:
    explicit CrossThreadMailbox(QObject* parent = nullptr);

    // Any thread. The call runs later on this object's thread, unless the mailbox is gone first.
    void post(std::function<void()> call);

private:
    Q_INVOKABLE void deliverNext();

    std::mutex lock_;
    std::deque<std::function<void()>> calls_;
};

}  // namespace veltrano
