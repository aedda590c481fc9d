#include <gtest/gtest.h>

#include <QPushButton>

#include "DialogWatch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>

#include "PageWindow.h"
#include "gui/window/CommandIds.h"
#include "gui/window/ExitRequests.h"
#include "core/files/BackupFile.h"
#include "gui/dialogs/CommProgressDialog.h"
#include "gui/dialogs/CompareDialog.h"
#include "gui/pages/FactoryParamsPage.h"
#include "gui/pages/MagnetPositionPage.h"

namespace veltrano {

namespace {

constexpr int kMagnetPage = 1;
constexpr int kFactoryPage = 4;

// What runs when the program is asked to end.
enum class Work { Apply, FactoryApply, Backup, Restore, MagnetStart, Streaming, CompareWrite };
// How it is asked: the window's close box, the Exit command, a signal, the desktop session's
// end, and a quit of the application that bypassed the window.
enum class Origin { TitleBar, ExitCommand, Sigterm, Sigint, Sighup, Logout, Quit };

// The signal an origin raises, 0 for the others. The window program has no console on Windows,
// so no signal reaches it there: those origins are POSIX only.
int signalOf(Origin origin) {
#ifdef _WIN32
    (void)origin;
    return 0;
#else
    switch (origin) {
    case Origin::Sigterm: return SIGTERM;
    case Origin::Sigint: return SIGINT;
    case Origin::Sighup: return SIGHUP;
    default: return 0;
    }
#endif
}

const char* name(Work work) {
    const char* names[] = {"Apply", "FactoryApply", "Backup", "Restore", "MagnetStart", "Streaming", "CompareWrite"};
    return names[static_cast<int>(work)];
}
const char* name(Origin origin) {
    const char* names[] = {"TitleBar", "ExitCommand", "Sigterm", "Sigint", "Sighup", "Logout", "Quit"};
    return names[static_cast<int>(origin)];
}

const std::map<char, std::string> kRestoreFile = {{'D', "020819"}, {'A', "00000005"}, {'L', "P21000"},
                                                  {'U', "283000"}, {'S', "046C00"},   {'P', "0000B410"},
                                                  {'Z', "06A932"}, {'N', "0007D0"},   {'M', "06A90C"},
                                                  {'J', "000001"}, {'K', "000001"},   {'O', "0003E8"}};

class ClosingWindow : public PageWindow {
protected:
    MagnetPositionPage* magnetPage() { return static_cast<MagnetPositionPage*>(frame->page(kMagnetPage)); }
    FactoryParamsPage* factoryPage() { return static_cast<FactoryParamsPage*>(frame->page(kFactoryPage)); }
    QString file(const char* name) { return folder.filePath(QString::fromLatin1(name)); }

    void ask(Origin origin) {
        switch (origin) {
        case Origin::TitleBar: frame->close(); break;
        case Origin::ExitCommand: frame->onCommand(ID_EXIT); break;
        case Origin::Sigterm:
        case Origin::Sigint:
        case Origin::Sighup: std::raise(signalOf(origin)); break;
        case Origin::Logout: app->exitRequests()->onSessionEnding(); break;
        case Origin::Quit: app->exitRequests()->onQuitting(); break;
        }
    }

    // A change on the output page (the output code: D 020819) or the factory page (P 0000B411),
    // applied: when this returns, its first write is out.
    void startApply(Work work) {
        prepareApply(work);
        if (work == Work::Apply) outputPage()->apply();
        else factoryPage()->apply();
    }
    // Shows the page and makes a change, up to the Apply click.
    void prepareApply(Work work) {
        if (work == Work::Apply) {
            ASSERT_TRUE(runSequence([&] { frame->selectPage(kOutputPage); }));
            selectComboItemByData(outputPage()->outputCodeChoice(), 1);
            return;
        }
        ASSERT_TRUE(runSequence([&] { frame->selectPage(kFactoryPage); }));
        factoryPage()->clickCell(5, 1);
        factoryPage()->editor()->setText("0000B411");
        factoryPage()->clickCell(-1, -1);
    }

