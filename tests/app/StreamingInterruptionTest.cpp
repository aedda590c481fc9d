#include <gtest/gtest.h>

#include "DialogWatch.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <memory>

#include "PageWindow.h"
#include "gui/window/CommandIds.h"
#include "gui/window/ExitRequests.h"
#include "gui/support/LanguageManager.h"
#include "core/files/BackupFile.h"
#include "gui/dialogs/CommProgressDialog.h"
#include "gui/pages/MagnetPositionPage.h"
#include "gui/dialogs/ManualCommDialog.h"

namespace veltrano {

namespace {

constexpr int kMagnetPage = 1;
// The word of the type-2 sensor on COM1 before the page streams, and with the flag.
const std::string kWord = "1A0019";
const std::string kFlagged = "1E0019";
// The fields a type-2 sensor's backup holds.
const char kBackupFields[] = {'D', 'A', 'L', 'U', 'S', 'P', 'Z', 'N', 'M', 'J', 'K', 'O'};

// Whatever takes the link or the window away from the streaming magnet page.
enum class Interruption {
    PageChange,
    Refresh,
    Close,
    ManualDialog,
    Backup,
    Restore,
    CommandE,
    CommandQ,
    Establish,
    PortChange,
    Language,
    Unplug,
    Signal,
};

const char* name(Interruption interruption) {
    const char* names[] = {"PageChange", "Refresh",   "Close",      "ManualDialog", "Backup", "Restore", "CommandE",
                           "CommandQ",   "Establish", "PortChange", "Language",     "Unplug", "Signal"};
    return names[static_cast<int>(interruption)];
}

void PrintTo(Interruption interruption, std::ostream* out) { *out << name(interruption); }

bool closesTheWindow(Interruption interruption) {
    return interruption == Interruption::Close || interruption == Interruption::Signal;
}

// What the sensor holds at one moment.
struct SensorState {
    std::string storedD;
    SimulatedSensor::Mode mode;
};

}  // namespace

// Modes in test failures by name.
inline void PrintTo(SimulatedSensor::Mode mode, std::ostream* out) {
    const char* names[] = {"Off", "Starting", "SetUp", "Streaming", "Running"};
    *out << names[static_cast<int>(mode)];
}

namespace {

class StreamingInterruption : public PageWindow, public ::testing::WithParamInterface<Interruption> {
protected:
    void TearDown() override {
        if (LanguageManager::instance().getCurrentLanguage() != 1) LanguageManager::instance().loadLanguage(1);
    }
    MagnetPositionPage* magnetPage() { return static_cast<MagnetPositionPage*>(frame->page(kMagnetPage)); }
    SensorState now() { return {sensor->storedField('D'), sensor->mode()}; }
    QString file(const char* name) { return folder.filePath(QString::fromLatin1(name)); }

    // The type-2 sensor of COM1 with a word of its own, streaming.
    void startStreaming() {
        messagesStayOpen = true;
        start(1);
        sensor->setStoredField('D', kWord);
        ASSERT_TRUE(runSequence([&] { frame->onCommand(ID_ESTABLISH_COMM); }));
        // Only the magnet page's own put-back counts: a left-over flag offered by the information
        // page (in the language in use) is declined.
        installation->prompter.decide = [](const QString& text, Prompter::Answer fallback) {
            if (text.startsWith(LanguageManager::instance().string(444).section(QLatin1Char('%'), 0, 0)))
                return Prompter::No;
            if (text.startsWith("Serial communications port")) return Prompter::Retry;
            return fallback;
        };
        frame->selectPage(kMagnetPage);
        ASSERT_TRUE(AppInstallation::waitFor([&] { return magnetPage()->streaming() && !frame->busy(); }, 10000));
        ASSERT_EQ(sensor->storedField('D'), kFlagged);
        ASSERT_TRUE(AppInstallation::waitFor([&] { return sensor->mode() == SimulatedSensor::Mode::Streaming; }));
    }

    // A file with the sensor's own values, for a restore that must change nothing.
    void writeOwnValues() {
        std::map<unsigned char, std::string> values;
        for (char id : kBackupFields) values[static_cast<unsigned char>(id)] = sensor->storedField(id);
        values['D'] = kWord;
        std::ofstream(file("own.dat").toStdString(), std::ios::binary) << BackupFile::format(values);
    }

