#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>

#include "AppTestSupport.h"
#include "DialogWatch.h"
#include "gui/window/CommandIds.h"
#include "gui/window/StatusBarLed.h"
#include "core/files/BackupFile.h"
#include "core/ports/SystemPortOpener.h"
#include "gui/pages/FactoryParamsPage.h"
#include "gui/pages/MagnetPositionPage.h"
#include "gui/dialogs/ManualCommDialog.h"
#include "gui/pages/OutputSetupPage.h"
#include "support/TracingPortOpener.h"
#include "support/WireRecorder.h"
#include "support/WireTrace.h"

// Each sequence of the window program against the simulated sensor, its frames as the
// communication log records them and the RTS switches, line speeds, wake-ups and raw bytes as the
// port sees them, kept in a golden file: a rework of the sequences must leave them as they are.
namespace veltrano {

namespace {

using test::AppInstallation;
using test::WireRecorder;

constexpr int kInfoPage = 0;
constexpr int kMagnetPage = 1;
constexpr int kOutputPage = 2;
constexpr int kFactoryPage = 4;
constexpr int kStrokeRow = 2;

// The program on its own pages, its ports opened through a recorder.
class TracedWindow : public ::testing::Test {
protected:
    // COM1 holds a type-2 sensor, COM2 a type-1, COM3 a type-0. The start (open, connect, the
    // information page's read) is traced as `startTrace` when given.
    void start(int port, const std::string& startTrace = {}) {
        app.reset();
        installation.reset();
        recorder = std::make_unique<WireRecorder>();
        installation = std::make_unique<AppInstallation>();
        PortMap map;
        map.loadFromSettings();
        auto system = std::make_unique<SystemPortOpener>(map);
        opener = system.get();
        app = std::make_unique<VeltranoApp>(QStringLiteral("/CP:%1").arg(port), installation->prompter,
                                            std::make_unique<test::TracingPortOpener>(std::move(system), *recorder));
        recorder->attachLog(app->sensorComm().getLog());
        recorder->begin();
        ASSERT_TRUE(app->initInstance());
        frame = app->mainFrame();
        ASSERT_TRUE(settled("Done"));
        sensor = opener->simulatedSensor(port);
        if (!startTrace.empty()) {
            EXPECT_TRUE(test::WireTrace::matchesGolden(startTrace, {"window: start on COM" + std::to_string(port)},
                                                       recorder->take()));
        }
    }
    // The program at rest: the status says `finalStatus` (any when empty), no request or task runs
    // and no dialog is open.
    bool settled(const QString& finalStatus) {
        return AppInstallation::waitFor(
            [&] {
                return (finalStatus.isEmpty() || frame->statusBar()->message() == finalStatus) && !frame->busy() &&
                       frame->idle() && !QApplication::activeModalWidget();
            },
            10000);
    }
    std::string restingState() {
        QWidget* modal = QApplication::activeModalWidget();
        return "status \"" + frame->statusBar()->message().toStdString() + "\", busy " + std::to_string(frame->busy()) +
               ", idle " + std::to_string(frame->idle()) + ", dialog " +
               (modal ? modal->metaObject()->className() : "none") +
               ", shown: " + installation->prompter.shown.join(" | ").toStdString();
    }
    // Runs `action`, waits until `done` (by default: the program at rest with "Done"), and compares
    // what went over the wire meanwhile with the golden trace `name`.
    void traced(const std::string& name, const std::string& what, const std::function<void()>& action,
                const std::function<bool()>& done = {}) {
        recorder->begin();
        frame->statusBar()->setMessage(QString());
        action();
        ASSERT_TRUE(done ? done() : settled("Done")) << name << ": the sequence did not end; " << restingState();
        EXPECT_TRUE(test::WireTrace::matchesGolden(name, {"window: " + what}, recorder->take()));
    }
    // Selects page `page` untraced.
    void show(int page) {
        frame->statusBar()->setMessage(QString());
        frame->selectPage(page);
        ASSERT_TRUE(settled("Done"));
    }
    // A resolution every type takes (0.010 mm or coarser) other than the one read: the offset is
    // re-expressed in it, so Apply writes more than the word.
    bool chooseOtherResolution() {
        QComboBox* resolution = outputPage()->resolutionChoice();
        for (int i = 0; i < resolution->count(); ++i) {
            if (i != resolution->currentIndex() && resolution->itemData(i).toInt() >= 10) {
                resolution->setCurrentIndex(i);
                return true;
            }
        }
        return false;
    }
    OutputSetupPage* outputPage() { return static_cast<OutputSetupPage*>(frame->page(kOutputPage)); }
    FactoryParamsPage* factoryPage() { return static_cast<FactoryParamsPage*>(frame->page(kFactoryPage)); }
    MagnetPositionPage* magnetPage() { return static_cast<MagnetPositionPage*>(frame->page(kMagnetPage)); }

