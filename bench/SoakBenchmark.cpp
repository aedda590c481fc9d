// The magnet position page left streaming from the simulated sensor at full wire speed for a
// long time, as a commissioning session may be: the processor time of each minute and the
// resident memory at the start and the end, to show that neither creeps up. The communication
// log is written to its file as in use (into a folder of the benchmark's own).
//
// Usage: veltrano-bench-soak [--minutes N] [--log-lines N]
//   --minutes N    how long to stream (default 10; fractions allowed)
//   --log-lines N  the lines of the log kept in memory (default: the program's own default)
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/comm/CommLog.h"
#include "core/comm/CommLogFile.h"
#include "gui/pages/MagnetPositionPage.h"

using namespace veltrano;
using namespace veltrano::bench;

namespace {

struct Options {
    double minutes = 10;
    std::string logLines;  // empty: the program's default
};

bool parse(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--minutes") == 0 && hasValue) {
            options->minutes = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--log-lines") == 0 && hasValue) {
            options->logLines = argv[++i];
        } else {
            std::fprintf(stderr, "usage: veltrano-bench-soak [--minutes N] [--log-lines N]\n");
            return false;
        }
    }
    return options->minutes > 0;
}

// Runs the event loop, as the program's own, for `ms` milliseconds.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, &options)) return 2;
    prepareProcess();
    QApplication application(argc, argv);
    BenchWindow window(options.logLines.empty() ? std::string() : "LogLinesInMemory=" + options.logLines + "\n");
    if (!window.start()) return 1;
    MagnetPositionPage* page = startStreaming(window);
    if (!page) return 1;
    CommLog* log = window.app().sensorComm().getLog();
    const CommLogFile* file = log->file();
    runFor(5000);  // past the start's allocations

    long rssStartKb = statusKb("VmRSS:");
    long samplesStart = page->samplesShown();
    std::printf("Magnet position page streaming for %.1f min (simulated sensor with wire time, in the same process)\n",
                options.minutes);
    std::printf("log file: %s\n", file && file->error() == 0 ? file->path().c_str() : "(none)");
    std::printf("resident memory at the start  %8ld kB\n", rssStartKb);
    std::printf("minute   processor s   %% of a core   samples   log lines in memory   dropped   resident kB\n");
    std::fflush(stdout);

    int wholeMinutes = static_cast<int>(options.minutes);
    double lastPart = options.minutes - wholeMinutes;
    std::vector<double> perMinute;
    std::vector<long> rssKb;
    long samplesBefore = samplesStart;
    for (int minute = 0; minute < wholeMinutes + (lastPart > 0.01 ? 1 : 0); ++minute) {
        double share = minute < wholeMinutes ? 1.0 : lastPart;
        double cpuBefore = cpuSeconds();
        runFor(static_cast<int>(share * 60000));
        double cpu = (cpuSeconds() - cpuBefore) / share;  // per minute
        perMinute.push_back(cpu);
        rssKb.push_back(statusKb("VmRSS:"));
        std::printf("%6d   %11.3f   %11.2f   %7ld   %19zu   %7zu   %11ld\n", minute + 1, cpu, 100.0 * cpu / 60.0,
                    page->samplesShown() - samplesBefore, log->size(), log->droppedLines(), rssKb.back());
        std::fflush(stdout);
        samplesBefore = page->samplesShown();
    }
    long rssEndKb = statusKb("VmRSS:");
    double hours = options.minutes / 60.0;
    std::printf("resident memory at the end    %8ld kB: %+ld kB, %+.2f MB an hour   (goal: under 1 MB an hour)\n",
                rssEndKb, rssEndKb - rssStartKb, (rssEndKb - rssStartKb) / 1024.0 / hours);
    // The log fills memory up to its limit first; what follows shows whether anything else grows.
    size_t half = rssKb.size() / 2;
    if (rssKb.size() >= 4)
        std::printf("over the second half (minutes %zu to %zu): %+ld kB, %+.2f MB an hour\n", half + 1, rssKb.size(),
                    rssKb.back() - rssKb[half - 1],
                    (rssKb.back() - rssKb[half - 1]) / 1024.0 / ((rssKb.size() - half) / 60.0));
    if (perMinute.size() >= 2)
        std::printf("last minute's processor time %+.1f %% against the first   (goal: within 10 %%)\n",
                    100.0 * (perMinute.back() - perMinute.front()) / perMinute.front());
    if (perMinute.size() >= 6) {
        auto mean3 = [](auto first) { return (first[0] + first[1] + first[2]) / 3.0; };
        std::printf("last three minutes' processor time %+.1f %% against the first three\n",
                    100.0 * (mean3(perMinute.end() - 3) - mean3(perMinute.begin())) / mean3(perMinute.begin()));
    }
    if (file && file->error() == 0)
        std::printf("log file: %lld bytes, %ld samples shown in all\n",
                    static_cast<long long>(QFileInfo(QString::fromStdString(file->path())).size()),
                    page->samplesShown() - samplesStart);
    window.frame()->selectPage(0);  // puts the sensor back
    runUntil([&] { return window.frame()->tasksDone(); }, 20000);
    return 0;
}
