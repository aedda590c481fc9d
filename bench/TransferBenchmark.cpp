// Backup and restore of a type-2 sensor against the simulated sensor with wire time, each
// against its floor (the prescribed pauses plus the bytes' wire time), and the communication
// log page's refill of a million lines with the program's memory.
#include <sys/prctl.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "app/VeltranoApp.h"
#include "contracts/Prompter.h"
#include "core/comm/SensorComm.h"
#include "core/config/RegistryConfig.h"
#include "core/files/BackupFile.h"
#include "core/serial/SystemPortOpener.h"
#include "files/CommProgressDialog.h"
#include "pages/CommLogModel.h"
#include "pages/CommLogPage.h"

using namespace veltrano;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kByteMs = 10.0 * 1000.0 / 4800.0;

class QuietPrompter : public Prompter {
public:
    void message(QWidget*, const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    Answer okCancel(QWidget*, const QString&) override { return Ok; }
    Answer abortRetryIgnore(QWidget*, const QString&) override { return Abort; }
    Answer retryCancel(QWidget*, const QString&) override { return Cancel; }
    Answer yesNo(QWidget*, const QString&) override { return Yes; }
    std::optional<int> choosePort(QWidget*, int) override { return std::nullopt; }
    std::optional<QString> chooseFile(QWidget*, FileAction, const QString&, const QString&) override { return std::nullopt; }
};

long statusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

void report(const char* what, double measured, double floor) {
    std::printf("%-28s %9.1f ms   floor %9.1f ms   over floor %+6.2f %%   (goal: within 2 %%)\n", what, measured, floor,
                100.0 * (measured - floor) / floor);
}

}  // namespace

int main(int argc, char** argv) {
    // The simulated wire sleeps for each byte; the default 50 us timer slack of each such sleep
    // would show as the program's own cost. Threads made later inherit this.
    prctl(PR_SET_TIMERSLACK, 1UL);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir work;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.path());
    std::string settingsPath = work.path().toStdString() + "/veltrano.ini";
    std::ofstream(settingsPath) << "[Karsholt Systems\\Veltrano]\nPath=" << VELTRANO_BENCH_SHARE_DIR << "/\n"
                                << "[Karsholt Systems\\Veltrano\\Help Files]\nLang1=help/en/index.html\n"
                                << "[Karsholt Systems\\Veltrano\\Firmware Rev Bounds]\nType2Low=0x10\nType2High=0x1F\n";
    RegistryConfig::setSettingsPathOverride(settingsPath);
    PortMap map;
    map.assign(1, PortTarget{PortTarget::Kind::Simulated, {}, 2});
    QuietPrompter prompter;
    auto opener = std::make_unique<SystemPortOpener>(map, /*simulatedWireTime=*/true);
    SystemPortOpener* sensors = opener.get();
    VeltranoApp app("/CP:1", prompter, std::move(opener));
    if (!app.initInstance() || !app.mainFrame()) return 1;
    MainFrame* frame = app.mainFrame();
    if (!runUntil([&] { return frame->commState() == 3 && frame->currentPage() == 0; }, 20000)) return 1;
    runUntil([] { return false; }, 3000);  // the information page's reads
    SensorComm& comm = app.sensorComm();

    auto stored = sensors->simulatedSensor(1)->storedFields();
    double backupFloor = 11 * 100.0, restoreFloor = 11 * 100.0 + 3 * kByteMs + 500.0;
    for (char field : BackupFile::fieldOrder()) {
        backupFloor += (3 + stored[field].size() + 1) * kByteMs;
        restoreFloor += (3 + stored[field].size()) * kByteMs;
    }
    QString path = work.filePath("bench.dat");
    auto started = Clock::now();
    CommProgressDialog(frame, &comm, path, CommProgressDialog::Backup, prompter).exec();
    double backupMs = msSince(started);
    started = Clock::now();
    CommProgressDialog(frame, &comm, path, CommProgressDialog::Restore, prompter).exec();
    double restoreMs = msSince(started);
    comm.setCompletionTarget(frame, WM_COMM_COMPLETE);
    // Writing the file safely (a temporary file, fsync, rename) is disk time, not link time.
    std::map<unsigned char, std::string> values;
    int error = 0;
    BackupFile::read(path.toStdString(), &values, &error);
    started = Clock::now();
    BackupFile::write(work.filePath("again.dat").toStdString(), values);
    double fileMs = msSince(started);
    std::printf("Backup and restore of a type-2 sensor (simulated, 4800 baud wire time)\n");
    report("backup, 12 fields", backupMs, backupFloor);
    report("  without the file's fsync", backupMs - fileMs, backupFloor);
    report("restore, 12 fields and E", restoreMs, restoreFloor);

    // A long streaming session's log: a million lines.
    auto* logPage = static_cast<CommLogPage*>(frame->page(3));
    for (int i = 0; i < 1000000; ++i)
        comm.getLog()->append(i % 2 ? "RX: [30][30][30][38][31][39][TERM]" : "TX: [44][Get][TERM]");
    frame->selectPage(3);
    QCoreApplication::processEvents();
    long before = statusKb("VmRSS:");
    started = Clock::now();
    logPage->getCurrentValues();
    QCoreApplication::processEvents();
    double refillMs = msSince(started);
    std::printf("\nCommunication log page\n");
    std::printf("refill of %d lines         %9.1f ms   (goal: under 200 ms)\n", logPage->model()->rowCount(), refillMs);
    std::printf("program memory              %9.1f MB resident, %.1f MB at most   (goal: under 300 MB; the refill added %.1f MB)\n",
                statusKb("VmRSS:") / 1024.0, statusKb("VmHWM:") / 1024.0, (statusKb("VmRSS:") - before) / 1024.0);
    app.exitInstance();
    return 0;
}
