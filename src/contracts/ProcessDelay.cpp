#include "ProcessDelay.h"

#include <QEventLoop>
#include <QTimer>

#include "core/platform/TimeScale.h"

namespace veltrano {

// A local event loop that leaves user input queued: paint, timers and posted completions go
// on, clicks and keys wait, and no core spins while the time passes.
void corvathProcessDelay(unsigned long milliseconds) {
    auto scaled = std::chrono::duration_cast<std::chrono::milliseconds>(TimeScale::scaledMs(static_cast<long>(milliseconds)));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(scaled);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace veltrano
