#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "PageWindow.h"
#include "gui/window/CommandIds.h"
#include "gui/window/MainMenu.h"
#include "gui/support/BaseMenu.h"
#include "core/files/BackupFile.h"
#include "gui/dialogs/CommProgressDialog.h"
#include "gui/link/LinkOwnership.h"
#include "gui/pages/MagnetPositionPage.h"
#include "gui/dialogs/ManualCommDialog.h"
#include "gui/dialogs/CalcOffsetDialog.h"

namespace veltrano {

namespace {

constexpr int kMagnetPage = 1;
const QString kRestoreFailed =
    "The sensor could not be returned to set-up mode, so its configuration word may still have the continuous output "
    "flag stored. The program keeps the word to put back: check the sensor's cable. As soon as the program reaches this "
    "sensor again (it reconnects by itself; choose Retry if it asks), the Sensor Information page puts the word back. If "
    "the program is ended before that, this happens the next time it connects to this sensor.";

// Two parts of the program that both want the sensor link, against the simulated sensor.
class SharedLinkWindow : public PageWindow {
protected:
    MagnetPositionPage* magnetPage() { return static_cast<MagnetPositionPage*>(frame->page(kMagnetPage)); }
    bool startStreaming() {
        frame->selectPage(kMagnetPage);
        return AppInstallation::waitFor([&] { return magnetPage()->streaming() && !frame->busy(); }, 10000);
    }
    bool tasksDone() {
        return AppInstallation::waitFor([&] { return frame->tasksDone() && !QApplication::activeModalWidget(); }, 10000);
    }
    // Acts on the dialog of type T once it is open (the task opens it after the page has left).
    template <typename T>
    void whenOpen(std::function<void(T*)> act) {
        auto* poll = new QTimer(frame);
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                poll->deleteLater();
                poll->stop();
                act(dialog);
            }
        });
        poll->start(2);
    }
    int shownCount(const QString& text) { return installation->prompter.shown.count(text); }
    QString file(const char* name) { return folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir folder;
};

}  // namespace

// Manual communications while the magnet page streams: the page puts its sensor back first,
// the exchange reads the version in set-up mode, and the page streams again afterwards.
TEST_F(SharedLinkWindow, ManualCommunicationsWhileStreamingTakeTheLinkInTurn) {
    start(1);
    ASSERT_TRUE(startStreaming());
    QString reply;
    whenOpen<ManualCommDialog>([&](ManualCommDialog* manual) {
        EXPECT_EQ(sensor->mode(), SimulatedSensor::Mode::SetUp);
        EXPECT_EQ(sensor->storedField('D'), "000819");
        manual->sendBox()->setText("56,41,0D");
        manual->execute();
        ASSERT_TRUE(AppInstallation::waitFor([&] { return !manual->receiveBox()->text().isEmpty(); }));
        reply = manual->receiveBox()->text();
        manual->accept();
    });
    frame->onCommand(ID_MANUAL_COMM);
    ASSERT_TRUE(tasksDone());
    EXPECT_EQ(reply, "31,32,31,41,30,37,0D");
    ASSERT_TRUE(AppInstallation::waitFor([&] { return magnetPage()->streaming(); }, 10000));  // the page reads anew
    ASSERT_TRUE(runSequence([&] { frame->selectPage(0); }));
    EXPECT_EQ(sensor->storedField('D'), "000819");
    EXPECT_EQ(sensor->mode(), SimulatedSensor::Mode::SetUp);
    EXPECT_EQ(LinkParty::misdelivered(), 0);
}

