#include "ProcessDelay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include "core/platform/TimeScale.h"

namespace veltrano {

void corvathProcessDelay(unsigned long milliseconds) {
    auto scaled = TimeScale::scaledMs(static_cast<long>(milliseconds));
    QDeadlineTimer deadline(std::chrono::duration_cast<std::chrono::milliseconds>(scaled));
    do {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        if (!deadline.hasExpired()) QThread::msleep(static_cast<unsigned long>(std::min<qint64>(2, deadline.remainingTime())));
    } while (!deadline.hasExpired());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace veltrano
