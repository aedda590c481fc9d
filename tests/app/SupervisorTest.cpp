#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "DialogWatch.h"
#include "gui/window/CommandIds.h"
#include "gui/window/StatusBarLed.h"
#include "core/comm/SensorComm.h"
#include "core/platform/TimeScale.h"
#include "gui/dialogs/ManualCommDialog.h"

namespace veltrano {

using test::AppInstallation;

namespace {

// The program started on the simulated sensor of COM1, connected and showing page 0.
class ConnectedApp : public ::testing::Test {
protected:
    void start(const QString& settings = {}, const QString& commandLine = {}) {
        installation = std::make_unique<AppInstallation>(settings);
        if (messagesStayOpen) installation->prompter.answerAfterInTurn(test::kMessageBoxDelays);
        app = installation->makeApp(commandLine);
        ASSERT_TRUE(app->initInstance());
        frame = app->mainFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->commState() == 3; }));
    }
    SensorComm& comm() { return app->sensorComm(); }
    StatusBarLed* statusBar() { return frame->statusBar(); }

    std::unique_ptr<AppInstallation> installation;
    std::unique_ptr<VeltranoApp> app;
    QPointer<MainFrame> frame;
    // Messages and questions stay open in an event loop of their own, as real message boxes do.
    bool messagesStayOpen = false;
};

}  // namespace

TEST_F(ConnectedApp, AConnectShowsTheFirstPageWithAGreenLight) {
    start();
    EXPECT_EQ(frame->currentPage(), 0);
    EXPECT_EQ(statusBar()->message(), "Communications established");
    EXPECT_EQ(statusBar()->ledState(), 1);
    EXPECT_EQ(statusBar()->portText(), "COM1");
    EXPECT_FALSE(frame->busy());
}

TEST_F(ConnectedApp, CompletionsGoToTheirRequesterOnly) {
    start();
    auto& pages = installation->pages;
    pages[0]->read('D');
    frame->selectPage(3);  // the page change waits for the read under way
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->currentPage() == 3; }));
    EXPECT_EQ(pages[0]->results, std::vector<int>{1});
    EXPECT_EQ(pages[0]->left, 1);
    pages[3]->read('Q');  // no such field: the read fails
    pages[0]->read('D');  // the page left holds no link: refused at once
    ASSERT_TRUE(AppInstallation::waitFor([&] { return pages[3]->results.size() == 1 && pages[0]->results.size() == 2; }));
    EXPECT_EQ(pages[3]->results, std::vector<int>{0});
    EXPECT_EQ(pages[0]->results, (std::vector<int>{1, 0}));
    EXPECT_EQ(LinkParty::misdelivered(), 0);
}

TEST_F(ConnectedApp, ASensorCommandReestablishesCommunications) {
    start();
    frame->onCommand(ID_SENSOR_CMD_Q);
    EXPECT_EQ(frame->commState(), 2);
    EXPECT_TRUE(frame->busy());
    ASSERT_TRUE(AppInstallation::waitFor([&] { return installation->pages[0]->shown == 2; }));
    EXPECT_EQ(frame->commState(), 3);
    EXPECT_EQ(installation->pages[0]->left, 1);
    EXPECT_FALSE(frame->busy());
}

TEST(Supervisor, AFailedConnectShowsNoPageAndFlashesRed) {
    AppInstallation installation;
    auto app = installation.makeApp();
    installation.sensor(1)->setFault(SimFault::Silent);
    ASSERT_TRUE(app->initInstance());
    MainFrame* frame = app->mainFrame();
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->commState() == 3; }));
    EXPECT_EQ(frame->currentPage(), -1);
    EXPECT_EQ(frame->statusBar()->message(), "Unable to establish communications with the sensor");
    EXPECT_TRUE(frame->statusBar()->flashing());
    // With no page on show a completion is dropped: seen through to where the link drops it.
    long dropped = frame->linkOwnership().droppedCompletions();
    app->sensorComm().requestRead('D');
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->linkOwnership().droppedCompletions() > dropped; }));
    for (auto* page : installation.pages) EXPECT_TRUE(page->results.empty());
}

TEST_F(ConnectedApp, ALostPortIsReopenedWhenItComesBack) {
    start();
    SimulatedSensor* sensor = installation->sensor(1);
    sensor->setFault(SimFault::Vanish);
    comm().requestRead('D');
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->reconnectCount() >= 3; }));
    EXPECT_EQ(statusBar()->message(), "Lost communication with COM1, trying to reconnect...");
    EXPECT_TRUE(statusBar()->flashing());
    EXPECT_TRUE(frame->reconnectTimerOn());
    sensor->setFault(SimFault::None);
    ASSERT_TRUE(AppInstallation::waitFor([&] { return installation->pages[0]->shown == 2; }));
    EXPECT_EQ(frame->reconnectCount(), 0);
    EXPECT_FALSE(frame->reconnectTimerOn());
    EXPECT_EQ(statusBar()->ledState(), 1);
    EXPECT_EQ(comm().getCommError(), 0);
}