// Bytes may be separated by spaces; a long paste is cut at the box's limit, which the dialog
// says, and more bytes than one exchange takes are refused before anything goes out.
TEST_F(SharedLinkWindow, ManualCommunicationsTakeSpacesAndBoundLongInput) {
    start(1);
    QStringList replies;
    bool cutShown = false;
    whenOpen<ManualCommDialog>([&](ManualCommDialog* manual) {
        manual->sendBox()->setText("56 41  0D");
        manual->execute();
        ASSERT_TRUE(AppInstallation::waitFor([&] { return !manual->receiveBox()->text().isEmpty(); }));
        replies << manual->receiveBox()->text();
        EXPECT_FALSE(manual->cutNotice()->isVisibleTo(manual));
        manual->sendBox()->setText(QString("41 ").repeated(2000));
        EXPECT_EQ(manual->sendBox()->text().size(), ManualCommDialog::kMaxCharacters);
        cutShown = manual->cutNotice()->isVisibleTo(manual) && manual->cutNotice()->text().contains("256 characters");
        manual->sendBox()->setText(QString("56,").repeated(ManualCommDialog::kMaxBytes + 1));
        manual->execute();
        replies << manual->receiveBox()->text();
        manual->accept();
    });
    frame->onCommand(ID_MANUAL_COMM);
    ASSERT_TRUE(tasksDone());
    EXPECT_EQ(replies, (QStringList{"31,32,31,41,30,37,0D", ""}));
    EXPECT_TRUE(cutShown);
    QString refused = "One exchange sends at most 64 bytes; this input has 65. Nothing was sent.";
    EXPECT_TRUE(AppInstallation::waitFor([&] { return installation->prompter.shown.contains(refused); }));
}

// A backup and a restore started on the streaming page see the sensor in set-up mode with its
// own word, and no completion of the page counts as one of their steps.
TEST_F(SharedLinkWindow, BackupAndRestoreFromTheStreamingPageMoveTheSensorsOwnValues) {
    start(1);
    auto original = sensor->storedFields();
    ASSERT_TRUE(startStreaming());
    installation->prompter.files = {file("sensor.dat")};
    frame->onCommand(ID_BACKUP_PARAMS);
    ASSERT_TRUE(tasksDone());
    std::map<unsigned char, std::string> saved;
    int error = 0;
    ASSERT_EQ(BackupFile::read(file("sensor.dat").toStdString(), &saved, &error), BackupFile::ReadResult::Ok);
    EXPECT_EQ(saved.size(), 12u);
    EXPECT_EQ(saved['D'], "000819");
    ASSERT_TRUE(AppInstallation::waitFor([&] { return magnetPage()->streaming(); }, 10000));

    installation->prompter.files = {file("sensor.dat")};
    frame->onCommand(ID_RESTORE_PARAMS);
    ASSERT_TRUE(tasksDone());
    ASSERT_TRUE(waitForStatus("Done"));  // re-established: the information page read the sensor
    EXPECT_EQ(frame->currentPage(), 0);
    EXPECT_EQ(sensor->storedFields(), original);
    EXPECT_EQ(sensor->mode(), SimulatedSensor::Mode::SetUp);
    EXPECT_TRUE(installation->prompter.shown.filter("Unable").isEmpty());
}

