#include "ProcessDelay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <thread>

#include "core/platform/TimeScale.h"

namespace veltrano {

// A local event loop that leaves user input queued: paint, timers and posted completions go
// on, clicks and keys wait, and no core spins while the time passes. Qt's timers fire up to a
// millisecond late, so the loop ends a millisecond early and a plain sleep keeps the deadline.
void corvathProcessDelay(unsigned long milliseconds) {
    auto deadline = std::chrono::steady_clock::now() + TimeScale::scaledMs(static_cast<long>(milliseconds));
    auto loopTime = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()) -
                    std::chrono::milliseconds(1);
    if (loopTime.count() > 0) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(loopTime);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);  // short waits still deliver
    }
    std::this_thread::sleep_until(deadline);
}

}  // namespace veltrano