// The reconnect is a task like any other: the port is neither closed nor reopened under a
// dialog that holds the link, only once the dialog has closed.
TEST_F(ConnectedApp, TheReconnectWaitsForTheDialogHoldingTheLink) {
    start();
    SimulatedSensor* sensor = installation->sensor(1);
    int attemptsWhileOpen = -1;
    test::whenDialogShows<ManualCommDialog>([&](ManualCommDialog* manual) {
        sensor->setFault(SimFault::Vanish);
        manual->sendBox()->setText("56,41,0D");
        manual->execute();
        ASSERT_TRUE(AppInstallation::waitFor([&] { return statusBar()->message().startsWith("Lost communication"); }));
        attemptsWhileOpen = frame->reconnectCount();
        sensor->setFault(SimFault::None);
        manual->accept();
    });
    frame->onCommand(ID_MANUAL_COMM);
    // After the dialog the page reads again, and then the reconnect connects anew.
    ASSERT_TRUE(AppInstallation::waitFor([&] { return installation->pages[0]->shown == 3 && frame->tasksDone(); }));
    EXPECT_EQ(attemptsWhileOpen, 0);
    EXPECT_EQ(statusBar()->ledState(), 1);
    EXPECT_EQ(comm().getCommError(), 0);
}

TEST_F(ConnectedApp, TheLostLinkTextIsInTheLanguageChosen) {
    start();
    frame->onCommand(ID_LANGUAGE_2);
    installation->sensor(1)->setFault(SimFault::Vanish);
    comm().requestRead('D');
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->reconnectCount() >= 1; }));
    EXPECT_EQ(statusBar()->message(), "Verbindung zu COM1 verloren, neuer Verbindungsversuch...");
    installation->sensor(1)->setFault(SimFault::None);
    frame->onCommand(ID_LANGUAGE_1);
}

TEST_F(ConnectedApp, ElevenFailedAttemptsAskTheUser) {
    messagesStayOpen = true;
    start();
    installation->prompter.answers = {Prompter::Retry, Prompter::Cancel};
    installation->sensor(1)->setFault(SimFault::Vanish);
    comm().requestRead('D');
    QString question = "Serial communications port COM1 no longer exists, please check the connection and retry.";
    std::vector<std::pair<bool, int>> whenAsked;  // timer running, attempts made
    installation->prompter.onMessage = [&](const QString& text) {
        if (text == question) whenAsked.emplace_back(frame->reconnectTimerOn(), frame->reconnectCount());
    };
    ASSERT_TRUE(AppInstallation::waitFor([&] { return installation->prompter.shown.count(question) == 1; }));
    ASSERT_EQ(whenAsked.size(), 1u);
    EXPECT_EQ(whenAsked[0], std::make_pair(false, 11));
    // Retry starts a new series of eleven; Cancel then closes the window.
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->closed(); }));
    EXPECT_EQ(installation->prompter.shown.count(question), 2);
    EXPECT_EQ(whenAsked.at(1), std::make_pair(false, 11));
    EXPECT_EQ(installation->prompter.askedLater.count(question), 2);  // the supervisor is not held inside it
}

// A box already on show when the attempts run out (why an Apply failed, say) is answered before
// the question comes: the two never stack, with the first one's OK hidden under the second.
TEST_F(ConnectedApp, TheRetryQuestionWaitsForTheBoxOnShow) {
    start();
    QString question = "Serial communications port COM1 no longer exists, please check the connection and retry.";
    QString earlier = "a box on show when the cable came out";
    Prompter::Answer answer = Prompter::Cancel;
    installation->prompter.answers = {answer};
    installation->prompter.answerAfterMs = [&] { return installation->prompter.shown.size() == 1 ? 400 : 0; };
    bool askedOverTheBox = false;
    installation->prompter.onMessage = [&](const QString& text) {
        if (text == question) askedOverTheBox = installation->prompter.answering();
    };
    installation->sensor(1)->setFault(SimFault::Vanish);
    comm().requestRead('D');
    QTimer::singleShot(0, frame, [&] { installation->prompter.message(frame, earlier); });
    ASSERT_TRUE(AppInstallation::waitFor([&] { return installation->prompter.shown.count(question) == 1; }));
    EXPECT_EQ(installation->prompter.shown.indexOf(earlier), 0);
    EXPECT_FALSE(askedOverTheBox);
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->closed(); }));
}