    void interrupt(Interruption interruption) {
        switch (interruption) {
        case Interruption::PageChange: frame->selectPage(kInfoPage); break;
        case Interruption::Refresh: frame->onCommand(ID_REFRESH); break;
        case Interruption::Close: frame->close(); break;
        case Interruption::ManualDialog: frame->onCommand(ID_MANUAL_COMM); break;
        case Interruption::Backup:
            installation->prompter.files = {file("backup.dat")};
            frame->onCommand(ID_BACKUP_PARAMS);
            break;
        case Interruption::Restore:
            installation->prompter.files = {file("own.dat")};
            frame->onCommand(ID_RESTORE_PARAMS);
            break;
        case Interruption::CommandE: frame->onCommand(ID_SENSOR_CMD_E); break;
        case Interruption::CommandQ: frame->onCommand(ID_SENSOR_CMD_Q); break;
        case Interruption::Establish: frame->onCommand(ID_ESTABLISH_COMM); break;
        case Interruption::PortChange:
            installation->prompter.ports = {2};
            frame->onCommand(ID_SELECT_PORT);
            break;
        case Interruption::Language: frame->onCommand(ID_LANGUAGE_2); break;
        case Interruption::Unplug:
            // The cable comes out; it is back once the program has noticed, and the program
            // reconnects by itself.
            sensor->setFault(SimFault::Vanish);
            ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->reconnectTimerOn(); }, 10000));
            sensor->setFault(SimFault::None);
            ASSERT_TRUE(AppInstallation::waitFor(
                [&] { return !frame->reconnectTimerOn() && frame->currentPage() == kInfoPage; }, 10000));
            break;
        case Interruption::Signal:
#ifdef _WIN32
            app->exitRequests()->onSessionEnding();  // no console signal reaches a window program there
#else
            std::raise(SIGTERM);
#endif
            break;
        }
    }

    // The information page has read the sensor and nothing runs or waits.
    bool atRestOnTheInformationPage() {
        return AppInstallation::waitFor(
            [&] {
                return frame->currentPage() == kInfoPage && frame->commState() == 3 && frame->idle() && !frame->busy() &&
                       !frame->reconnectTimerOn() && !infoPage()->sequenceRunning() && !QApplication::activeModalWidget();
            },
            20000);
    }

    // The interruption is over: the window closed, the information page shows, or the magnet page
    // streams again (with a sample after the interruption) and is then left.
    void settle(Interruption interruption) {
        if (closesTheWindow(interruption)) {
            ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->closed(); }, 20000));
            return;
        }
        ASSERT_TRUE(AppInstallation::waitFor(
            [&] {
                if (!frame->tasksDone() || frame->busy() || QApplication::activeModalWidget()) return false;
                if (frame->currentPage() == kMagnetPage) return magnetPage()->streaming();
                return frame->currentPage() == kInfoPage;
            },
            20000));
        if (frame->currentPage() != kMagnetPage) {
            ASSERT_TRUE(atRestOnTheInformationPage());
            return;
        }
        long samples = magnetPage()->samplesShown();
        ASSERT_TRUE(AppInstallation::waitFor([&] { return magnetPage()->samplesShown() > samples; }, 10000));
        frame->selectPage(kInfoPage);
        ASSERT_TRUE(atRestOnTheInformationPage());
    }

    // The event loop runs: a queued call and a timer fire; and a window still open takes work
    // and finishes it (a refresh reads the sensor again).
    bool windowAnswers() {
        auto queued = std::make_shared<bool>(false);
        auto timed = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(qApp, [queued] { *queued = true; }, Qt::QueuedConnection);
        QTimer::singleShot(0, qApp, [timed] { *timed = true; });
        if (!AppInstallation::waitFor(
                [&] { return *queued && *timed && frame->tasksDone() && !QApplication::activeModalWidget(); }))
            return false;
        if (frame->closed()) return true;
        app->sensorComm().getLog()->clear();
        frame->onCommand(ID_REFRESH);
        return atRestOnTheInformationPage() && !transmitted().empty();
    }

    // The sensor holds its word again, stored without the flag, and is in set-up mode (switched
    // off once the window has closed).
    void expectPutBack(const SensorState& state, SimulatedSensor::Mode mode, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(state.storedD, kWord);
        EXPECT_EQ(state.mode, mode);
    }

    QTemporaryDir folder;
};

QStringList pendingPutBacks() {
    return QSettings(QStringLiteral("Karsholt Systems"), QStringLiteral("Veltrano"))
        .value(QStringLiteral("Setup/PendingPutBacks"))
        .toStringList();
}

}  // namespace

// Each interruption of the stream has one postcondition: the page has put its sensor back (the
// word stored without the flag, set-up mode) before anything else used the link or the window
// closed, the program keeps no word to put back, and the window answers.
TEST_P(StreamingInterruption, PutsTheWordBackStoredInSetUpModeAndTheWindowAnswers) {
    Interruption interruption = GetParam();
    ASSERT_NO_FATAL_FAILURE(startStreaming());
    if (interruption == Interruption::Restore) writeOwnValues();
    // A dialog that takes the link finds the sensor put back already (a restore would write the
    // word itself afterwards).
    std::optional<SensorState> inDialog;
    test::OnShow<ManualCommDialog> manual([&](ManualCommDialog* dialog) {
        inDialog = now();
        QMetaObject::invokeMethod(dialog, [dialog] { dialog->accept(); }, Qt::QueuedConnection);
    });
    test::OnShow<CommProgressDialog> transfer([&](CommProgressDialog*) { inDialog = now(); });

    ASSERT_NO_FATAL_FAILURE(interrupt(interruption));
    ASSERT_NO_FATAL_FAILURE(settle(interruption));

    bool closed = closesTheWindow(interruption);
    expectPutBack(now(), closed ? SimulatedSensor::Mode::Off : SimulatedSensor::Mode::SetUp, "at rest");
    bool takesADialog = interruption == Interruption::ManualDialog || interruption == Interruption::Backup ||
                        interruption == Interruption::Restore;
    EXPECT_EQ(inDialog.has_value(), takesADialog);
    if (inDialog) expectPutBack(*inDialog, SimulatedSensor::Mode::SetUp, "as the dialog showed");
    EXPECT_TRUE(pendingPutBacks().isEmpty());
    EXPECT_TRUE(windowAnswers());
    if (interruption == Interruption::PortChange) {
        EXPECT_EQ(app->sensorComm().getPortNumber(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryInterruption, StreamingInterruption,
                         ::testing::Values(Interruption::PageChange, Interruption::Refresh, Interruption::Close,
                                           Interruption::ManualDialog, Interruption::Backup, Interruption::Restore,
                                           Interruption::CommandE, Interruption::CommandQ, Interruption::Establish,
                                           Interruption::PortChange, Interruption::Language, Interruption::Unplug,
                                           Interruption::Signal),
                         [](const ::testing::TestParamInfo<Interruption>& info) { return name(info.param); });

}  // namespace veltrano
