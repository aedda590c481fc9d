// Backup and restore of a type-2 sensor against the simulated sensor with wire time, each
// against its floor (the prescribed pauses plus the bytes' wire time), and the communication
// log page's refill of a million lines with the program's memory.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <functional>

#include "BenchSupport.h"
#include "WireFloor.h"
#include "core/comm/SensorComm.h"
#include "core/files/BackupFile.h"
#include "core/sequences/ProofSequence.h"
#include "gui/dialogs/CommProgressDialog.h"
#include "gui/link/LinkOwnership.h"
#include "gui/pages/CommLogModel.h"
#include "gui/pages/CommLogPage.h"

using namespace veltrano;
using namespace veltrano::bench;
using Clock = std::chrono::steady_clock;

namespace {

void report(const char* what, double measured, double floor) {
    std::printf("%-28s %9.1f ms   floor %9.1f ms   over floor %+6.2f %%   (goal: within 2 %%)\n", what, measured, floor,
                100.0 * (measured - floor) / floor);
}

}  // namespace

int main(int argc, char** argv) {
    prepareProcess();
    QApplication application(argc, argv);
    BenchWindow window;
    if (!window.start()) return 1;
    MainFrame* frame = window.frame();
    VeltranoApp& app = window.app();
    QuietPrompter prompter;
    SensorComm& comm = app.sensorComm();

    auto stored = window.sensor()->storedFields();
    double backupFloor = 11 * 100.0, writesFloor = 11 * 100.0 + 3 * kByteMs + 500.0;
    for (char field : BackupFile::fieldOrder()) {
        backupFloor += (3 + stored[field].size() + 1) * kByteMs;
        writesFloor += (3 + stored[field].size()) * kByteMs;
    }
    // After the writes and E, the proof: a pause, the power cycle and wake-up, and every field
    // read back as a backup reads it.
    double proofFloor = ProofSequence::kPauseBeforePowerCycleMs + connectFloorMs(stored['V'].size() + 1.0) + backupFloor;
    double restoreFloor = writesFloor + proofFloor;
    QString path = window.workPath("bench.dat");
    // Each transfer holds the link as the main window hands it over.
    LinkOwnership& link = frame->linkOwnership();
    auto transfer = [&](CommProgressDialog::Mode mode) {
        auto started = Clock::now();
        CommProgressDialog dialog(frame, &link, path, mode, prompter);
        link.setHolder(&dialog);
        bool finished = false;
        QObject::connect(&dialog, &QDialog::finished, [&finished] { finished = true; });
        dialog.open();
        runUntil([&] { return finished; }, 60000);
        return msSince(started);
    };
    double backupMs = transfer(CommProgressDialog::Backup);
    double restoreMs = transfer(CommProgressDialog::Restore);
    runUntil([&] { return !link.outstanding(); }, 5000);
    // Writing the file safely (a temporary file, fsync, rename) is disk time, not link time.
    std::map<unsigned char, std::string> values;
    int error = 0;
    BackupFile::read(path.toStdString(), &values, &error);
    auto started = Clock::now();
    BackupFile::write(window.workPath("again.dat").toStdString(), values);
    double fileMs = msSince(started);
    std::printf("Backup and restore of a type-2 sensor (simulated, 4800 baud wire time)\n");
    report("backup, 12 fields", backupMs, backupFloor);
    report("  without the file's fsync", backupMs - fileMs, backupFloor);
    report("restore, 12 fields, E, proof", restoreMs, restoreFloor);

    // A long streaming session's log: a million lines.
    auto* logPage = static_cast<CommLogPage*>(frame->page(3));
    const uint8_t request[] = {'D', 'A', '\r'};
    const uint8_t reply[] = {'0', '0', '0', '8', '1', '9', '\r'};
    for (int i = 0; i < 1000000; ++i) {
        if (i % 2) comm.getLog()->appendFrame(false, reply, sizeof reply);
        else comm.getLog()->appendFrame(true, request, sizeof request);
    }
    frame->selectPage(3);
    QCoreApplication::processEvents();
    long before = statusKb("VmRSS:");
    started = Clock::now();
    logPage->getCurrentValues();
    QCoreApplication::processEvents();
    double refillMs = msSince(started);
    std::printf("\nCommunication log page\n");
    size_t logBytes = comm.getLog()->snapshot().lines.memoryBytes();
    std::printf("the log's lines in memory   %9.1f MB, %.1f bytes a line\n", logBytes / 1048576.0,
                static_cast<double>(logBytes) / comm.getLog()->size());
    std::printf("refill of %d lines         %9.1f ms   (goal: under 200 ms)\n", logPage->model()->rowCount(), refillMs);
    std::printf("program memory              %9.1f MB resident, %.1f MB at most   (goal: under 300 MB; the refill added %.1f MB)\n",
                statusKb("VmRSS:") / 1024.0, statusKb("VmHWM:") / 1024.0, (statusKb("VmRSS:") - before) / 1024.0);
    std::printf("times shown                 %s\n",
                logPage->list()->isColumnHidden(CommLogModel::TimeColumn) ? "no" : "yes");
    // Narrowing and searching a million lines: each is one pass over them.
    auto timed = [&](const char* what, const std::function<void()>& action) {
        auto began = Clock::now();
        action();
        QCoreApplication::processEvents();
        std::printf("%-27s %9.1f ms   (%d lines shown)\n", what, msSince(began), logPage->model()->rowCount());
    };
    timed("filter: field D", [&] { logPage->fieldBox()->setCurrentIndex(logPage->fieldBox()->findText("D")); });
    timed("filter: errors only too", [&] { logPage->faultsOnlyBox()->setChecked(true); });
    timed("filter: none again", [&] {
        logPage->faultsOnlyBox()->setChecked(false);
        logPage->fieldBox()->setCurrentIndex(0);
    });
    logPage->findBox()->setText(QStringLiteral("no line holds this"));
    timed("find through every line", [&] { logPage->findNext(); });
    logPage->list()->selectAll();
    timed("copy of every line", [&] { logPage->copySelected(); });
    std::printf("program memory              %9.1f MB resident, %.1f MB at most\n", statusKb("VmRSS:") / 1024.0,
                statusKb("VmHWM:") / 1024.0);
    return 0;
}
