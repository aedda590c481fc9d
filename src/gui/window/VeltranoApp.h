#pragma once

#include <QPointer>
#include <QString>
#include <QTextStream>
#include <memory>

#include "gui/link/AppCommHost.h"
#include "ExitRequests.h"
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
    // The signals and the session's end that close the window as its own close does.
    ExitRequests* exitRequests() const { return exitRequests_.get(); }
    // The program's exit status after its event loop ended with `loopStatus`.
    int exitStatus(int loopStatus) const { return exitRequests_ ? exitRequests_->exitStatus(loopStatus) : loopStatus; }
    const QString& installPath() const { return installPath_; }
    bool saveComPort() const { return saveComPort_; }
    int languageCode() const { return languageCode_; }

private:
    // Lines of the communication log kept in memory unless the settings say otherwise ("LogLinesInMemory").
    static constexpr size_t kLogLinesInMemory = 1000000;

    bool openPortLoop(int port);
    void startLogFile();
    void registerHelpFiles();

    QString commandLine_;
    Prompter& prompter_;
    std::unique_ptr<PortOpener> opener_;
    MainFrame::PageFactory pageFactory_;
    QString installPath_;
    int languageCode_ = 1;
    bool saveComPort_ = true;
    size_t logLinesInMemory_ = kLogLinesInMemory;
    AppCommHost host_;
    SensorComm sensorComm_;
    QPointer<MainFrame> mainFrame_;
    std::unique_ptr<ExitRequests> exitRequests_;
};

}  // namespace veltrano
