/*
 * Builds the settings text a test program runs on, starts the program on it with simulated
 * sensors, and pumps the Qt event loop until a condition holds. The installation's settings have
 * to be in place before makeApp, which reads the port map from them. RunningApp does these steps
 * in order and then waits for the connection.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QThread>

#include "core/platform/InstallLayout.h"

namespace veltrano::test {

AppInstallation::AppInstallation(const QString& extraSettings, bool withPath, bool withHelp) {
    QString content = QStringLiteral("[Karsholt Systems\\Veltrano]\n");
    if (withPath) content += QStringLiteral("Path=%1\n").arg(VELTRANO_TEST_SHARE_DIR);
    // The installation's password in its derived form, with few rounds to keep the tests quick.
    content += QStringLiteral("UnlockPassword=pbkdf2-sha256:1000:5f1c9e2a7b3d4086:"
                              "2633258794231cafa99a0f0eb57236b6907d6a21bc8d6af342d5d32dffae6746\n");
    // Lines without a section header of their own still fall in the main section here. The text
    // must end with a newline, since the next section header is appended directly.
    content += extraSettings;
    if (withHelp)
        content += QStringLiteral("[Karsholt Systems\\Veltrano\\Help Files]\nLang1=help/en/index.html\nLang2=help/de/index.html\n");
    content += QStringLiteral("[Karsholt Systems\\Veltrano\\Ports]\nCOM1=sim:2\nCOM2=sim:1\nCOM3=sim:0\n"
                              "COM7=/dev/nonexistent-veltrano\n");
    content += QString::fromStdString(ScopedSettings::standardBounds());
    settings_ = std::make_unique<ScopedSettings>(content.toStdString());
}

AppInstallation::~AppInstallation() = default;

std::unique_ptr<VeltranoApp> AppInstallation::makeApp(const QString& commandLine, bool realPages) {
    PortMap map;
    map.loadFromSettings();
    auto opener = std::make_unique<SystemPortOpener>(map);
    // Kept without ownership, because the pointer moves into the program below; sensor() reaches
    // the simulated sensors of the latest makeApp through it.
    opener_ = opener.get();
    pages.clear();
    // The factory captures this installation, so the installation must outlive the program. It
    // ignores the index: `pages` follows the order of creation.
    auto factory = [this](int) {
        auto* page = new RecordingPage();
        pages.push_back(page);
        return page;
    };
    if (realPages) return std::make_unique<VeltranoApp>(commandLine, prompter, std::move(opener));
    return std::make_unique<VeltranoApp>(commandLine, prompter, std::move(opener), factory);
}

int AppInstallation::profileValue(const QString& name, int fallback) {
    QSettings profile(QStringLiteral("Karsholt Systems"), QStringLiteral("Veltrano"));
    return profile.value(QStringLiteral("Setup/") + name, fallback).toInt();
}

void AppInstallation::setProfileValue(const QString& name, int value) {
    QSettings profile(QStringLiteral("Karsholt Systems"), QStringLiteral("Veltrano"));
    profile.setValue(QStringLiteral("Setup/") + name, value);
}

bool AppInstallation::waitFor(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that comes true in the last round still
    // counts, and a timeout of 0 still tests once.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

RunningApp::RunningApp(const QString& settings, const QString& commandLine, bool realPages) : installation(settings) {
    app = installation.makeApp(commandLine, realPages);
    // EXPECT lets the constructor go on after a failure, so `frame` may be null; the check below
    // then fails without waiting.
    EXPECT_TRUE(app->initInstance());
    frame = app->mainFrame();
    EXPECT_TRUE(frame && AppInstallation::waitFor([&] { return frame->commState() == 3; }));
}

QString installedShareDir() { return QString::fromStdString(InstallLayout::resolve(VELTRANO_TEST_SHARE_DIR)); }

}  // namespace veltrano::test
