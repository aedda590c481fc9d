#include <gtest/gtest.h>

#include <QSettings>

#include "PageWindow.h"
#include "gui/window/CommandIds.h"
#include "gui/pages/MagnetPositionPage.h"
#include "gui/link/PutBackLedger.h"

namespace veltrano {

namespace {

constexpr int kMagnetPage = 1;
const QString kLeaveFailed = "The sensor could not be returned to set-up mode, so";
const QString kPortGone = "Serial communications port COM1 no longer exists";

QString putBackDone(const char* word) {
    return QStringLiteral("Done. The configuration word %1 is stored in the sensor again, without the continuous output "
                          "flag.")
        .arg(QLatin1String(word));
}

QStringList pendingPutBacks() {
    return QSettings(QStringLiteral("Karsholt Systems"), QStringLiteral("Veltrano"))
        .value(QStringLiteral("Setup/PendingPutBacks"))
        .toStringList();
}

// The program against a type-2 sensor on COM1 whose configuration word is 1A0019; the
// continuous-output flag makes it 1E0019.
class PutBackWindow : public PageWindow {
protected:
    void startWithWord(const std::string& word, const QString& finalStatus = "Done") {
        start(1);
        sensor->setStoredField('D', word);
        ASSERT_TRUE(runSequence([&] { frame->onCommand(ID_ESTABLISH_COMM); }, finalStatus));
    }
    MagnetPositionPage* magnetPage() { return static_cast<MagnetPositionPage*>(frame->page(kMagnetPage)); }
    bool startStreaming() {
        frame->selectPage(kMagnetPage);
        return AppInstallation::waitFor([&] { return magnetPage()->streaming() && !frame->busy(); }, 10000);
    }
    int shownStartingWith(const QString& text) {
        int count = 0;
        for (const QString& shown : installation->prompter.shown) count += shown.startsWith(text) ? 1 : 0;
        return count;
    }
    // The program ends and starts again with the same profile, against the same sensor.
    void newRun() {
        ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->closed(); }, 10000));
        auto stored = sensor->storedFields();
        app.reset();
        app = installation->makeApp(QStringLiteral("/CP:1"), /*realPages=*/true);
        sensor = installation->sensor(1);
        for (const auto& [id, value] : stored) sensor->setStoredField(id, value);
        installation->prompter.decide = nullptr;
        ASSERT_TRUE(app->initInstance());
        frame = app->mainFrame();
    }
};

}  // namespace

// The cable comes out at each frame of the magnet page's leave (its set-up frames are the
// version read of the connect, the factory text read, the word and the store command); then
// the sensor comes back while the program reconnects, at the Retry of the port-gone question,
// or in a new run of the program. Whatever the frame, the sensor ends with the word the page
// first read, stored without the flag, and the profile has no put-back left.
TEST_F(PutBackWindow, APutBackCutShortByTheCableIsDoneWhenTheSensorIsBack) {
    messagesStayOpen = true;
    struct Where {
        const char* name;
        int framesTaken;  // set-up frames the sensor takes in before the cable goes; 0: gone already
        bool leaveFails;
    } wheres[] = {
        {"before the leave's first frame", 0, true},
        {"after the version read", 1, true},
        {"after the factory text read", 2, true},
        {"after the word is written", 3, true},
        {"after the store command", 4, true},  // the store is lost with the sensor's power
        {"at the information page's first read", 5, false},
    };
    enum class Back { Reconnect, Retry, NewRun };
    for (Back back : {Back::Reconnect, Back::Retry, Back::NewRun}) {
        for (const auto& where : wheres) {
            std::string context = std::string(where.name) + ", back by " +
                                  (back == Back::Reconnect ? "reconnect" : back == Back::Retry ? "Retry" : "new run");
            SCOPED_TRACE(context);
            startWithWord("1A0019");
            ASSERT_TRUE(startStreaming());
            ASSERT_EQ(sensor->storedField('D'), "1E0019");
            QStringList pendingWhenTold;
            installation->prompter.onMessage = [&](const QString& text) {
                if (!text.startsWith(kLeaveFailed)) return;
                pendingWhenTold = pendingPutBacks();
                if (back == Back::Reconnect) sensor->setFault(SimFault::None);
            };
            // The sensor comes back only once the user has read why it was not put back.
            installation->prompter.decide = [&](const QString& text, Prompter::Answer) {
                if (!text.startsWith(kPortGone)) return Prompter::Yes;
                bool told = shownStartingWith(kLeaveFailed) > 0 || !where.leaveFails;
                if (back == Back::NewRun && told) return Prompter::Cancel;  // the program ends
                if (back == Back::Retry && told) sensor->setFault(SimFault::None);
                return Prompter::Retry;
            };
            if (where.framesTaken == 0) sensor->setFault(SimFault::Vanish);
            else sensor->setFault(SimFault::UnplugAfterFrames, where.framesTaken);
            frame->selectPage(kInfoPage);
            if (where.leaveFails) {
                ASSERT_TRUE(AppInstallation::waitFor([&] { return shownStartingWith(kLeaveFailed) == 1; }, 10000));
                EXPECT_EQ(pendingWhenTold, QStringList{"F=KS254003 V=121A07 D=1A0019"});
                if (back == Back::NewRun) {
                    frame->close();
                    newRun();
                }
                ASSERT_TRUE(waitForStatus(putBackDone("1A0019")));
            } else {
                // The word is back; the cable goes at the information page's first read.
                ASSERT_TRUE(AppInstallation::waitFor([&] { return sensor->fault() == SimFault::Vanish; }, 10000));
                if (back == Back::NewRun) {
                    frame->close();
                    newRun();
                } else if (back == Back::Reconnect) {
                    sensor->setFault(SimFault::None);
                }
                ASSERT_TRUE(waitForStatus("Done"));
                EXPECT_EQ(shownStartingWith(kLeaveFailed), 0);
            }
            EXPECT_EQ(sensor->storedField('D'), "1A0019");
            EXPECT_TRUE(pendingPutBacks().isEmpty());
        }
    }
}