    std::unique_ptr<WireRecorder> recorder;  // outlives the program, whose ports report to it
    std::unique_ptr<AppInstallation> installation;
    std::unique_ptr<VeltranoApp> app;
    SystemPortOpener* opener = nullptr;
    MainFrame* frame = nullptr;
    SimulatedSensor* sensor = nullptr;
};

// A type-2 sensor's fields, each different from the factory's.
BackupFile::Values changedType2Values() {
    return {{'D', "020819"}, {'A', "00000005"}, {'L', "P21000"}, {'U', "00002900"}, {'S', "000102"}, {'P', "00123456"},
            {'Z', "0FAA40"}, {'N', "FFFE70"},   {'M', "0FAA11"}, {'J', "000002"},   {'K', "000003"}, {'O', "0004B0"}};
}

}  // namespace

// The pages every type has, read and applied in turn on each type.
TEST_F(TracedWindow, EachTypesPagesSendTheFramesOfTheirGoldenTraces) {
    for (int port : {1, 2, 3}) {
        std::string type = "type" + std::to_string(3 - port);
        auto name = [&](const char* sequence) { return std::string("window-") + sequence + "-" + type; };
        start(port, name("start"));
        traced(name("establish"), "Establish Communications", [&] { frame->onCommand(ID_ESTABLISH_COMM); });
        traced(name("refresh-info"), "Refresh on the information page", [&] { frame->onCommand(ID_REFRESH); });
        traced(name("output-read"), "the output page shown", [&] { frame->selectPage(kOutputPage); });
        ASSERT_TRUE(chooseOtherResolution());
        traced(name("output-apply"), "Apply on the output page, another resolution chosen",
               [&] { outputPage()->apply(); });
        traced(name("info-read"), "the information page shown again", [&] { frame->selectPage(kInfoPage); });
        traced(name("factory-read"), "the factory page shown", [&] { frame->selectPage(kFactoryPage); });
        factoryPage()->applyButton()->setEnabled(true);
        traced(name("factory-apply"), "Apply on the factory page, nothing edited", [&] { factoryPage()->apply(); });
    }
}

TEST_F(TracedWindow, AnEditedFactoryRowAndARefreshOfTheOutputPage) {
    start(1);
    show(kFactoryPage);
    factoryPage()->clickCell(kStrokeRow, 1);
    ASSERT_NE(factoryPage()->editor(), nullptr);
    factoryPage()->editor()->setText(QStringLiteral("750"));
    factoryPage()->clickCell(-1, -1);  // a click beside the rows ends the edit
    traced("window-factory-apply-edited", "Apply on the factory page, the stroke edited to 750",
           [&] { factoryPage()->apply(); });
    show(kOutputPage);
    traced("window-refresh-output", "Refresh on the output page", [&] { frame->onCommand(ID_REFRESH); });
}

TEST_F(TracedWindow, BackupAndRestore) {
    QTemporaryDir folder;
    start(1);
    installation->prompter.files = {folder.filePath(QStringLiteral("backup.dat"))};
    traced(
        "window-backup", "Backup Parameters", [&] { frame->onCommand(ID_BACKUP_PARAMS); },
        [&] { return settled(QString()); });
    QString changed = folder.filePath(QStringLiteral("changed.dat"));
    ASSERT_EQ(BackupFile::write(changed.toStdString(), changedType2Values()), 0);
    installation->prompter.files = {changed};
    traced("window-restore", "Restore Parameters from a file whose every field differs",
           [&] { frame->onCommand(ID_RESTORE_PARAMS); });
    EXPECT_EQ(sensor->storedField('Z'), "0FAA40");
}

TEST_F(TracedWindow, TheMagnetPositionPageStartsAndLeavesTheStream) {
    start(1);
    traced(
        "window-magnet-start", "the magnet position page shown, until its first position",
        [&] { frame->selectPage(kMagnetPage); },
        [&] {
            return AppInstallation::waitFor(
                [&] { return magnetPage()->streaming() && magnetPage()->samplesShown() > 0 && !frame->busy(); }, 10000);
        });
    traced("window-magnet-leave", "the information page shown while the magnet page streams",
           [&] { frame->selectPage(kInfoPage); });
    EXPECT_EQ(sensor->storedField('D'), "000819");
}

TEST_F(TracedWindow, SensorCommandsManualCommunicationsAndAPortChange) {
    start(1);
    traced("window-command-e", "Sensor Command E", [&] { frame->onCommand(ID_SENSOR_CMD_E); });
    traced("window-command-q", "Sensor Command Q", [&] { frame->onCommand(ID_SENSOR_CMD_Q); });
    test::whenDialogShows<ManualCommDialog>([&](ManualCommDialog* manual) {
        manual->sendBox()->setText(QStringLiteral("56,41,0D"));
        manual->execute();
        ASSERT_TRUE(AppInstallation::waitFor([&] { return !manual->receiveBox()->text().isEmpty(); }));
        manual->accept();
    });
    traced(
        "window-manual", "Manual Communications, one exchange of 56,41,0D", [&] { frame->onCommand(ID_MANUAL_COMM); },
        [&] { return settled(QString()); });
    installation->prompter.ports = {2};
    traced("window-port-change", "Select Port, from COM1 to COM2", [&] { frame->onCommand(ID_SELECT_PORT); });
}

}  // namespace veltrano
