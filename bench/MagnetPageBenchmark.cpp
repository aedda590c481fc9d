// The magnet position page streaming from the simulated sensor (with wire time): the
// processor time the program uses per minute of streaming, and the time from a sample's
// arrival at the port to the display's update.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "pages/MagnetPositionPage.h"

using namespace veltrano;
using namespace veltrano::bench;

int main(int argc, char** argv) {
    prepareProcess();
    QApplication application(argc, argv);
    int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;
    BenchWindow window;
    if (!window.start()) return 1;
    MagnetPositionPage* page = startStreaming(window);
    if (!page) return 1;

    // The event loop blocks as the program's own does; each shown sample reports its latency.
    std::vector<double> latenciesMs;
    latenciesMs.reserve(static_cast<size_t>(seconds) * 10);
    QObject::connect(page, &MagnetPositionPage::positionShown,
                     [&] { latenciesMs.push_back(page->lastDisplayLatency().count() / 1000.0); });
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    double cpuBefore = cpuSeconds();
    loop.exec();
    double cpu = cpuSeconds() - cpuBefore;
    window.frame()->selectPage(0);  // puts the sensor back
    runUntil([&] { return window.frame()->tasksDone(); }, 20000);

    std::sort(latenciesMs.begin(), latenciesMs.end());
    auto percentile = [&](double p) { return latenciesMs[static_cast<size_t>(p * (latenciesMs.size() - 1))]; };
    double mean = 0;
    for (double l : latenciesMs) mean += l;
    mean /= latenciesMs.empty() ? 1 : latenciesMs.size();
    std::printf("Magnet position page streaming for %d s (simulated sensor with wire time, in the same process)\n", seconds);
    std::printf("processor time   %8.3f s per minute of streaming = %.2f %% of one core   (goal: under 1 %%)\n",
                cpu * 60.0 / seconds, 100.0 * cpu / seconds);
    if (!latenciesMs.empty())
        std::printf("sample to display  %zu samples: mean %.3f ms, median %.3f ms, 99th %.3f ms, max %.3f ms   (goal: under 5 ms)\n",
                    latenciesMs.size(), mean, percentile(0.5), percentile(0.99), latenciesMs.back());
    return 0;
}