// The port disappears while the page streams; then another page, a port change or closing.
// Each ends within its bounds: the page tries to put the sensor back, says once that it could
// not, and the action goes ahead.
TEST_F(SharedLinkWindow, AVanishedPortWhileStreamingLetsEveryActionEnd) {
    messagesStayOpen = true;
    enum class Action { OtherPage, PortChange, Exit };
    for (Action action : {Action::OtherPage, Action::PortChange, Action::Exit}) {
        start(1);
        installation->prompter.answers = std::deque<Prompter::Answer>(20, Prompter::Retry);
        ASSERT_TRUE(startStreaming());
        sensor->setFault(SimFault::Vanish);
        ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->reconnectTimerOn(); }));
        switch (action) {
        case Action::OtherPage: frame->selectPage(0); break;
        case Action::PortChange:
            installation->prompter.ports = {2};
            frame->onCommand(ID_SELECT_PORT);
            break;
        case Action::Exit: frame->close(); break;
        }
        ASSERT_TRUE(AppInstallation::waitFor([&] { return shownCount(kRestoreFailed) == 1; }, 10000)) << int(action);
        switch (action) {
        case Action::OtherPage:
            ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->currentPage() == 0 && frame->tasksDone(); }));
            sensor->setFault(SimFault::None);
            // Reconnected and re-established: the information page puts the word back.
            ASSERT_TRUE(waitForStatus("Done. The configuration word 000819 is stored in the sensor again, without the "
                                      "continuous output flag."));
            EXPECT_EQ(sensor->storedField('D'), "000819");
            break;
        case Action::PortChange:
            ASSERT_TRUE(waitForStatus("Done"));
            EXPECT_EQ(app->sensorComm().getPortNumber(), 2);
            break;
        case Action::Exit: ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->closed(); })); break;
        }
        EXPECT_EQ(shownCount(kRestoreFailed), 1) << int(action);
        sensor->setFault(SimFault::None);
    }
}

// A start that fails at the read of 'A' leaves the flag in the sensor; a refresh then reads
// the word with the flag, but leaving still puts back the first word read.
TEST_F(SharedLinkWindow, TheFirstWordReadIsPutBackThroughAFailedStartAndARefresh) {
    start(1);
    sensor->setStoredField('D', "1A0019");
    ASSERT_TRUE(runSequence([&] { frame->onCommand(ID_ESTABLISH_COMM); }));
    frame->selectPage(kMagnetPage);
    ASSERT_TRUE(AppInstallation::waitFor([&] { return magnetPage()->storingFlag(); }));
    sensor->setFault(SimFault::Silent);
    ASSERT_TRUE(waitForStatus("Unable to read sensor field A."));
    EXPECT_EQ(sensor->storedField('D'), "1E0019");
    sensor->setFault(SimFault::None);
    frame->onCommand(ID_REFRESH);
    ASSERT_TRUE(AppInstallation::waitFor([&] { return magnetPage()->streaming() && !frame->busy(); }, 10000));
    ASSERT_TRUE(runSequence([&] { frame->selectPage(0); }));
    EXPECT_EQ(sensor->storedField('D'), "1A0019");
}

// An Apply abandoned at a question keeps nothing of its offset calculation; an offset that
// does not fit 24-bit counts at a new resolution is refused with the row named.
TEST_F(SharedLinkWindow, AnAbandonedApplyLeavesNothingAndTheOffsetIsRangeChecked) {
    messagesStayOpen = true;
    start(1);  // type 2: parity not used so far
    showOutputPage();
    selectComboItemByData(outputPage()->directionChoice(), 1);
    outputPage()->radio(1022)->click();
    onNextDialog([](QWidget* dialog) {
        auto* offset = qobject_cast<CalcOffsetDialog*>(dialog);
        ASSERT_NE(offset, nullptr);
        offset->seDistanceBox()->setText("30");
        offset->deadZoneBox()->setText("63,5");
        offset->accept();
    });
    installation->prompter.answers = {Prompter::No};
    applyAndAnswer();
    EXPECT_EQ(installation->prompter.shown.last(), "The sensor has not used parity so far. Switch parity on?");
    selectComboItemByData(outputPage()->directionChoice(), 0);
    outputPage()->radio(1021)->click();
    selectComboItemByData(outputPage()->outputCodeChoice(), 1);
    ASSERT_TRUE(applyAndWait());
    EXPECT_EQ(sensor->storedField('D'), "020819");
    EXPECT_EQ(sensor->storedField('N'), "FFFC18");  // as read: the abandoned offset is gone

    start(2);  // type 1, 5 um: an offset of 10485.76 mm
    sensor->setStoredField('N', "200000");
    ASSERT_TRUE(runSequence([&] { frame->onCommand(ID_ESTABLISH_COMM); }));
    showOutputPage();
    selectComboItemByData(outputPage()->resolutionChoice(), 1);
    applyAndAnswer();
    EXPECT_EQ(installation->prompter.shown.last(),
              "The zero offset of 10485.760 mm does not fit the sensor's 24-bit count at the chosen resolution, so nothing "
              "was written. Choose a coarser resolution, or correct row \"Zero Offset\" on the factory parameters page.");
    EXPECT_TRUE(transmitted().empty());
    selectComboItemByData(outputPage()->resolutionChoice(), 10);
    ASSERT_TRUE(applyAndWait());
    EXPECT_EQ(sensor->storedField('N'), "100000");
}