    // Starts `work` and asks the program to end while it runs.
    void runAndAsk(Work work, Origin origin) {
        switch (work) {
        case Work::Apply:
        case Work::FactoryApply:
            startApply(work);
            ask(origin);
            break;
        case Work::Backup:
        case Work::Restore: {
            bool backup = work == Work::Backup;
            if (!backup) {
                std::map<unsigned char, std::string> values;
                for (const auto& [id, value] : kRestoreFile) values[static_cast<unsigned char>(id)] = value;
                std::ofstream(file("r.dat").toStdString(), std::ios::binary) << BackupFile::format(values);
            }
            installation->prompter.files = {file(backup ? "b.dat" : "r.dat")};
            test::OnShow<CommProgressDialog> halfway([&](CommProgressDialog* transfer) {
                QObject::connect(transfer->progressBar(), &QProgressBar::valueChanged, [&, asked = false](int done) mutable {
                    if (done < 4 || asked) return;
                    asked = true;
                    ask(origin);
                });
            });
            frame->onCommand(backup ? ID_BACKUP_PARAMS : ID_RESTORE_PARAMS);
            ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->closed(); }, 20000));
            break;
        }
        case Work::CompareWrite: {
            // The differing fields of a file are being written from the compare dialog.
            std::map<unsigned char, std::string> values;
            for (const auto& [id, value] : kRestoreFile) values[static_cast<unsigned char>(id)] = value;
            std::ofstream(file("c.dat").toStdString(), std::ios::binary) << BackupFile::format(values);
            installation->prompter.files = {file("c.dat")};
            test::whenDialogShows<CompareDialog>([&](CompareDialog* compare) {
                ASSERT_TRUE(AppInstallation::waitFor([&] { return compare->idle(); }));
                compare->writeDifferingFields();  // its question is answered Yes, then the writes start
                ASSERT_TRUE(AppInstallation::waitFor([&] { return !compare->asking(); }));
                ask(origin);
            });
            frame->onCommand(ID_COMPARE_FILE);
            ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->closed(); }, 20000));
            break;
        }
        case Work::MagnetStart:
            frame->selectPage(kMagnetPage);
            ASSERT_TRUE(AppInstallation::waitFor([&] { return magnetPage()->storingFlag(); }));
            ask(origin);
            break;
        case Work::Streaming:
            frame->selectPage(kMagnetPage);
            ASSERT_TRUE(AppInstallation::waitFor([&] { return magnetPage()->streaming() && !frame->busy(); }, 10000));
            ask(origin);
            break;
        }
    }

    // What the sensor must hold once the program has ended.
    void expectStored(Work work, const std::map<char, std::string>& before) {
        std::map<char, std::string> expected = before;
        switch (work) {
        case Work::Apply: expected['D'] = "020819"; break;
        case Work::FactoryApply: expected['P'] = "0000B411"; break;
        case Work::Restore:
        case Work::CompareWrite:
            for (const auto& [id, value] : kRestoreFile) expected[id] = value;
            break;
        case Work::Backup: {  // the whole file, with what the sensor holds
            std::map<unsigned char, std::string> saved;
            int error = 0;
            ASSERT_EQ(BackupFile::read(file("b.dat").toStdString(), &saved, &error), BackupFile::ReadResult::Ok);
            EXPECT_EQ(saved.size(), kRestoreFile.size());
            for (const auto& [id, value] : saved) EXPECT_EQ(value, before.at(static_cast<char>(id))) << id;
            break;
        }
        case Work::MagnetStart:
        case Work::Streaming: break;  // the configuration word as it was: no continuous-output flag
        }
        EXPECT_EQ(sensor->storedFields(), expected);
        EXPECT_EQ(sensor->mode(), SimulatedSensor::Mode::Off);  // switched off last
    }

    QTemporaryDir folder;
};

}  // namespace

