/*
 * Runs the information and output pages in the whole program against the simulated sensors and
 * checks them from both ends: the commands logged as sent and the fields the sensor then holds. A
 * test starts the program on a port, which fixes the sensor type, lets the page read its fields,
 * changes controls and applies them. Most checks on what was sent depend on the log being cleared
 * after the reads, which showOutputPage does. Faults are set on the sensor between these steps,
 * and start() builds a new program and sensor for each case.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "PageWindow.h"
#include "gui/window/CommandIds.h"
#include "gui/pages/MagnetPositionPage.h"
#include "gui/window/StatusBarLed.h"
#include "core/comm/SensorComm.h"
#include "core/sim/SensorFactoryValues.h"
#include "gui/pages/OutputSetupPage.h"
#include "gui/pages/SsiWordView.h"
#include "gui/dialogs/PasswordDialog.h"
#include "gui/pages/SensorInfoPage.h"
#include "gui/dialogs/CalcOffsetDialog.h"

namespace veltrano {


TEST_F(PageWindow, TheInformationPageFillsEveryRowTheTypeHas) {
    // The reads are the first letters of one common order, so a type is described by how many it
    // makes: type 0 on port 3 stops after N, type 1 adds M, and type 2 reads all 14. The map holds
    // table rows, which do not follow that order.
    struct Case {
        int port;
        int reads;
        std::map<int, QString> values;
    } cases[] = {
        {3, 10, {{3, "0.010"}, {4, "500"}, {13, "000190"}, {14, "Not available"}, {17, "Not available"}}},
        {2, 11, {{3, "0.005"}, {4, "1000"}, {14, "06A9"}, {15, "Not available"}, {16, "Not available"}}},
        {1, 14, {{0, "25 Bit, Binary Code"}, {3, "0.002"}, {16, "1 Magnet, Normal Position Output, No Extension"}, {17, "0003E8"}}},
    };
    for (const auto& c : cases) {
        start(c.port);
        EXPECT_EQ(status(), "Done");
        std::vector<std::string> reads;
        for (const auto& line : transmitted()) reads.push_back(line);
        ASSERT_EQ(reads.size(), static_cast<size_t>(1 + c.reads)) << c.port;  // the version read, then the page
        // Index 0 of the log is the version read, so the page's own reads start at 1: the first is
        // field D, logged as "TX: [44][Get][TERM]".
        for (int i = 0; i < c.reads; ++i) EXPECT_EQ(reads[static_cast<size_t>(1 + i)], readLine("DALFVUSPZNMJKO"[i]));
        for (const auto& [row, value] : c.values) EXPECT_EQ(infoPage()->table()->item(row, 1)->text(), value) << row;
        EXPECT_EQ(infoPage()->table()->item(9, 0)->text(), "Gradient");
        EXPECT_EQ(infoPage()->table()->item(9, 2)->text(), "m/s (µs/in)");
    }
}

TEST_F(PageWindow, AFailedReadStopsTheInformationPageAndNamesTheField) {
    start(1);
    sensor->setFault(SimFault::Silent);
    ASSERT_TRUE(runSequence([&] { frame->onCommand(1040); }, "Unable to read sensor field D."));  // refresh
    // The rows were filled by start(), so this shows that a failed refresh empties them rather
    // than leaving old values on view.
    for (int row = 0; row < 18; ++row) EXPECT_TRUE(infoPage()->table()->item(row, 1)->text().isEmpty()) << row;
    EXPECT_TRUE(frame->statusBar()->flashing());
    // The failed sequence has to release the frame, or the next command would wait for it.
    EXPECT_FALSE(frame->busy());
}

TEST_F(PageWindow, TheOutputPageReadsItsFieldsByType) {
    struct Case {
        int port;
        std::string fields;
        bool advanced;
    } cases[] = {{3, "DAUNL", false}, {2, "DAUNL", false}, {1, "DAUNLK", true}};
    // Port 1 comes last because the checks after the loop look at the page it leaves behind.
    for (const auto& c : cases) {
        start(c.port);
        // Cleared before the page is selected, unlike in showOutputPage, because here the page's
        // reads are what is examined.
        app->sensorComm().getLog()->clear();
        ASSERT_TRUE(runSequence([&] { frame->selectPage(kOutputPage); }));
        std::vector<std::string> expected;
        for (char field : c.fields) expected.push_back(readLine(field));
        EXPECT_EQ(transmitted(), expected) << c.port;
        // isVisibleTo() asks about the group within its page, so the answer does not depend on
        // whether the window is on the screen.
        EXPECT_EQ(outputPage()->advancedGroup()->isVisibleTo(outputPage()), c.advanced);
        EXPECT_FALSE(outputPage()->applyButton()->isEnabled());
    }
    // Type 2: the set-up word of the simulated sensor, 000001.
    EXPECT_TRUE(outputPage()->radio(1017)->isChecked());
    EXPECT_FALSE(outputPage()->radio(1018)->isEnabled());
    EXPECT_TRUE(outputPage()->radio(1021)->isChecked());
    EXPECT_TRUE(outputPage()->radio(1025)->isChecked());
    EXPECT_EQ(outputPage()->errorSkipBox()->text(), "8");  // 08 hex, shown as the decimal byte
}

TEST_F(PageWindow, ApplyWithNothingChangedLeavesEveryStoredFieldAsItWas) {
    struct Case {
        int port;
        // The exact writes for a type, or empty where they are not compared. Empty does not mean
        // that nothing is written: the read-back check below covers those types.
        std::vector<std::string> writes;
        char store;
    } cases[] = {
        {3, {"TX: [44][Set][30][32][30][35][31][39][TERM]", "TX: [41][Set][30][30][30][30][30][30][31][30][TERM]",
             "TX: [53][Set][30][32][33][36][30][30][TERM]", "TX: [4E][Set][30][30][30][31][39][30][TERM]"}, 'C'},
        {2, {}, 'E'},
        {1, {}, 'C'},
    };
    for (const auto& c : cases) {
        start(c.port);
        auto before = sensor->storedFields();
        // The sensor's offset FFFC18 (-1000 counts) and a multiplier: the count must not drift.
        showOutputPage();
        // A page with nothing changed has Apply switched off. It is switched on here so that the
        // last check, that applying switches it off again, means something.
        outputPage()->applyButton()->setEnabled(true);
        ASSERT_TRUE(applyAndWait());
        EXPECT_EQ(status(), "Done") << c.port;
        auto sent = transmitted();
        // The store, then each field written read back in the order written.
        auto store = std::find(sent.begin(), sent.end(),
                               std::string("TX: [") + QString::asprintf("%02X", c.store).toStdString() + "][Set][TERM]");
        // Everything below divides the log at the store command, so there is no going on without
        // it.
        ASSERT_NE(store, sent.end()) << c.port;
        std::vector<std::string> readBack;
        // The first 8 characters are "TX: [44]", the prefix and the field, so each write turns
        // into the read that should follow for the same field.
        for (auto write = sent.begin(); write != store; ++write) readBack.push_back(write->substr(0, 8) + "[Get][TERM]");
        EXPECT_EQ(std::vector<std::string>(store + 1, sent.end()), readBack) << c.port;
        if (!c.writes.empty()) {
            EXPECT_EQ(std::vector<std::string>(sent.begin(), store), c.writes);
        }
        // All stored fields are compared, not only those written, so a side effect on another
        // field shows as well.
        EXPECT_EQ(sensor->storedFields(), before) << c.port;
        EXPECT_FALSE(outputPage()->applyButton()->isEnabled());
    }
}

TEST_F(PageWindow, ChangingTheResolutionReexpressesTheOffset) {
    start(2);
    // FFFF38 is -200 in 24 bits, at 0.005 mm a count -1 mm. That length is what has to survive the
    // change of resolution, while the count is halved.
    sensor->setStoredField('N', "FFFF38");
    ASSERT_TRUE(runSequence([&] { frame->onCommand(1039); }));  // reconnect: the sensor restarts with the offset
    showOutputPage();
    // The choices carry the resolution in micrometres: 10 is 0.010 mm, and is written to A in
    // decimal digits.
    selectComboItemByData(outputPage()->resolutionChoice(), 10);
    ASSERT_TRUE(applyAndWait());
    EXPECT_EQ(sensor->storedField('A'), "00000010");
    EXPECT_EQ(sensor->storedField('N'), "FFFF9C");  // -200 counts at 0.005 mm are -100 at 0.010 mm
    EXPECT_EQ(sensor->storedField('S'), "023600");
}

TEST_F(PageWindow, ApplyChecksItsEntriesInOrder) {
    start(3);  // type 0
    showOutputPage();
    auto& shown = installation->prompter.shown;
    // Makes one wrong entry and expects exactly one message, nothing sent, and the focus on the
    // box at fault. The refresh first brings the sensor's values back; without it, the wrong entry
    // of the previous check could be reported again in place of the new one.
    auto check = [&](const std::function<void()>& change, const QString& message, QWidget* focus) {
        ASSERT_TRUE(runSequence([&] { frame->onCommand(1040); }));
        change();
        int before = static_cast<int>(shown.size());
        // The refresh has sent reads of its own, which must not count as something Apply sent.
        app->sensorComm().getLog()->clear();
        applyAndAnswer();
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_EQ(shown.last(), message);
        EXPECT_TRUE(transmitted().empty());
        if (focus) {
            EXPECT_TRUE(hasFocus(focus)) << message.toStdString();
        }
    };
    QString missing = "Please make a choice or enter a value here before applying the changes.";
    auto* page = outputPage();
    page->errorSkipBox()->setEnabled(true);  // as after Unlock: a locked box cannot take the focus
    check([&] { page->resolutionChoice()->setCurrentIndex(-1); }, missing, page->resolutionChoice());
    check([&] { page->errorSkipBox()->clear(); }, missing, page->errorSkipBox());
    // The count is stored in one byte, so 300 is a number but out of range.
    check([&] { page->errorSkipBox()->setText("300"); }, "The error skip count must be a number from 0 to 255.",
          page->errorSkipBox());
    check([&] { selectComboItemByData(page->resolutionChoice(), 5); },
          "This sensor type supports resolutions of 0.010 mm and coarser only.", page->resolutionChoice());
    check([&] { selectComboItemByData(page->measurementModeChoice(), 1); },
          "This sensor type does not support this measurement mode.", page->measurementModeChoice());
}

TEST_F(PageWindow, DirectionAndModeTogetherAreRefusedOnLaterTypes) {
    start(2);
    showOutputPage();
    selectComboItemByData(outputPage()->directionChoice(), 1);
    selectComboItemByData(outputPage()->measurementModeChoice(), 1);
    // No answer to a dialog is prepared: the refusal has to come before the offset is asked for,
    // or the open dialog would keep asking() true and the wait would fail.
    applyAndAnswer();
    EXPECT_EQ(installation->prompter.shown.last(), "Reverse direction cannot be combined with this measurement mode.");
}

TEST_F(PageWindow, ANewDirectionAsksForTheOffsetAndCancelWritesNothing) {
    start(2);
    showOutputPage();
    selectComboItemByData(outputPage()->directionChoice(), 1);
    // Prepared before Apply is clicked, because the dialog opens as part of that click.
    onNextDialog([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    // Cancelling leaves the new direction chosen on the page, so the second Apply below asks for
    // the offset again without another change.
    applyAndAnswer();
    EXPECT_TRUE(transmitted().empty());
    EXPECT_TRUE(installation->prompter.shown.isEmpty());

    double strokeShown = 0;
    onNextDialog([&](QWidget* dialog) {
        auto* offset = qobject_cast<CalcOffsetDialog*>(dialog);
        ASSERT_NE(offset, nullptr);
        strokeShown = offset->strokeLengthBox()->text().toDouble();
        offset->seDistanceBox()->setText("30");
        // A decimal comma is taken as well as a point: the offset below counts 63.5 mm.
        offset->deadZoneBox()->setText("63,5");
        offset->accept();
    });
    ASSERT_TRUE(applyAndWait());
    EXPECT_EQ(strokeShown, 1000.0);
    EXPECT_EQ(sensor->storedField('D'), "010A18");
    // 30 + 1000 + 63.5 = 1093.5 mm at 0.005 mm: 218700 counts.
    EXPECT_EQ(sensor->storedField('N'), "03564C");
}

TEST_F(PageWindow, AnOffsetTheFieldCannotHoldIsRefused) {
    // The limit is 8388607 counts * 0.005 mm. The dialog's 50000 + 1000 + 0 = 51000 mm would need
    // 10200000 counts.
    start(2);  // 5 um: the 24-bit field holds up to 41943 mm
    showOutputPage();
    selectComboItemByData(outputPage()->directionChoice(), 1);
    onNextDialog([&](QWidget* dialog) {
        auto* offset = qobject_cast<CalcOffsetDialog*>(dialog);
        ASSERT_NE(offset, nullptr);
        offset->seDistanceBox()->setText("50000");
        offset->deadZoneBox()->setText("0");
        offset->accept();
    });
    applyAndAnswer();
    EXPECT_EQ(installation->prompter.shown.last(),
              "The zero offset of 51000.000 mm does not fit the sensor's 24-bit count at the chosen resolution, so nothing "
              "was written. Choose a coarser resolution, or correct row \"Zero Offset\" on the factory parameters page.");
    EXPECT_TRUE(transmitted().empty());
}

TEST_F(PageWindow, TheParityAndModeQuestionsCanStopApply) {
    start(1);
    showOutputPage();
    // The answer is laid ready before Apply asks. After No the parity choice stays on the page, so
    // the same change is applied again with Yes and not clicked anew.
    installation->prompter.answers = {Prompter::No};
    outputPage()->radio(1022)->click();
    applyAndAnswer();
    EXPECT_EQ(installation->prompter.shown.last(), "The sensor has not used parity so far. Switch parity on?");
    EXPECT_TRUE(installation->prompter.askedLater.contains(installation->prompter.shown.last()));
    EXPECT_TRUE(transmitted().empty());
    installation->prompter.answers = {Prompter::Yes};
    ASSERT_TRUE(applyAndWait());
    EXPECT_EQ(sensor->storedField('K'), "010001");

    selectComboItemByData(outputPage()->measurementModeChoice(), 1);
    installation->prompter.answers = {Prompter::No};
    // The Apply that was accepted has sent its writes; without clearing them the last check would
    // find those.
    app->sensorComm().getLog()->clear();
    applyAndAnswer();
    EXPECT_EQ(installation->prompter.shown.last(), "This changes the sensor's measurement mode. Continue?");
    EXPECT_TRUE(installation->prompter.askedLater.contains(installation->prompter.shown.last()));
    EXPECT_TRUE(transmitted().empty());
}

TEST_F(PageWindow, TheMagnetsFollowTheMeasurementMode) {
    start(1);
    showOutputPage();
    // Either mode selects its own magnet choice and locks the other, so a pair that does not fit
    // together cannot be clicked. Going there and back shows that the lock is lifted again.
    outputPage()->radio(1026)->click();
    EXPECT_TRUE(outputPage()->radio(1018)->isChecked());
    EXPECT_FALSE(outputPage()->radio(1017)->isEnabled());
    outputPage()->radio(1027)->click();
    EXPECT_TRUE(outputPage()->radio(1017)->isChecked());
    EXPECT_FALSE(outputPage()->radio(1018)->isEnabled());
    EXPECT_TRUE(outputPage()->applyButton()->isEnabled());
}

// Apply's offset dialog and Unlock's password dialog open without an event loop of their own:
// the click returns at once, and the window's events go on while the user types.
TEST_F(PageWindow, TheOffsetAndPasswordDialogsRunNoLoopOfTheirOwn) {
    start(2);
    showOutputPage();
    selectComboItemByData(outputPage()->directionChoice(), 1);
    const std::pair<const char*, std::function<void()>> clicks[] = {{"Apply", [&] { outputPage()->apply(); }},
                                                                    {"Unlock", [&] { outputPage()->unlock(); }}};
    for (const auto& [button, click] : clicks) {
        // Starts at a value that loopLevel() does not give here, so a dialog that never opened
        // fails the comparison with 0.
        int loopLevel = -1;
        test::whenDialogShows<QDialog>([&](QDialog* dialog) {
            // Counts the event loops running inside one another. The test runs none with exec(),
            // so the level is 0, and a dialog run by exec() would raise it to 1.
            loopLevel = QThread::currentThread()->loopLevel();
            dialog->reject();
        });
        click();
        // Still asking right after the click: the click has come back before the user's answer was
        // dealt with.
        EXPECT_TRUE(outputPage()->asking()) << button;
        ASSERT_TRUE(AppInstallation::waitFor([&] { return !outputPage()->asking(); })) << button;
        EXPECT_EQ(loopLevel, 0) << button;
    }
    EXPECT_TRUE(transmitted().empty());
    EXPECT_FALSE(outputPage()->unlocked());
}

TEST_F(PageWindow, TheErrorSkipCountUnlocksWithThePasswordInAnyCase) {
    start(1);
    showOutputPage();
    // Opens the password dialog through Unlock, types the password and confirms or cancels. It
    // returns once the page has stopped asking, so the state of the box can be checked right away.
    auto unlockWith = [&](const QString& password, bool ok) {
        // Takes the password and the choice by value, because it is called later, when the dialog
        // shows.
        onNextDialog([=](QWidget* dialog) {
            auto* prompt = qobject_cast<PasswordDialog*>(dialog);
            ASSERT_NE(prompt, nullptr);
            prompt->passwordBox()->setText(password);
            if (ok) prompt->accept();
            else prompt->reject();
        });
        unlockAndAnswer();
    };
    EXPECT_FALSE(outputPage()->errorSkipBox()->isEnabled());
    // The right password, but cancelled: the box stays locked and no message is shown, since
    // nothing was checked.
    unlockWith("trimboxen", false);  // Cancel
    EXPECT_FALSE(outputPage()->errorSkipBox()->isEnabled());
    EXPECT_TRUE(installation->prompter.shown.isEmpty());
    unlockWith("trimbox", true);
    EXPECT_EQ(installation->prompter.shown.last(), "The password is not correct.");
    EXPECT_FALSE(outputPage()->errorSkipBox()->isEnabled());
    unlockWith("trimboxen", true);
    EXPECT_TRUE(outputPage()->errorSkipBox()->isEnabled());
    // Unlocked for the life of the page, across reads.
    ASSERT_TRUE(runSequence([&] { frame->onCommand(1040); }));
    EXPECT_TRUE(outputPage()->errorSkipBox()->isEnabled());
    outputPage()->errorSkipBox()->setText("12");
    EXPECT_TRUE(outputPage()->applyButton()->isEnabled());
    ASSERT_TRUE(applyAndWait());
    // The box is typed in decimal and stored as the middle byte in hex: 12 becomes 0C where 08
    // stood.
    EXPECT_EQ(sensor->storedField('D'), "000C19");
}

TEST_F(PageWindow, ValuesThatWereNeverReadAreNotApplied) {
    start(1);
    sensor->setFault(SimFault::Silent);
    ASSERT_TRUE(runSequence([&] { frame->selectPage(kOutputPage); }, "Unable to read sensor field D."));
    // The sensor answers again before Apply, so the refusal comes from the page remembering its
    // failed read and not from a new failure.
    sensor->setFault(SimFault::None);
    app->sensorComm().getLog()->clear();
    // Called directly, past the button.
    outputPage()->apply();
    EXPECT_TRUE(waitForStatus("The sensor's values have not all been read. Refresh the page, then apply the changes."));
    EXPECT_TRUE(transmitted().empty());
}

TEST_F(PageWindow, ASensorOfUnknownTypeEndsTheSequenceWithoutAStore) {
    start(1);
    // The type is worked out from the version, so the version has to be set before
    // detectSensorType() runs. Type 3 stands for unknown.
    app->sensorComm().setVersion("FF0000");
    app->sensorComm().detectSensorType();
    ASSERT_EQ(app->sensorComm().getSensorType(), 3);
    showOutputPage();
    ASSERT_TRUE(applyAndWait("The values are written, but a sensor of unknown type has no store command: they "
                             "last until the sensor is switched off."));
    auto sent = transmitted();
    // Exactly four also means no read-back: that follows a store, and there is none here.
    ASSERT_EQ(sent.size(), 4u);  // D A S N, and no store command
    EXPECT_FALSE(frame->busy());
}

TEST_F(PageWindow, TypingWhileReadingDoesNotEnableApply) {
    start(1);
    sensor->setFault(SimFault::SlowAnswer);
    // The steps of runSequence done by hand, without its wait, so that the typing falls while the
    // page is still reading. The status is emptied so that the "Done" of start() is not taken for
    // this read's.
    frame->statusBar()->setMessage(QString());
    frame->selectPage(kOutputPage);
    // setText() works on a locked box too, so the password is not needed here.
    outputPage()->errorSkipBox()->setText("3");
    EXPECT_FALSE(outputPage()->applyButton()->isEnabled());
    sensor->setFault(SimFault::None);
    ASSERT_TRUE(waitForStatus("Done"));
    // The same kind of change after the read counts as the user's own and switches Apply on.
    outputPage()->errorSkipBox()->setText("4");
    EXPECT_TRUE(outputPage()->applyButton()->isEnabled());
}

// Refresh while an Apply is under way: the Apply goes on to its store, or the user reads that it
// was not stored; reading anew never drops it silently.
TEST_F(PageWindow, ARefreshDuringAnApplyLetsItFinishOrSaysItWasNotStored) {
    // The stored D field tells whether the store took place: 020819 holds the new output code,
    // 000819 is the old word. The message is expected only in the second case.
    struct Case {
        const char* cable;
        SimFault fault;
        const char* storedD;
    } cases[] = {{"in", SimFault::None, "020819"}, {"out as the store is sent", SimFault::UnplugOnStore, "000819"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cable);
        start(1);
        showOutputPage();
        selectComboItemByData(outputPage()->outputCodeChoice(), 1);
        // Set after the page has read the sensor and before Apply, so only the store meets the
        // fault.
        sensor->setFault(c.fault);
        outputPage()->apply();
        // Checked before anything waits, so the refresh is sure to come between the writes and
        // their store.
        ASSERT_TRUE(outputPage()->writesUnstored());
        frame->onCommand(ID_REFRESH);
        ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->tasksDone() && !outputPage()->sequenceRunning(); }, 10000));
        sensor->setFault(SimFault::None);
        EXPECT_EQ(sensor->storedField('D'), c.storedD);
        bool told = installation->prompter.shown.filter("may not be stored").size() == 1;
        // Both ways matter: a message after a successful store would be as wrong as silence after
        // a lost one.
        EXPECT_EQ(told, c.fault != SimFault::None) << installation->prompter.shown.join(" | ").toStdString();
    }
}

// A connect that finds no sensor leaves its type unknown with its version: a page never takes the
// sensor that answers later for the one connected before (the magnet page would keep its word
// for a sensor without a version, and then refuse to put it back into the same sensor).
TEST_F(PageWindow, AFailedConnectLeavesTheSensorsTypeUnknownSoNothingStreams) {
    start(1);
    ASSERT_EQ(app->sensorComm().getSensorType(), 2);
    sensor->setFault(SimFault::Silent);
    ASSERT_TRUE(runSequence([&] { frame->onCommand(ID_ESTABLISH_COMM); },
                            "Unable to establish communications with the sensor"));
    EXPECT_EQ(app->sensorComm().getSensorType(), 3);
    sensor->setFault(SimFault::None);
    frame->selectPage(1);
    // Lets the page finish whatever selecting it has started; only then does it mean anything that
    // no stream is running.
    AppInstallation::waitFor([&] { return frame->tasksDone() && !frame->busy(); });
    EXPECT_FALSE(static_cast<MagnetPositionPage*>(frame->page(1))->streaming());
    // The word is the one from before, so the page has not switched continuous output on in the
    // sensor's store.
    EXPECT_EQ(sensor->storedField('D'), "000819");
    // A connect that succeeds gives the type back, so the unknown type lasts no longer than the
    // failure.
    ASSERT_TRUE(runSequence([&] { frame->onCommand(ID_ESTABLISH_COMM); }));
    EXPECT_EQ(app->sensorComm().getSensorType(), 2);
}

// After the store the fields written are read back: a sensor that keeps other values than
// were written (here: one that takes writes in but changes nothing) is named field by field.
TEST_F(PageWindow, ApplyReadsTheWrittenFieldsBackAndNamesThoseTheSensorHoldsOtherwise) {
    struct Case {
        SimFault fault;
        const char* saying;  // "" when nothing is said
    } cases[] = {
        {SimFault::None, ""},
        {SimFault::IgnoreWrites, "(field: written / held): D: 020819 / 000819."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(simFaultName(c.fault));
        start(1);
        showOutputPage();
        selectComboItemByData(outputPage()->outputCodeChoice(), 1);
        sensor->setFault(c.fault);
        // "Done" is expected in both cases: values held otherwise are told in a message, while the
        // sequence itself ends as usual.
        ASSERT_TRUE(applyAndWait());
        sensor->setFault(SimFault::None);
        QStringList told = installation->prompter.shown.filter("holds other values than were written");
        // Looks at the first character, which is zero for an empty text: no message is expected
        // then, and exactly one otherwise.
        EXPECT_EQ(told.size(), *c.saying ? 1 : 0) << installation->prompter.shown.join(" | ").toStdString();
        if (*c.saying) {
            EXPECT_TRUE(told.first().contains(c.saying)) << told.first().toStdString();
        }
    }
}

}  // namespace veltrano

namespace veltrano {

// The SSI word on the output page follows the controls as the user changes them, before any
// Apply; a type 0 or 1 sensor's word has no extension. Nothing is drawn from settings not read.
TEST_F(PageWindow, TheOutputPageDrawsTheWordItsControlsMake) {
    start(1);  // type 2: 25 bits, binary, no extension
    showOutputPage();
    SsiWordView* view = outputPage()->wordView();
    ASSERT_TRUE(view->word());
    EXPECT_EQ(view->word()->clocks(), 25);
    // Qt sends activated only for the user's own choice, not for setCurrentIndex(), so it is sent
    // by hand here to act as a user would.
    auto choose = [](QComboBox* combo, int value) {
        int index = combo->findData(value);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    outputPage()->radio(1023)->click();  // temperature
    EXPECT_EQ(view->word()->clocks(), 25 + SsiWordLayout::kTemperatureBits);
    choose(outputPage()->dataBitsChoice(), 24);
    outputPage()->radio(1022)->click();  // parity
    outputPage()->radio(1026)->click();  // differential
    // 24 data bits and one parity bit. The temperature bits are gone again, as the parity choice
    // has taken their place.
    EXPECT_EQ(view->word()->clocks(), 25);
    EXPECT_EQ(view->word()->segments().front().kind, SsiWordLayout::Kind::Distance);
    choose(outputPage()->outputCodeChoice(), 1);
    // 20 micrometres, which the summary shows as 0.02 mm.
    choose(outputPage()->resolutionChoice(), 20);
    EXPECT_TRUE(view->summary().contains("Format: Gray")) << view->summary().toStdString();
    EXPECT_TRUE(view->summary().contains("Resolution per Count: 0.02 mm")) << view->summary().toStdString();
    EXPECT_TRUE(view->summary().contains("Clock 25: Parity (even)")) << view->summary().toStdString();
    // The log was cleared after the page had read its fields, so this shows that drawing the word
    // sends nothing to the sensor.
    EXPECT_TRUE(transmitted().empty());

    start(2);  // type 1: its word is the position alone
    showOutputPage();
    ASSERT_TRUE(outputPage()->wordView()->word());
    // 24 clocks in a single segment, one fewer than the 25 of the type 2 sensor at the start.
    EXPECT_EQ(outputPage()->wordView()->word()->clocks(), 24);
    EXPECT_EQ(outputPage()->wordView()->word()->segments().size(), 1u);

    // A resolution the page does not offer leaves its choice empty: no word is guessed.
    start(3);
    // The working value is changed, not the stored one, so the page reads it without a restart of
    // the sensor. 40 is not among the resolutions offered.
    sensor->setWorkingField('A', "00000040");
    ASSERT_TRUE(runSequence([&] { frame->selectPage(kOutputPage); }));
    EXPECT_FALSE(outputPage()->wordView()->word());
}

}  // namespace veltrano