// Manual communications closed while their exchange still runs (the sensor answers late): the
// user clicks Apply on the output page before that completion has come. The click must not
// start an Apply on a link the page does not hold: the window stays busy until the late
// completion has been dropped, without reaching the page. The page then reads anew, and the
// Apply made then stores exactly the change chosen.
TEST_F(SharedLinkWindow, AnExchangeStillOutWhenTheDialogClosesReachesNoPage) {
    start(1);
    showOutputPage();
    auto before = sensor->storedFields();
    long droppedBefore = frame->linkOwnership().droppedCompletions();
    long misdeliveredBefore = LinkParty::misdelivered();
    sensor->setFault(SimFault::SlowAnswer, 1);  // the exchange's answer only
    bool closed = false;
    whenOpen<ManualCommDialog>([&](ManualCommDialog* manual) {
        manual->sendBox()->setText("56,41,0D");
        manual->execute();
        manual->accept();  // OK while the exchange runs
        closed = true;
    });
    frame->onCommand(ID_MANUAL_COMM);
    // Once the dialog has gone (and what it posted on its way out has arrived), with its exchange
    // still out, the user changes the output code and clicks Apply.
    ASSERT_TRUE(AppInstallation::waitFor([&] { return closed && !QApplication::activeModalWidget(); }));
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(frame->linkOwnership().outstanding()) << "the exchange completed before the click: nothing was shown";
    QString statusBefore = outputPage()->statusText();
    bool busyAtClick = frame->busy();
    selectComboItemByData(outputPage()->outputCodeChoice(), 1);
    outputPage()->applyButton()->setEnabled(true);
    QTest::mouseClick(outputPage()->applyButton(), Qt::LeftButton);
    // The click is ignored, as every click while the window is busy: no Apply starts and none is
    // refused.
    EXPECT_TRUE(busyAtClick);
    EXPECT_EQ(outputPage()->statusText(), statusBefore);
    ASSERT_TRUE(tasksDone());
    ASSERT_TRUE(waitForStatus("Done"));  // the page has read anew
    EXPECT_EQ(sensor->storedFields(), before);  // the click wrote nothing
    EXPECT_EQ(frame->linkOwnership().droppedCompletions(), droppedBefore + 1);
    EXPECT_EQ(LinkParty::misdelivered(), misdeliveredBefore);
    EXPECT_TRUE(installation->prompter.shown.isEmpty()) << installation->prompter.shown.join(" | ").toStdString();

    selectComboItemByData(outputPage()->outputCodeChoice(), 1);
    ASSERT_TRUE(applyAndWait());
    auto expected = before;
    expected['D'] = "020819";
    EXPECT_EQ(sensor->storedFields(), expected);
    EXPECT_EQ(LinkParty::misdelivered(), misdeliveredBefore);
}