TEST_F(ConnectedApp, ChoosingAnotherPortReopensAndShowsTheFirstPage) {
    start();
    installation->prompter.ports = {1, 2};
    frame->onCommand(ID_SELECT_PORT);  // the same port: nothing changes
    EXPECT_EQ(installation->pages[0]->shown, 1);
    frame->onCommand(ID_SELECT_PORT);
    EXPECT_EQ(comm().getPortNumber(), 2);
    EXPECT_EQ(statusBar()->portText(), "COM2");
    // The new sensor is woken and recognised before the first page reads it.
    ASSERT_TRUE(AppInstallation::waitFor([&] { return installation->pages[0]->shown == 2; }));
    EXPECT_EQ(comm().getSensorType(), 1);
    EXPECT_EQ(installation->pages[0]->left, 1);
}

TEST_F(ConnectedApp, ClosingSwitchesTheSensorOffAndDetachesTheWindow) {
    start();
    SimulatedSensor* sensor = installation->sensor(1);
    EXPECT_EQ(sensor->mode(), SimulatedSensor::Mode::SetUp);
    frame->close();
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->closed(); }));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(sensor->mode(), SimulatedSensor::Mode::Off);
    EXPECT_EQ(installation->pages[0]->left, 1);
}

TEST(Supervisor, ManualPowerWakesTheSensorTheUserSwitchesOn) {
    // The sensor takes a wake-up frame only in its first 500 ms after power-up, and two threads
    // must run in that time to send one: scaled down, that window is too short for a loaded
    // machine (at a fifth it failed now and then), so this test runs in real time, as a user does.
    TimeScale::setFactor(1.0);
    struct ScaleBack {
        ~ScaleBack() { TimeScale::setFactor(0.02); }
    } scaleBack;
    AppInstallation installation("ManualPowerMode=1\n");
    auto app = installation.makeApp();
    installation.prompter.onMessage = [&](const QString& text) {
        if (text.startsWith("Switch the sensor on now")) installation.sensor(1)->setRtsAsserted(false);
    };
    ASSERT_TRUE(app->initInstance());
    MainFrame* frame = app->mainFrame();
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->commState() == 3; }, 30000));  // 3 s of wake-ups
    EXPECT_EQ(frame->currentPage(), 0);
    EXPECT_EQ(app->sensorComm().getVersion(), "121A07");
    EXPECT_EQ(app->sensorComm().getSensorType(), 2);
    EXPECT_EQ(installation.prompter.shown.size(), 2);
    EXPECT_FALSE(app->sensorComm().keepAliveRunning());
}

TEST(Supervisor, ManualPowerCancelReadsTheVersionWithoutWakeUps) {
    AppInstallation installation("ManualPowerMode=1\n");
    installation.prompter.answers = {Prompter::Cancel};
    installation.prompter.answerAfterInTurn(test::kMessageBoxDelays);
    auto app = installation.makeApp();
    ASSERT_TRUE(app->initInstance());
    MainFrame* frame = app->mainFrame();
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->commState() == 3; }));
    EXPECT_EQ(installation.prompter.shown.size(), 1);  // no "switch on now"
    EXPECT_EQ(frame->currentPage(), -1);             // the sensor stayed off
    EXPECT_EQ(installation.sensor(1)->framesReceived(), 0);
}

TEST(Supervisor, ManualPowerConnectsToASimulatedSensorNobodySwitches) {
    // The demo's simulated sensor on a cable without power switching: OK on both questions
    // (switched off, switched on) and the wake-ups find it.
    AppInstallation installation("ManualPowerMode=1\n");
    auto app = installation.makeApp();
    installation.openerForTests()->setSimulatedPowerByHand(true);
    ASSERT_TRUE(app->initInstance());
    MainFrame* frame = app->mainFrame();
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->commState() == 3; }, 30000));
    EXPECT_EQ(frame->currentPage(), 0);
    EXPECT_EQ(app->sensorComm().getSensorType(), 2);
    EXPECT_EQ(installation.prompter.shown.size(), 2);
}

TEST_F(ConnectedApp, ClicksAreIgnoredWhileBusy) {
    start();
    QListWidget* list = frame->navigationList();
    frame->onSetBusy(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(frame->currentPage(), 0);
    frame->onSetBusy(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(frame->currentPage(), 2);
    // A click on the page on show, or below the items, changes nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
    EXPECT_EQ(installation->pages[2]->shown, 1);
}

TEST_F(ConnectedApp, TheRefreshButtonRereadsThePageOnShow) {
    start();
    QTest::mouseClick(frame->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(AppInstallation::waitFor([&] { return installation->pages[0]->shown == 2; }));
    EXPECT_EQ(installation->pages[0]->left, 0);
}

}  // namespace veltrano