// A sensor whose stored word carries the flag from the start, left by a program that did not
// end its position display: the information page says so and offers to put it back, and the
// magnet page never keeps the flagged word as the one to put back.
TEST_F(PutBackWindow, AFlagLeftOverIsOfferedForPutBackAndNeverWrittenBack) {
    messagesStayOpen = true;
    const QString offer =
        "The sensor's configuration word 1E0019 has the continuous output flag stored: a position display was not ended "
        "properly, and after each start the sensor sends positions instead of answering. Write the word back without the "
        "flag (1A0019) and store it?";
    const QString declined =
        "Done. The sensor's configuration word still has the continuous output flag stored. Refresh this page to put the "
        "word back.";
    start(1);
    installation->prompter.answers = {Prompter::No};
    sensor->setStoredField('D', "1E0019");
    ASSERT_TRUE(runSequence([&] { frame->onCommand(ID_ESTABLISH_COMM); }, declined));
    EXPECT_EQ(installation->prompter.shown, QStringList{offer});
    EXPECT_EQ(installation->prompter.askedLater, QStringList{offer});  // the page's read is not held inside it
    EXPECT_EQ(sensor->storedField('D'), "1E0019");

    app->sensorComm().getLog()->clear();
    ASSERT_TRUE(startStreaming());
    ASSERT_TRUE(runSequence([&] { frame->selectPage(kInfoPage); }));
    EXPECT_EQ(sensor->storedField('D'), "1A0019");
    std::vector<std::string> writes;
    for (const auto& line : transmitted())
        if (line.rfind("TX: [44][Set]", 0) == 0) writes.push_back(line);
    // 1E0019 with the flag on, then 1A0019 back.
    EXPECT_EQ(writes, (std::vector<std::string>{"TX: [44][Set][31][45][30][30][31][39][TERM]",
                                                "TX: [44][Set][31][41][30][30][31][39][TERM]"}));

    sensor->setStoredField('D', "1E0019");
    installation->prompter.shown.clear();
    ASSERT_TRUE(runSequence([&] { frame->onCommand(ID_ESTABLISH_COMM); }, putBackDone("1A0019")));
    EXPECT_EQ(installation->prompter.shown, QStringList{offer});  // answered Yes
    EXPECT_EQ(sensor->storedField('D'), "1A0019");
    EXPECT_TRUE(pendingPutBacks().isEmpty());
}

// The put-back belongs to one sensor: another sensor on the port (another factory text) gets
// nothing, and its own flag is a left-over to offer, not the other sensor's word.
TEST_F(PutBackWindow, AnotherSensorOnThePortGetsNothingOfTheWordKept) {
    messagesStayOpen = true;
    startWithWord("1A0019");
    ASSERT_TRUE(startStreaming());
    sensor->setStoredField('F', "KS254999");  // swapped while streaming: its word is 1E0019 too
    installation->prompter.answers = {Prompter::No};
    frame->selectPage(kInfoPage);
    ASSERT_TRUE(AppInstallation::waitFor(
        [&] { return shownStartingWith("The sensor now on COM1 is not the one whose configuration word") == 1; }, 10000));
    ASSERT_TRUE(AppInstallation::waitFor([&] { return installation->prompter.shown.size() == 2; }, 10000));
    EXPECT_TRUE(installation->prompter.shown.last().startsWith("The sensor's configuration word 1E0019 has the continuous"));
    EXPECT_EQ(sensor->storedField('D'), "1E0019");
    EXPECT_EQ(pendingPutBacks(), QStringList{"F=KS254003 V=121A07 D=1A0019"});
}

// Entries name their sensor by texts that may hold any printable character; an entry this
// version cannot read is kept for whoever wrote it.
TEST(PutBackLedger, EntriesKeepEachSensorsWordApart) {
    QStringList kept = {"written by a later version"};
    PutBackLedger ledger([&] { return kept; }, [&](const QStringList& entries) { kept = entries; });
    PutBackLedger::Sensor odd{"A 1%=B/\\", "121A07"};
    PutBackLedger::Sensor plain{"KS254003", "121A07"};
    ledger.remember(odd, 0x1A0019);
    ledger.remember(plain, 0x000819);
    ledger.remember(plain, 0x000818);
    EXPECT_EQ(ledger.pendingWord(odd), 0x1A0019);
    EXPECT_EQ(ledger.pendingWord(plain), 0x000818);
    EXPECT_EQ(ledger.pendingWord({"KS254003", "0A1819"}), std::nullopt);
    EXPECT_EQ(kept.size(), 3);
    ledger.forget(odd);
    EXPECT_EQ(ledger.pendingWord(odd), std::nullopt);
    EXPECT_EQ(kept, (QStringList{"written by a later version", "F=KS254003 V=121A07 D=000818"}));
}

}  // namespace veltrano
