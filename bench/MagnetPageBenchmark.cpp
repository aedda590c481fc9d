// The magnet position page streaming from the simulated sensor (with wire time), its trend
// showing ten minutes: the processor time the program uses per minute of streaming, the time
// from a sample's arrival at the port to the paint of the number and of the trend, and what
// painting the trend costs with ten minutes of samples.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "BenchSupport.h"
#include "core/comm/SensorComm.h"
#include "gui/pages/MagnetPositionPage.h"
#include "gui/pages/PositionTrend.h"
#include "gui/pages/PositionTrendControls.h"

using namespace veltrano;
using namespace veltrano::bench;

namespace {

using Clock = std::chrono::steady_clock;

// The processor time of the calling thread alone: the window thread, where the page runs.
double threadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The time from a sample's arrival to the next paint event of one widget.
class PaintLatency : public QObject {
public:
    explicit PaintLatency(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    void sampleArrived(Clock::time_point at) {
        if (!waiting_) waiting_ = at;  // a paint answers the oldest sample it shows
    }
    std::vector<double>& milliseconds() { return milliseconds_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint && waiting_) {
            milliseconds_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - *waiting_).count());
            waiting_.reset();
        }
        return false;
    }

private:
    QWidget* widget_;
    std::optional<Clock::time_point> waiting_;
    std::vector<double> milliseconds_;
};

void printLatencies(const char* what, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("%-24s no paints\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    auto percentile = [&](double p) { return ms[static_cast<size_t>(p * (ms.size() - 1))]; };
    double mean = 0;
    for (double l : ms) mean += l / ms.size();
    std::printf(
        "%-24s %5zu paints: mean %.3f ms, median %.3f ms, 99th %.3f ms, max %.3f ms   (goal: 99th under 5 ms)\n", what,
        ms.size(), mean, percentile(0.5), percentile(0.99), ms.back());
}

// Ten minutes of a moving magnet before the stream's first sample, at `hz`.
void fillTenMinutes(PositionTrend& trend, double hz) {
    long count = static_cast<long>(600 * hz);
    for (long i = 0; i < count; ++i) {
        double seconds = -600.0 + i / hz;
        trend.addSample({seconds, 500.0 + 400.0 * std::sin(seconds / 7.0) + (i % 3) * 0.002, 0, true});
    }
}

// The mean time one paint of the whole trend takes.
double paintMs(PositionTrend& trend, int paints) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < paints; ++i) trend.repaint();
    return timer.nsecsElapsed() / 1e6 / paints;
}

}  // namespace

int main(int argc, char** argv) {
    prepareProcess();
    QApplication application(argc, argv);
    int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;
    BenchWindow window;
    if (!window.start()) return 1;
    MagnetPositionPage* page = startStreaming(window);
    if (!page) return 1;
    page->trendControls()->selectSpan(600);
    fillTenMinutes(*page->trend(), 1000.0 / 333.0);

    PaintLatency numberPaints(page->positionDisplay());
    PaintLatency trendPaints(page->trend());
    QString shownText = page->displayedText();
    QObject::connect(page, &MagnetPositionPage::positionShown, [&] {
        Clock::time_point arrived = page->lastSampleArrival();
        // An unchanged number is not repainted.
        if (page->displayedText() != shownText) numberPaints.sampleArrived(arrived);
        shownText = page->displayedText();
        trendPaints.sampleArrived(arrived);
    });
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    double cpuBefore = cpuSeconds();
    double windowCpuBefore = threadCpuSeconds();
    long samplesBefore = page->samplesShown();
    loop.exec();
    double cpu = cpuSeconds() - cpuBefore;
    double windowCpu = threadCpuSeconds() - windowCpuBefore;
    long samples = page->samplesShown() - samplesBefore;

    std::printf(
        "Magnet position page streaming for %d s, trend over 10 min (simulated sensor with wire time, in the same "
        "process)\n",
        seconds);
    std::printf(
        "processor time, window thread (the page)  %7.3f s per minute of streaming = %.2f %% of one core   (goal: "
        "under 1 %%)\n",
        windowCpu * 60.0 / seconds, 100.0 * windowCpu / seconds);
    std::printf(
        "processor time, whole process (with the link's worker and the simulated sensor)  %.3f s per minute = %.2f %%, "
        "%ld samples\n",
        cpu * 60.0 / seconds, 100.0 * cpu / seconds, samples);
    printLatencies("sample to number paint", numberPaints.milliseconds());
    printLatencies("sample to trend paint", trendPaints.milliseconds());

    PositionTrend& trend = *page->trend();
    page->trendControls()->setPaused(true);  // the stream leaves the trend alone while it is timed
    trend.setPaused(true);
    std::printf("trend paint (%dx%d px):", trend.width(), trend.height());
    trend.setSpan(10);
    std::printf(" 10 s at 3 Hz %.3f ms;", paintMs(trend, 200));
    trend.setSpan(600);
    std::printf(" 10 min at 3 Hz (%zu samples) %.3f ms;", trend.shownSamples().size(), paintMs(trend, 200));
    trend.setPaused(false);
    trend.clear();
    fillTenMinutes(trend, 100.0);
    trend.setPaused(true);
    std::printf(" 10 min at 100 Hz (%zu samples) %.3f ms\n", trend.shownSamples().size(), paintMs(trend, 200));
    trend.setPaused(false);

    window.frame()->selectPage(0);  // puts the sensor back
    runUntil([&] { return window.frame()->tasksDone(); }, 20000);
    return 0;
}
