/*
 * These tests drive the magnet page and the factory page inside a running main window, against a
 * simulated sensor. Each test starts the program on a port, which selects the simulated sensor,
 * then acts through the window or the page. The outcome is judged from two sides: what the page or
 * the prompter shows, and what the sensor has stored or the communications log recorded as sent.
 * The log also holds earlier traffic, so tests that count writes clear it just before the step
 * they examine.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "PageWindow.h"
#include "gui/window/CommandIds.h"
#include "core/fields/FieldCodec.h"
#include "gui/pages/FactoryParamsPage.h"
#include "gui/pages/MagnetPositionPage.h"
#include "gui/pages/PositionTrend.h"

namespace veltrano {

namespace {

// These indices must match the order of the pages in the frame: the fixtures cast the result of
// page() with static_cast, so a wrong index is not detected at run time.
constexpr int kMagnetPage = 1;
constexpr int kFactoryPage = 4;

// Entering the magnet page changes the sensor's stored D word, and leaving must put it back. The
// helpers wrap both transitions, and the tests compare field D before, during and after.
class StreamingWindow : public PageWindow {
protected:
    MagnetPositionPage* magnetPage() { return static_cast<MagnetPositionPage*>(frame->page(kMagnetPage)); }
    // The result must be asserted by the caller. Waiting for streaming() alone is not enough,
    // because the frame may still be busy with the page change when the first samples arrive.
    bool startStreaming() {
        frame->selectPage(kMagnetPage);
        return AppInstallation::waitFor([&] { return magnetPage()->streaming() && !frame->busy(); }, 10000);
    }
    // Samples arrive through the event loop, so the text is polled until it matches exactly,
    // decimals included.
    bool showsPosition(const QString& text) {
        return AppInstallation::waitFor([&] { return magnetPage()->displayedText() == text; }, 10000);
    }
    // A failed ASSERT in a helper returns from the helper only, so the test that called it runs on
    // to its own checks.
    void leaveToInformationPage() { ASSERT_TRUE(runSequence([&] { frame->selectPage(0); })); }
};

class FactoryWindow : public PageWindow {
protected:
    FactoryParamsPage* factoryPage() { return static_cast<FactoryParamsPage*>(frame->page(kFactoryPage)); }
    // The log is cleared after the page has finished its reads, so writtenFields() and
    // transmitted() cover only what the test does afterwards.
    void showFactoryPage() {
        ASSERT_TRUE(runSequence([&] { frame->selectPage(kFactoryPage); }));
        app->sensorComm().getLog()->clear();
    }
    // Column 1 holds the values. The text goes straight into the open cell editor and counts only
    // once the edit has ended, hence the closing click.
    void edit(int row, const QString& value) {
        factoryPage()->clickCell(row, 1);
        ASSERT_NE(factoryPage()->editor(), nullptr) << row;
        factoryPage()->editor()->setText(value);
        factoryPage()->clickCell(-1, -1);  // a click beside the rows ends the edit
    }
    // Returns the ids of the fields written, in the order sent and with repeats kept, so comparing
    // it with a list checks the order too.
    std::vector<char> writtenFields() {
        std::vector<char> fields;
        // The two characters after the five of "[Set]" are the field id in hexadecimal: "[Set]44"
        // gives 0x44, which is 'D'. This relies on the tag standing at the start of the line;
        // std::stoi throws if no hex digit follows it.
        for (const auto& line : transmitted())
            if (line.find("[Set]") != std::string::npos)
                fields.push_back(static_cast<char>(std::stoi(line.substr(5, 2), nullptr, 16)));
        return fields;
    }
};

}  // namespace

TEST_F(StreamingWindow, ThePageStreamsTheMagnetAndLeavingRestoresTheWord) {
    start(1);
    sensor->setStoredField('D', "1A0019");
    // The stored word was changed after the program had connected, so it connects again before the
    // page relies on that word.
    ASSERT_TRUE(runSequence([&] { frame->onCommand(ID_ESTABLISH_COMM); }));
    sensor->holdMagnetAt(1234.5);
    ASSERT_TRUE(startStreaming());
    EXPECT_EQ(sensor->storedField('D'), "1E0019");  // the continuous-output flag, stored
    EXPECT_TRUE(AppInstallation::waitFor([&] { return sensor->mode() == SimulatedSensor::Mode::Streaming; }));
    // The position less the stored offset of -1000 counts at 2 um.
    ASSERT_TRUE(showsPosition("1236.5"));
    // The offset of -1000 counts is -2 mm, so 100.0 - (-2.0) shows as 102.0. A second position
    // proves that the display follows the stream and does not keep its first sample.
    sensor->holdMagnetAt(100.0);
    ASSERT_TRUE(showsPosition("102.0"));
    EXPECT_GT(magnetPage()->trend()->sampleCount(), 1u);
    EXPECT_EQ(magnetPage()->displayedUnit(), "mm");
    EXPECT_EQ(magnetPage()->trend()->timeAxisLabels(), QStringList({"-10 s", "-8 s", "-6 s", "-4 s", "-2 s", "0 s"}));
    leaveToInformationPage();
    EXPECT_EQ(sensor->storedField('D'), "1A0019");
    EXPECT_EQ(sensor->mode(), SimulatedSensor::Mode::SetUp);
    EXPECT_EQ(magnetPage()->displayedText(), "****");
    EXPECT_EQ(app->sensorComm().getBitCount(), 0);
}

TEST_F(StreamingWindow, LeavingWhileASampleIsOutstandingWaitsForIt) {
    start(2);
    ASSERT_TRUE(startStreaming());
    // With no request open, the tick below is certain to be the one that starts a request, and no
    // event loop runs between the tick and the check that it is pending.
    ASSERT_TRUE(AppInstallation::waitFor([&] { return !magnetPage()->requestPending(); }));
    magnetPage()->sampleTick();
    ASSERT_TRUE(magnetPage()->requestPending());
    leaveToInformationPage();
    EXPECT_FALSE(magnetPage()->requestPending());
    EXPECT_EQ(sensor->storedField('D'), "000A18");
    EXPECT_EQ(sensor->mode(), SimulatedSensor::Mode::SetUp);
}

// Leaving cannot restore the word when the sensor no longer answers. The page change must still
// complete, with exactly one message rather than one for each failed step.
TEST_F(StreamingWindow, ASensorLostWhileLeavingIsReportedPlainly) {
    messagesStayOpen = true;
    start(1);
    ASSERT_TRUE(startStreaming());
    sensor->setFault(SimFault::Silent);
    frame->selectPage(0);
    ASSERT_TRUE(AppInstallation::waitFor([&] { return !installation->prompter.shown.isEmpty(); }, 10000));
    EXPECT_TRUE(installation->prompter.shown.last().startsWith("The sensor could not be returned to set-up mode,"));
    EXPECT_TRUE(AppInstallation::waitFor([&] { return frame->currentPage() == 0 && frame->tasksDone(); }));  // goes ahead
    EXPECT_EQ(installation->prompter.shown.size(), 1);
}

TEST_F(StreamingWindow, AFailedFirstReadWritesNothingOnLeaving) {
    start(1);
    sensor->setFault(SimFault::Silent);
    ASSERT_TRUE(runSequence([&] { frame->selectPage(kMagnetPage); }, "Unable to read sensor field F."));
    // The sensor answers again before the page is left, so a mistaken write would go through and
    // show up both in the log and in field D.
    sensor->setFault(SimFault::None);
    app->sensorComm().getLog()->clear();
    leaveToInformationPage();
    for (const auto& line : transmitted()) EXPECT_EQ(line.find("[Set]"), std::string::npos) << line;
    EXPECT_EQ(sensor->storedField('D'), "000819");
}

// The type is made unknown by giving the program a version it does not recognise and running
// detection again. The page must refuse before sending anything, so the whole log is expected to
// be empty, not just free of writes.
TEST_F(StreamingWindow, ASensorOfUnknownTypeIsNotSwitchedToStreaming) {
    start(1);
    app->sensorComm().setVersion("FF0000");
    app->sensorComm().detectSensorType();
    app->sensorComm().getLog()->clear();
    ASSERT_TRUE(runSequence([&] { frame->selectPage(kMagnetPage); },
                            "A sensor of unknown type has no store command, so its position stream cannot be started."));
    EXPECT_TRUE(transmitted().empty());
    leaveToInformationPage();
    EXPECT_EQ(sensor->storedField('D'), "000819");
}

// During streaming the sensor holds the flagged word. If a refresh took that as the word to
// restore, leaving would keep the flag set; the final check on field D rules this out.
TEST_F(StreamingWindow, ARefreshWhileStreamingKeepsTheWordToRestore) {
    start(1);
    ASSERT_TRUE(startStreaming());
    app->sensorComm().getLog()->clear();
    frame->onCommand(ID_REFRESH);
    // The refresh runs as a task: only once it has run and samples came again does the log tell.
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->tasksDone(); }));
    // A count above this snapshot shows that samples arrived after the refresh, which streaming()
    // alone would not prove.
    long samples = magnetPage()->samplesShown();
    ASSERT_TRUE(AppInstallation::waitFor([&] { return magnetPage()->samplesShown() > samples; }));
    EXPECT_TRUE(magnetPage()->streaming());
    for (const auto& line : transmitted()) EXPECT_EQ(line.find("[Set]"), std::string::npos) << line;
    leaveToInformationPage();
    EXPECT_EQ(sensor->storedField('D'), "000819");
}

// The number of rows and the fields written depend on the sensor type. Applying unedited values
// must send the complete list in this order and leave every stored field as it was, so reading and
// writing are exact inverses.
TEST_F(FactoryWindow, ApplyWithNothingEditedWritesEachTypesFieldsAndChangesNothing) {
    struct Case {
        int port;
        int rows;
        std::vector<char> fields;
    } cases[] = {
        {3, 7, {'F', 'L', 'U', 'S', 'Z', 'P', 'D', 'N', 'C'}},
        {2, 8, {'F', 'L', 'U', 'S', 'Z', 'P', 'D', 'N', 'M', 'E'}},
        {1, 10, {'F', 'L', 'U', 'S', 'Z', 'P', 'D', 'N', 'M', 'J', 'O', 'C'}},
    };
    for (const auto& c : cases) {
        start(c.port);
        // The snapshot has to follow start(), which sets up the sensor for this case's port.
        auto before = sensor->storedFields();
        showFactoryPage();
        EXPECT_EQ(factoryPage()->rowCount(), c.rows);
        factoryPage()->applyButton()->setEnabled(true);
        ASSERT_TRUE(runSequence([&] { factoryPage()->apply(); }));
        EXPECT_EQ(writtenFields(), c.fields) << c.port;
        EXPECT_EQ(sensor->storedFields(), before) << c.port;
    }
}

// Plain truncation of the products in the comments below would store 204817 and 00001C, each one
// too low, although nobody edited the rows.
TEST_F(FactoryWindow, ValuesReadGoBackExactlyEvenWhereTextWouldTruncate) {
    start(2);  // type 1, 5 um
    sensor->setStoredField('U', "204818");  // 2048.18 m/s: × 100 gives 204817.99999999997
    sensor->setStoredField('N', "00001D");  // 29 counts: 0.145 mm, ÷ 0.005 gives 28.999999999999996
    sensor->setStoredField('S', "0333E9");
    ASSERT_TRUE(runSequence([&] { frame->onCommand(ID_ESTABLISH_COMM); }));
    showFactoryPage();
    EXPECT_EQ(factoryPage()->value(3), "2048.18");
    EXPECT_EQ(factoryPage()->value(6), "0.145");
    ASSERT_TRUE(runSequence([&] { factoryPage()->apply(); }));
    EXPECT_EQ(sensor->storedField('U'), "204818");
    EXPECT_EQ(sensor->storedField('N'), "00001D");
}

TEST_F(FactoryWindow, TheMultiplierRowScalesTheOffsetAndTheLengthDrivesTheTiming) {
    start(3);  // type 0: D 020519, offset 400 counts at 10 um
    showFactoryPage();
    EXPECT_EQ(factoryPage()->value(4), "1");  // no multiplier, as the information page says "1 x"
    edit(4, "4");
    ASSERT_TRUE(runSequence([&] { factoryPage()->apply(); }));
    EXPECT_EQ(sensor->storedField('D'), "820519");
    // 4.000 / 0.010 is 400 counts, and 400 << 2 is 1600, or 0x640. The count changes with the
    // multiplier although the offset row was not edited.
    EXPECT_EQ(sensor->storedField('N'), "000640");  // 4.000 mm at 0.010 mm, shifted left by 2
    // A second program start within the same test: from here on the checks concern the sensor on
    // port 1. Only the length is edited, yet fields Z and M must follow it.
    start(1);
    showFactoryPage();
    edit(2, "1000");
    ASSERT_TRUE(runSequence([&] { factoryPage()->apply(); }));
    EXPECT_EQ(sensor->storedField('L'), "P21000");
    EXPECT_EQ(sensor->storedField('Z'), "06A932");
    EXPECT_EQ(sensor->storedField('M'), "06A910");
}

// After Apply the rows show the values as the sensor stored them, as a Refresh would read them
// back, not as typed.
TEST_F(FactoryWindow, AfterApplyTheRowsShowWhatTheSensorStored) {
    start(3);  // type 0: 10 um
    showFactoryPage();
    edit(6, "-2,5");
    edit(3, "2830,5");
    edit(0, "KS12");
    ASSERT_TRUE(runSequence([&] { factoryPage()->apply(); }));
    // Field U holds hundredths as decimal digits: 2830,5 becomes 283050.
    EXPECT_EQ(sensor->storedField('U'), "283050");
    EXPECT_EQ(sensor->storedField('F'), FieldCodec::encodeText8("KS12"));
    QStringList afterApply;
    for (int row = 0; row < factoryPage()->rowCount(); ++row) afterApply << factoryPage()->value(row);
    EXPECT_EQ(afterApply[6], "-2.500");
    EXPECT_EQ(afterApply[3], "2830.50");
    // The refresh reads the rows from the sensor again, so equal lists mean that Apply had already
    // replaced the typed text, such as "-2,5", with the stored form.
    ASSERT_TRUE(runSequence([&] { frame->onCommand(ID_REFRESH); }));
    QStringList afterRefresh;
    for (int row = 0; row < factoryPage()->rowCount(); ++row) afterRefresh << factoryPage()->value(row);
    EXPECT_EQ(afterApply, afterRefresh);
    EXPECT_FALSE(factoryPage()->applyButton()->isEnabled());
}

// The long selector value exceeds even 64 bits and must be refused like any other number out of
// range, not wrap into it. The offset 99999 mm at 2 um would be 49,999,500 counts, more than the
// 16,777,215 that six hex digits can express.
TEST_F(FactoryWindow, BadRowsAreRefusedWithTheRowNamedAndNothingWritten) {
    start(1);
    showFactoryPage();
    struct Case {
        int row;
        QString value;
        QString message;
    } cases[] = {
        {8, "3", "The factory selector must be 0, 1 or 2."},
        {8, "99999999999999999999", "The factory selector must be 0, 1 or 2."},
        {0, "", "Please make a choice or enter a value here before applying the changes."},
        {0, "KS1234567", "The value in row \"Factory Code\" is not valid: it is malformed or too long for the sensor.\n"
                         "It takes 1 to 8 letters, digits or signs."},
        {2, "1234567", "The value in row \"Stroke Length\" is not valid: it is malformed or too long for the sensor.\n"
                       "The stroke length takes whole millimetres, up to 6 digits, such as 2500."},
        {2, "2500.5", "The value in row \"Stroke Length\" is not valid: it is malformed or too long for the sensor.\n"
                      "The stroke length takes whole millimetres, up to 6 digits, such as 2500."},
        {3, "fast", "The value in row \"Gradient\" is not valid: it is malformed or too long for the sensor.\n"
                    "The gradient takes metres per second below 10000, with a point or a comma before the decimals, "
                    "such as 2830.50."},
        {3, "12345", "The value in row \"Gradient\" is not valid: it is malformed or too long for the sensor.\n"
                     "The gradient takes metres per second below 10000, with a point or a comma before the decimals, "
                     "such as 2830.50."},
        {6, "99999", "The value in row \"Zero Offset\" is not valid: it is malformed or too long for the sensor.\n"
                     "The zero offset takes millimetres, with a point or a comma before the decimals, within what the "
                     "sensor can hold at its resolution and offset multiplier."},
        {9, "12G", "The value in row \"Factory Word\" is not valid: it is malformed or too long for the sensor.\n"
                   "It takes 1 to 6 hexadecimal digits (0-9, A-F)."},
        {4, "0", "The value in row \"Offset Multiplier\" is not valid: it is malformed or too long for the sensor.\n"
                 "The offset multiplier is 1, 2, 4 or 8 (1: the offset counts as it is)."},
    };
    for (const auto& c : cases) {
        QString previous = factoryPage()->value(c.row);
        edit(c.row, c.value);
        // A refusal comes before any transfer starts, so the message can be checked as soon as
        // apply() returns, without waiting for a sequence.
        factoryPage()->apply();
        EXPECT_EQ(installation->prompter.shown.last(), c.message) << c.row;
        EXPECT_EQ(factoryPage()->table()->currentRow(), c.row);
        EXPECT_TRUE(writtenFields().empty());
        // Putting the old value back leaves one bad row at a time; otherwise the next case could
        // be refused for this row instead of its own.
        edit(c.row, previous);
    }
}

TEST_F(FactoryWindow, OnlyValueCellsOfTheTypesRowsOpenAnEditor) {
    start(3);  // type 0: seven rows
    showFactoryPage();
    factoryPage()->clickCell(2, 1);
    ASSERT_NE(factoryPage()->editor(), nullptr);
    factoryPage()->editor()->setText("750");
    factoryPage()->clickCell(2, 2);  // the unit column: ends the edit, opens none
    EXPECT_EQ(factoryPage()->editor(), nullptr);
    EXPECT_EQ(factoryPage()->value(2), "750");
    EXPECT_TRUE(factoryPage()->applyButton()->isEnabled());
    factoryPage()->clickCell(8, 1);  // beyond the row count of type 0
    EXPECT_EQ(factoryPage()->editor(), nullptr);
    factoryPage()->clickCell(1, 0);
    EXPECT_EQ(factoryPage()->editor(), nullptr);
}

TEST_F(FactoryWindow, NoScaleOrOffsetWithoutAResolutionRead) {
    start(1);
    sensor->setFault(SimFault::Silent);
    ASSERT_TRUE(runSequence([&] { frame->selectPage(kFactoryPage); }, "Unable to read sensor field F."));
    sensor->setFault(SimFault::None);
    // All ten rows get an acceptable entry, so no empty or malformed row is refused first and
    // apply() reaches the check for values never read.
    for (int row = 0; row < 10; ++row) edit(row, "1");
    app->sensorComm().getLog()->clear();
    factoryPage()->apply();
    EXPECT_TRUE(waitForStatus("The sensor's values have not all been read. Refresh the page, then apply the changes."));
    EXPECT_TRUE(writtenFields().empty());
}

TEST_F(FactoryWindow, AResolutionReadAsZeroIsNotDividedBy) {
    start(1);
    sensor->setStoredField('A', "00000000");
    ASSERT_TRUE(runSequence([&] { frame->onCommand(ID_ESTABLISH_COMM); }));
    showFactoryPage();
    // The gradient is itself valid, so the refusal can only come from the zero resolution. It must
    // come before any field is sent, or the sensor would be left partly written.
    edit(3, "2830");
    factoryPage()->apply();
    EXPECT_EQ(installation->prompter.shown.last(),
              "The resolution read from the sensor is 0, so the scale factor and the offset cannot be computed from it. "
              "Set the resolution on the Output Setup page first.");
    EXPECT_TRUE(writtenFields().empty());
}

}  // namespace veltrano
