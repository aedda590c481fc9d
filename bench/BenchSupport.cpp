/*
 * Runs the whole window program inside a benchmark process and gives the benchmarks their waiting
 * and measuring tools. A benchmark calls prepareProcess, creates its QApplication, then builds a
 * BenchWindow, calls start() and, for the magnet page, startStreaming(). Both of these wait
 * through runUntil, which keeps Qt's events moving on the calling thread, so the program goes on
 * working while the benchmark waits.
 */
#include "BenchSupport.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/config/RegistryConfig.h"
#include "gui/pages/MagnetPositionPage.h"

namespace veltrano::bench {

void QuietPrompter::message(QWidget*, const QString& text) { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }

void prepareProcess() {
    prctl(PR_SET_TIMERSLACK, 1UL);
    // Qt picks its platform when the application object is built, so this has to run before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

BenchWindow::BenchWindow(const std::string& extraSettings) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work_.path());
    std::string settingsPath = work_.filePath("veltrano.ini").toStdString();
    // The extra lines fall into the main section because they come before the next header, so they
    // must end with a newline. The temporary stream closes with the statement, leaving the file
    // complete before its path is handed on.
    std::ofstream(settingsPath) << "[Karsholt Systems\\Veltrano]\nPath=" << VELTRANO_BENCH_SHARE_DIR << "/\n" << extraSettings
                                << "[Karsholt Systems\\Veltrano\\Help Files]\nLang1=help/en/index.html\n"
                                << "[Karsholt Systems\\Veltrano\\Firmware Rev Bounds]\nType2Low=0x10\nType2High=0x1F\n";
    RegistryConfig::setSettingsPathOverride(settingsPath);
    qputenv("XDG_STATE_HOME", work_.path().toLocal8Bit());  // the log file is written, as in use, but here
    PortMap map;
    map.assign(1, PortTarget{PortTarget::Kind::Simulated, {}, 2});
    auto opener = std::make_unique<SystemPortOpener>(map, /*simulatedWireTime=*/true);
    // Taken before the move, which leaves `opener` empty.
    opener_ = opener.get();
    app_ = std::make_unique<VeltranoApp>("/CP:1", prompter_, std::move(opener));
}

BenchWindow::~BenchWindow() {
    // Runs while the members still exist; work_ is declared first and so its folder is removed
    // last.
    if (app_) app_->exitInstance();
}

bool BenchWindow::start() {
    if (!app_->initInstance() || !app_->mainFrame()) return false;
    MainFrame* window = app_->mainFrame();
    if (!runUntil([&] { return window->commState() == 3 && window->currentPage() == 0; }, 20000)) return false;
    // The condition is never true, so this spends the full 3 seconds handling events.
    runUntil([] { return false; }, 3000);  // the information page's reads
    return true;
}

MagnetPositionPage* startStreaming(BenchWindow& window) {
    window.frame()->selectPage(1);
    auto* page = static_cast<MagnetPositionPage*>(window.frame()->page(1));
    if (runUntil([&] { return page->samplesShown() > 3; }, 20000)) return page;
    std::fprintf(stderr, "the page did not stream\n");
    return nullptr;
}

bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition met in the last pass before the deadline still counts.
    return done();
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The key includes its colon: for "VmRSS:", a line "VmRSS:   51200 kB" gives 51200, as atol skips
// the blanks and stops at the unit. A key that is not found gives 0.
long statusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace veltrano::bench