// Every way of asking the program to end lets the work under way finish and the page on show
// leave, and only then ends: the sensor holds what the work stored, without the flag.
TEST_F(ClosingWindow, EveryWayOfEndingLetsTheWorkFinishAndLeavesTheSensorInOrder) {
    struct Case {
        Work work;
        Origin origin;
    };
    std::vector<Case> cases;
    for (Work work : {Work::Apply, Work::FactoryApply, Work::Backup, Work::Restore, Work::MagnetStart, Work::Streaming})
        for (Origin origin : {Origin::TitleBar, Origin::ExitCommand, Origin::Sigterm, Origin::Logout, Origin::Quit})
            // A quit that bypassed the window comes only after the event loop, never from inside a dialog.
            if (!(origin == Origin::Quit && (work == Work::Backup || work == Work::Restore))) cases.push_back({work, origin});
    // The compare dialog is modal: only a signal or the session's end reach the program meanwhile.
    cases.push_back({Work::CompareWrite, Origin::Sigterm});
    cases.push_back({Work::CompareWrite, Origin::Logout});
    cases.push_back({Work::Streaming, Origin::Sigint});
    cases.push_back({Work::Streaming, Origin::Sighup});
#ifdef _WIN32
    std::erase_if(cases, [](const Case& c) { return signalOf(c.origin) != 0; });
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.work)) + " / " + name(c.origin));
        start(1);
        auto before = sensor->storedFields();
        runAndAsk(c.work, c.origin);
        bool closed = AppInstallation::waitFor([&] { return frame->closed(); }, 20000);
        EXPECT_TRUE(closed);
        if (!closed) continue;
        expectStored(c.work, before);
        int signal = signalOf(c.origin);
        EXPECT_EQ(app->exitRequests()->exitStatus(0), signal ? 128 + signal : 0);
    }
}

// A second close while the work still runs asks; waiting lets it finish, not waiting ends it
// unstored, and either way the program then ends. The question stays open as a message box
// does, while the work goes on: a "no" given once the work has finished meanwhile stops nothing.
TEST_F(ClosingWindow, ASecondCloseAsksWhetherToWait) {
    struct Case {
        const char* name;
        Prompter::Answer answer;
        int openMs;            // how long the question stays open
        bool afterTheWork;     // answered only once the Apply has stored
        const char* storedD;
    } cases[] = {
        {"wait", Prompter::Yes, 300, false, "020819"},
        {"do not wait", Prompter::No, 0, false, "000819"},
        {"do not wait, after the work ended", Prompter::No, 0, true, "020819"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(1);
        installation->prompter.answers = {c.answer};
        installation->prompter.answerAfterMs = [&] { return c.openMs; };
        if (c.afterTheWork)
            installation->prompter.onMessage = [&](const QString&) {
                EXPECT_TRUE(AppInstallation::waitFor([&] { return !outputPage()->writesUnstored(); }));
            };
        startApply(Work::Apply);
        frame->close();
        frame->close();
        ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->closed(); }, 20000));
        EXPECT_EQ(installation->prompter.shown.filter("The work under way has not finished yet.").size(), 1);
        EXPECT_EQ(sensor->storedField('D'), c.storedD);
    }
}

#ifndef _WIN32
// A second signal ends at once and names what it leaves undone.
TEST_F(ClosingWindow, ASecondSignalEndsAtOnceAndSaysWhatIsLeftUndone) {
    start(1);
    int endedWith = 0;
    app->exitRequests()->setEnder([&](int status) { endedWith = status; });
    frame->selectPage(kMagnetPage);
    ASSERT_TRUE(AppInstallation::waitFor([&] { return magnetPage()->streaming() && !frame->busy(); }, 10000));
    std::raise(SIGTERM);
    std::raise(SIGTERM);
    ASSERT_TRUE(AppInstallation::waitFor([&] { return endedWith != 0; }));
    EXPECT_EQ(endedWith, 128 + SIGTERM);
    std::string said = app->sensorComm().getLog()->lines().back();
    EXPECT_EQ(said.rfind("Ended by signal 15 before the work under way had finished.", 0), 0u) << said;
    EXPECT_NE(said.find("continuous output flag"), std::string::npos) << said;
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->closed(); }, 20000));  // the test's ender did not end it
}
#endif

