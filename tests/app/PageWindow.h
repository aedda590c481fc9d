#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

#include "AppTestSupport.h"
#include "DialogWatch.h"
#include "gui/window/StatusBarLed.h"
#include "core/comm/SensorComm.h"
#include "gui/pages/OutputSetupPage.h"
#include "gui/pages/SensorInfoPage.h"

namespace veltrano {

using test::AppInstallation;

constexpr int kInfoPage = 0;
constexpr int kOutputPage = 2;

// The program with its own pages, connected to the simulated sensor of a port
// (COM1 type 2, COM2 type 1, COM3 type 0).
class PageWindow : public ::testing::Test {
protected:
    void start(int port, const QString& settings = {}) {
        app.reset();
        installation.reset();
        installation = std::make_unique<AppInstallation>(settings);
        if (messagesStayOpen) installation->prompter.answerAfterInTurn(test::kMessageBoxDelays);
        app = installation->makeApp(QStringLiteral("/CP:%1").arg(port), /*realPages=*/true);
        ASSERT_TRUE(app->initInstance());
        frame = app->mainFrame();
        ASSERT_TRUE(waitForStatus("Done"));  // the information page has read the sensor
        sensor = installation->sensor(port);
    }
    // Waits until the status bar says `text` and no request runs any more.
    bool waitForStatus(const QString& text) {
        return AppInstallation::waitFor([&] { return status() == text && !frame->busy(); });
    }
    // Runs `action`, which starts a sequence, and waits for the sequence's last status.
    bool runSequence(const std::function<void()>& action, const QString& finalStatus = "Done") {
        frame->statusBar()->setMessage(QString());
        action();
        return waitForStatus(finalStatus);
    }
    QString status() { return frame->statusBar()->message(); }
    SensorInfoPage* infoPage() { return static_cast<SensorInfoPage*>(frame->page(kInfoPage)); }
    OutputSetupPage* outputPage() { return static_cast<OutputSetupPage*>(frame->page(kOutputPage)); }
    std::vector<std::string> transmitted() {
        std::vector<std::string> lines;
        for (const auto& line : app->sensorComm().getLog()->lines())
            if (line.rfind("TX: ", 0) == 0) lines.push_back(line);
        return lines;
    }
    void showOutputPage() {
        ASSERT_TRUE(runSequence([&] { frame->selectPage(kOutputPage); }));
        app->sensorComm().getLog()->clear();
    }
    // Clicks Apply, or Unlock, and waits until the user has answered what they asked.
    void applyAndAnswer() { answered([&] { outputPage()->apply(); }); }
    void unlockAndAnswer() { answered([&] { outputPage()->unlock(); }); }
    void answered(const std::function<void()>& click) {
        click();
        EXPECT_TRUE(AppInstallation::waitFor([&] { return !outputPage()->asking(); }));
    }
    bool applyAndWait(const QString& finalStatus = "Done") {
        return runSequence([&] { outputPage()->apply(); }, finalStatus);
    }
    static bool hasFocus(QWidget* widget) { return widget->window()->focusWidget() == widget; }
    // Runs `act` on the next modal dialog that opens.
    static void onNextDialog(std::function<void(QWidget*)> act) { test::whenDialogShows<QWidget>(std::move(act)); }

    std::unique_ptr<AppInstallation> installation;
    std::unique_ptr<VeltranoApp> app;
    MainFrame* frame = nullptr;
    SimulatedSensor* sensor = nullptr;
    // Messages and questions stay open in an event loop of their own, as real message boxes do,
    // for test::kMessageBoxDelays in turn (set before start()).
    bool messagesStayOpen = false;
};

inline std::string readLine(char field) { return std::string("TX: [") + QString::asprintf("%02X", field).toStdString() + "][Get][TERM]"; }


}  // namespace veltrano