// A port change wakes and recognises the new sensor, and the menu follows its type. A page
// that could not put its old sensor back never writes that word into the new one.
TEST_F(SharedLinkWindow, APortChangeEstablishesTheNewSensorAndKeepsTheOldWordAway) {
    messagesStayOpen = true;
    start(1);
    installation->prompter.ports = {2};
    frame->onCommand(ID_SELECT_PORT);
    ASSERT_TRUE(waitForStatus("Done"));
    EXPECT_EQ(app->sensorComm().getSensorType(), 1);
    EXPECT_EQ(infoPage()->statusText(), "Done");
    MainMenu* menu = frame->menu();
    for (BaseMenu* popup : menu->popups()) menu->updateStates(popup);
    EXPECT_FALSE(menu->action(ID_SENSOR_CMD_E)->isEnabled());

    start(1);
    SimulatedSensor* second = installation->sensor(2);
    auto secondBefore = second->storedFields();
    ASSERT_TRUE(startStreaming());
    sensor->setFault(SimFault::Silent);  // the first sensor cannot be put back
    installation->prompter.ports = {2};
    frame->onCommand(ID_SELECT_PORT);
    ASSERT_TRUE(waitForStatus("Done"));
    EXPECT_EQ(shownCount(kRestoreFailed), 1);
    EXPECT_EQ(second->storedFields(), secondBefore);
    EXPECT_EQ(second->mode(), SimulatedSensor::Mode::SetUp);
    frame->selectPage(3);  // the magnet page is not left a second time
    ASSERT_TRUE(tasksDone());
    EXPECT_EQ(shownCount(kRestoreFailed), 1);
}

// Escape in the middle of a restore: the user reads which fields were written and that none
// was stored, and the sensor restarts with its stored values, so no later store keeps a mix.
TEST_F(SharedLinkWindow, EscapeDuringARestoreSaysWhatWasWrittenAndRestartsTheSensor) {
    messagesStayOpen = true;
    start(1);
    std::ofstream(file("other.dat").toStdString(), std::ios::binary)
        << "~~~VELTRANO_BACKUP_FILE~~~\r\n44:020819\r\n41:00000005\r\n4C:P21000\r\n55:283000\r\n53:046C00\r\n"
           "50:0000B410\r\n5A:06A932\r\n4E:0007D0\r\n4D:06A90C\r\n4A:000001\r\n4B:000001\r\n4F:0003E8\r\n";
    auto original = sensor->storedFields();
    installation->prompter.files = {file("other.dat")};
    whenOpen<CommProgressDialog>([](CommProgressDialog* transfer) {
        auto* poll = new QTimer(transfer);
        QObject::connect(poll, &QTimer::timeout, [poll, transfer] {
            if (transfer->progressBar()->value() < 3) return;
            poll->stop();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(transfer, &escape);
        });
        poll->start(1);
    });
    frame->onCommand(ID_RESTORE_PARAMS);
    ASSERT_TRUE(tasksDone());
    QString told = installation->prompter.shown.last();
    EXPECT_TRUE(told.startsWith("The restore was stopped before it was complete.\nFields written to the sensor: D, A, L"))
        << told.toStdString();
    EXPECT_TRUE(told.contains("None of them was stored."));
    ASSERT_TRUE(waitForStatus("Done"));  // re-established
    EXPECT_EQ(sensor->workingField('D'), "000819");
    showOutputPage();
    outputPage()->applyButton()->setEnabled(true);
    ASSERT_TRUE(applyAndWait());
    EXPECT_EQ(sensor->storedFields(), original);
}

// A port unplugged while nothing runs is noticed without traffic: the LED and the reconnect
// follow, and the program connects again when it is back.
TEST_F(SharedLinkWindow, AnIdlePortThatIsUnpluggedIsNoticedAndReconnected) {
    start(1);
    EXPECT_EQ(frame->statusBar()->ledState(), 1);
    sensor->setFault(SimFault::Vanish);
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->statusBar()->flashing(); }));
    EXPECT_EQ(status(), "Lost communication with COM1, trying to reconnect...");
    EXPECT_TRUE(frame->reconnectTimerOn());
    sensor->setFault(SimFault::None);
    ASSERT_TRUE(waitForStatus("Done"));
    EXPECT_EQ(frame->statusBar()->ledState(), 1);
}

}  // namespace veltrano