// An Apply that the cable cuts short, during its writes or as its store command goes, says
// that its change was not stored and which fields reached the sensor; the sensor holds its
// old values.
TEST_F(ClosingWindow, AnApplyCutShortByAnUnplugSaysTheChangeWasNotStored) {
    messagesStayOpen = true;
    struct Case {
        Work work;
        SimFault fault;
        const char* told;
        const char* written;  // the fields named as written, or "" when that depends on timing
    } cases[] = {
        {Work::Apply, SimFault::Vanish, "The changes were not stored: field ", ""},
        {Work::FactoryApply, SimFault::Vanish, "The changes were not stored: field ", ""},
        {Work::Apply, SimFault::UnplugOnStore, "The changes may not be stored", "Written but not stored: D, A, S, N, K."},
        {Work::FactoryApply, SimFault::UnplugOnStore, "The changes may not be stored",
         "Written but not stored: F, L, U, S, Z, P, D, N, M, J, O."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.work)) + (c.fault == SimFault::Vanish ? " / during the writes" : " / on the store"));
        start(1);
        auto before = sensor->storedFields();
        installation->prompter.answers = std::deque<Prompter::Answer>(20, Prompter::Retry);
        if (c.fault == SimFault::UnplugOnStore) sensor->setFault(c.fault);
        startApply(c.work);
        if (c.fault == SimFault::Vanish) sensor->setFault(c.fault);
        auto told = [&] { return installation->prompter.shown.filter(c.told).size() == 1; };
        bool said = AppInstallation::waitFor(told, 10000);
        EXPECT_TRUE(said);
        if (!said) continue;
        QString message = installation->prompter.shown.filter(c.told).first();
        if (*c.written) EXPECT_TRUE(message.contains(c.written)) << message.toStdString();
        else EXPECT_TRUE(message.contains("Written but not stored: ") || message.contains("No field was written"))
            << message.toStdString();
        EXPECT_EQ(sensor->storedFields(), before);
        sensor->setFault(SimFault::None);
        ASSERT_TRUE(waitForStatus("Done"));  // reconnected
    }
}

// The output page's Apply writes D, A, S, N and K, then stores: the cable comes out right after
// the sensor took in frame N of it. The message names exactly the fields that reached the sensor,
// and the sensor keeps its old values.
TEST_F(ClosingWindow, AnApplyCutAtEachFrameNamesWhatReachedTheSensor) {
    messagesStayOpen = true;
    struct Case {
        int frames;
        const char* told;
    } cases[] = {
        {1, "The changes were not stored: field D"},
        {2, "Written but not stored: D."},
        {4, "Written but not stored: D, A, S."},
        {5, "Written but not stored: D, A, S, N."},
        {6, "Written but not stored: D, A, S, N, K."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        start(1);
        auto before = sensor->storedFields();
        installation->prompter.answers = std::deque<Prompter::Answer>(20, Prompter::Retry);
        prepareApply(Work::Apply);
        sensor->setFault(SimFault::UnplugAfterFrames, c.frames);
        outputPage()->apply();
        bool said = AppInstallation::waitFor([&] { return installation->prompter.shown.filter(c.told).size() == 1; }, 10000);
        EXPECT_TRUE(said) << installation->prompter.shown.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(sensor->storedFields(), before);
        sensor->setFault(SimFault::None);
        ASSERT_TRUE(waitForStatus("Done"));  // reconnected
    }
}

// A backup that stops early, by Escape, by its Cancel button or by a read that fails, says that
// no file was written.
TEST_F(ClosingWindow, AStoppedBackupSaysNoFileWasWritten) {
    messagesStayOpen = true;
    enum Stop { Escape, CancelButton, SilentSensor };
    for (Stop how : {Escape, CancelButton, SilentSensor}) {
        SCOPED_TRACE(how == Escape ? "Escape" : how == CancelButton ? "Cancel" : "silent sensor");
        start(1);
        installation->prompter.files = {file("stopped.dat")};
        test::OnShow<CommProgressDialog> stop([&](CommProgressDialog* transfer) {
            QObject::connect(transfer->progressBar(), &QProgressBar::valueChanged, [&, transfer](int done) {
                if (done != 2) return;
                if (how == SilentSensor) {
                    sensor->setFault(SimFault::Silent);
                } else if (how == CancelButton) {
                    ASSERT_TRUE(transfer->cancelButton()->isEnabled());
                    transfer->cancelButton()->click();
                    EXPECT_FALSE(transfer->cancelButton()->isEnabled());
                } else {
                    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(transfer, &key);
                }
            });
        });
        frame->onCommand(ID_BACKUP_PARAMS);
        ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->tasksDone() && !QApplication::activeModalWidget(); }));
        sensor->setFault(SimFault::None);
        EXPECT_FALSE(QFile::exists(file("stopped.dat")));
        EXPECT_TRUE(installation->prompter.shown.last().endsWith(
            "No file was written; an existing file of that name is unchanged."))
            << installation->prompter.shown.last().toStdString();
    }
}

}  // namespace veltrano
