// The magnet position page streaming from the simulated sensor (with wire time): the
// processor time the program uses per minute of streaming, and the time from a sample's
// arrival at the port to the display's update.
#include <sys/resource.h>

#include <sys/prctl.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "app/VeltranoApp.h"
#include "contracts/Prompter.h"
#include "core/config/RegistryConfig.h"
#include "core/serial/SystemPortOpener.h"
#include "pages/MagnetPositionPage.h"

using namespace veltrano;

namespace {

class PrintingPrompter : public Prompter {
public:
    void message(QWidget*, const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    Answer okCancel(QWidget*, const QString&) override { return Ok; }
    Answer abortRetryIgnore(QWidget*, const QString&) override { return Abort; }
    Answer retryCancel(QWidget*, const QString&) override { return Cancel; }
    Answer yesNo(QWidget*, const QString&) override { return Yes; }
    std::optional<int> choosePort(QWidget*, int) override { return std::nullopt; }
    std::optional<QString> chooseFile(QWidget*, FileAction, const QString&, const QString&) override { return std::nullopt; }
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    // The simulated wire sleeps for each byte; the default 50 us timer slack of each such sleep
    // would show as the program's own cost. Threads made later inherit this.
    prctl(PR_SET_TIMERSLACK, 1UL);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;
    QTemporaryDir profile;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, profile.path());
    std::string settingsPath = profile.path().toStdString() + "/veltrano.ini";
    std::ofstream(settingsPath) << "[Karsholt Systems\\Veltrano]\nPath=" << VELTRANO_BENCH_SHARE_DIR << "/\n"
                                << "[Karsholt Systems\\Veltrano\\Help Files]\nLang1=help/en/index.html\n"
                                << "[Karsholt Systems\\Veltrano\\Firmware Rev Bounds]\nType2Low=0x10\nType2High=0x1F\n";
    RegistryConfig::setSettingsPathOverride(settingsPath);

    PortMap map;
    map.assign(1, PortTarget{PortTarget::Kind::Simulated, {}, 2});
    PrintingPrompter prompter;
    VeltranoApp app("/CP:1", prompter, std::make_unique<SystemPortOpener>(map, /*simulatedWireTime=*/true));
    if (!app.initInstance() || !app.mainFrame()) return 1;
    MainFrame* frame = app.mainFrame();
    if (!runUntil([&] { return frame->commState() == 3 && frame->currentPage() == 0; }, 20000)) return 1;
    runUntil([] { return false; }, 3000);  // the information page's reads
    frame->selectPage(1);
    auto* page = static_cast<MagnetPositionPage*>(frame->page(1));
    if (!runUntil([&] { return page->samplesShown() > 3; }, 20000)) {
        std::fprintf(stderr, "the page did not stream\n");
        return 1;
    }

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
    frame->selectPage(0);  // puts the sensor back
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
    app.exitInstance();
    return 0;
}
