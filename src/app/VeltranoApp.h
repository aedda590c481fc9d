#pragma once

#include <QPointer>
#include <QString>
#include <QTextStream>
#include <memory>

#include "AppCommHost.h"
#include "MainFrame.h"
#include "core/comm/SensorComm.h"
#include "core/serial/PortOpener.h"

namespace veltrano {

class Prompter;

// The application: reads the install path and the user's settings, loads the language,
// opens the sensor's port (asking when that fails), creates the main window, and writes the
// settings back at the end. It owns the one sensor link for the whole run.
class VeltranoApp {
public:
    VeltranoApp(const QString& commandLine, Prompter& prompter, std::unique_ptr<PortOpener> opener,
                MainFrame::PageFactory pageFactory = {});
    ~VeltranoApp();

    // false: end the program at once (exitInstance still runs).
    bool initInstance();
    int exitInstance();
    // Loads the language and registers the guides as a start does, then says on `out` what it
    // found where; false when the settings, the language's catalogue or its guide is missing.
    bool checkInstallation(QTextStream& out);

    SensorComm& sensorComm() { return sensorComm_; }
    MainFrame* mainFrame() const { return mainFrame_.data(); }
    const QString& installPath() const { return installPath_; }
    bool saveComPort() const { return saveComPort_; }
    int languageCode() const { return languageCode_; }

private:
    bool openPortLoop(int port);
    void registerHelpFiles();

    QString commandLine_;
    Prompter& prompter_;
    std::unique_ptr<PortOpener> opener_;
    MainFrame::PageFactory pageFactory_;
    QString installPath_;
    int languageCode_ = 1;
    bool saveComPort_ = true;
    AppCommHost host_;
    SensorComm sensorComm_;
    QPointer<MainFrame> mainFrame_;
};

}  // namespace veltrano
