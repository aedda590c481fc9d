#pragma once

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <vector>

#include "MainFrameLayout.h"
#include "core/comm/CompletionTarget.h"

class QListWidget;
class QPushButton;

namespace veltrano {

class BusyInputFilter;
class CommHost;
class PortOpener;
class MainMenu;
class Prompter;
class SensorComm;
class SensorPage;
class StatusBarLed;

// The program's one window: navigation list, page area, refresh button, status bar and menu.
// It is the link's completion target and the connection supervisor: it establishes contact,
// routes each completion to itself or to the page on show, reconnects a lost port every
// 500 ms, and switches the sensor off when it closes.
class MainFrame : public QMainWindow, public CompletionTarget {
    Q_OBJECT
public:
    // Makes the pages by index (the real pages, unless a test brings its own).
    using PageFactory = std::function<SensorPage*(int index)>;

    MainFrame(SensorComm* sensorComm, Prompter& prompter, PageFactory pageFactory = {});
    ~MainFrame() override;

    // Builds menu, status bar, list, button and pages, then posts the establish command.
    void create();
    void selectPage(int index);
    // Where the Vexal dialog opens its own port, and its message host.
    void setVexalEnvironment(PortOpener* opener, CommHost* host) {
        vexalOpener_ = opener;
        vexalHost_ = host;
    }

    // CompletionTarget: called on the worker thread, handled on the window thread.
    void postCompletion(unsigned message, int result) override;

    int currentPage() const { return currentPage_; }
    int commState() const { return commState_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    SensorPage* page(int index) const { return pages_.at(static_cast<size_t>(index)); }
    StatusBarLed* statusBar() const { return statusBar_; }
    MainMenu* menu() const { return menu_; }
    QListWidget* navigationList() const { return navList_; }
    QPushButton* refreshButton() const { return refreshButton_; }
    QWidget* clientArea() const { return client_; }
    bool busy() const;
    int reconnectCount() const { return reconnectCount_; }
    bool reconnectTimerOn() const { return reconnectTimerOn_ != 0; }
    bool manualPowerMode() const { return manualPowerMode_ == 1; }

public slots:
    void onSetBusy(int on);
    void onSetStatus(const QString& text);
    void onSetLed(int state);
    void onCommLost();
    void onEstablishComm();
    void onCommand(int commandId);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readFeatureFlags();
    SensorPage* makePage(int index);
    void createNavigationList();
    void createPages();
    void layoutClient();
    void retranslate();
    void handleCommComplete(int result);
    void reconnectTick();
    void selectPort();
    void sendSensorCommand(int state, char field);
    void transferParameters(int mode);
    void manualCommunications();
    void showHelp();
    void showAbout();
    void switchLanguage(int code);
    void postClose();
    QString text(int id) const;

    SensorComm* sensorComm_;
    Prompter& prompter_;
    PageFactory pageFactory_;
    QWidget* client_ = nullptr;
    QListWidget* navList_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    StatusBarLed* statusBar_ = nullptr;
    MainMenu* menu_ = nullptr;
    BusyInputFilter* busyFilter_ = nullptr;
    std::vector<SensorPage*> pages_;
    QRect pageRect_;
    int manualPowerMode_ = 0;
    int enableVexal_ = 0;
    int enableTempComp_ = 0;
    int currentPage_ = -1;
    int commState_ = -1;
    int reconnectBusy_ = 0;
    int reconnectCount_ = 0;
    int reconnectTimerOn_ = 0;
    QTimer reconnectTimer_;
    bool closeSequenceDone_ = false;
    int lastSupervisorMessage_ = 0;
    PortOpener* vexalOpener_ = nullptr;
    CommHost* vexalHost_ = nullptr;  // catalogue id of the supervisor's last message, for a language switch
};

}  // namespace veltrano
