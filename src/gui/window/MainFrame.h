#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include "CloseSequence.h"
#include "MainFrameLayout.h"
#include "gui/window/StatusText.h"
#include "gui/link/LinkOwnership.h"
#include "gui/link/MainWindowSink.h"
#include "gui/link/PutBackLedger.h"
#include "gui/link/LinkScheduler.h"

class QListWidget;
class QPushButton;

namespace veltrano {

class BusyInputFilter;
class CatalogueMessage;
class CommHost;
class ConnectionSupervisor;
class PortOpener;
class MainMenu;
class NoSensorHelp;
class Prompter;
class SensorComm;
class SensorPage;
class StatusBarLed;
class VexalDialog;
class TransferHost;

// The program's one window: navigation list, page area, refresh button, status bar and menu.
// It builds the window and dispatches commands. Whatever needs the sensor link runs as a task
// of its link scheduler (see there); the connection supervisor keeps the window in contact
// with the sensor, the transfer host runs the dialogs that talk to the sensor on their own, and
// the close sequence ends the program with the sensor left in order.
class MainFrame : public QMainWindow, public MainWindowSink {
    Q_OBJECT
public:
    // Makes the pages by index (the real pages, unless a test brings its own).
    using PageFactory = std::function<SensorPage*(int index)>;

    MainFrame(SensorComm* sensorComm, Prompter& prompter, PageFactory pageFactory = {});
    ~MainFrame() override;

    // Builds menu, status bar, list, button and pages, then posts the establish command.
    void create();
    // Shows page `index`, once the page on show has left and the link is free.
    void selectPage(int index);
    using ExitOrigin = CloseSequence::Origin;
    // Every way of ending comes here: the work under way finishes, the page on show leaves,
    // the sensor is switched off and the window closes (see CloseSequence).
    void requestExit(ExitOrigin origin = ExitOrigin::Window);
    // What ending the program now would leave undone, one part a line; empty when nothing.
    CatalogueMessage unfinishedWork() const;
    // The ports: where the Vexal dialog opens its own and the port dialog adds the user's; and
    // the Vexal dialog's message host.
    void setVexalEnvironment(PortOpener* opener, CommHost* host) {
        vexalOpener_ = opener;
        vexalHost_ = host;
    }

    // The Vexal dialog on show, or null.
    VexalDialog* vexalDialog() const;

    int currentPage() const { return currentPage_; }
    int commState() const { return static_cast<int>(scheduler_->state()); }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    SensorPage* page(int index) const { return pages_.at(static_cast<size_t>(index)); }
    StatusBarLed* statusBar() const { return statusBar_; }
    MainMenu* menu() const { return menu_; }
    QListWidget* navigationList() const { return navList_; }
    QPushButton* refreshButton() const { return refreshButton_; }
    QWidget* clientArea() const { return client_; }
    const NoSensorHelp* noSensorHelp() const { return noSensorHelp_; }
    LinkOwnership& linkOwnership() { return link_; }
    PutBackLedger& putBacks() { return putBacks_; }
    bool busy() const;
    // No task runs or waits.
    bool tasksDone() const { return scheduler_->done(); }
    // ... and no request is out.
    bool idle() const { return tasksDone() && !link_.outstanding(); }
    // The page on show has left and holds no link (after a task that did not give it back).
    bool pageLeft() const { return scheduler_->pageLeft(); }
    // The close sequence has ended and the window has closed.
    bool closed() const;
    int reconnectCount() const;
    bool reconnectTimerOn() const;
    bool manualPowerMode() const { return manualPowerMode_ == 1; }

signals:
    // The close sequence has ended and the window has closed.
    void closeFinished();

public:
    // What pages and the link post (see MainWindowMessages).
    void onSetBusy(int on) override;
    void onSetStatus(const StatusText& text) override;
    // The page's status, with the note of a backup just saved.
    QString composedPageStatus() const;
    void onSetLed(int state) override;
    void onCommLost() override;
    void onEstablishComm() override;
    void onCommand(int commandId);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readFeatureFlags();
    SensorPage* makePage(int index);
    void createNavigationList();
    void showHighlightedPage();
    void createPages();
    void createLinkParts();
    void layoutClient();
    void retranslate();
    void updateBusy();

    bool leaveShownPage(std::function<void()> left);
    void showPage(int index);
    void connectComplete(int result);
    void sayLost(int port);
    void saySupervisorWord(int textId);
    void showSavedNote(const StatusText& note);

    void refresh();
    void selectPort();
    void confirmSensorCommand(LinkScheduler::LinkState state, char field, int questionId);
    void tellInputWaits(int textId);
    void keepPageChoice(int row);
    void showKeptPage();
    QString portDescription() const;
    std::string informationFactoryText() const;
    void showHelp();
    void showAbout();
    void showVexal();
    void openLogFolder();
    void switchLanguage(int code);
    void createCloseSequence();
    SensorPage* shownPage() const;
    void postClose();
    QString text(int id) const;

    SensorComm* sensorComm_;
    Prompter& prompter_;
    PageFactory pageFactory_;
    LinkOwnership link_;
    PutBackLedger putBacks_;  // in the user's profile
    QWidget* client_ = nullptr;
    QListWidget* navList_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    NoSensorHelp* noSensorHelp_ = nullptr;
    StatusBarLed* statusBar_ = nullptr;
    MainMenu* menu_ = nullptr;
    BusyInputFilter* busyFilter_ = nullptr;
    std::vector<SensorPage*> pages_;
    QRect pageRect_;
    int manualPowerMode_ = 0;
    int enableVexal_ = 0;
    int enableTempComp_ = 0;
    int currentPage_ = -1;
    ConnectionSupervisor* supervisor_ = nullptr;
    LinkScheduler* scheduler_ = nullptr;
    TransferHost* transfers_ = nullptr;
    CloseSequence* closing_ = nullptr;
    bool postedBusy_ = false;
    int lastSupervisorMessage_ = 0;  // catalogue id of the supervisor's last message, for a language switch
    static constexpr int kInputWaitsText = 470;
    static constexpr int kPageWaitsText = 363;
    std::optional<int> keptPage_;  // a page clicked while the window was busy
    std::optional<QString> statusBeforeWait_;  // the status line a dropped click replaced with the word that the program waits
    StatusText pageStatus_;  // the page's last status text, and how it was shown
    QString pageStatusShown_;
    // Where the last backup was saved, said beside the page's status until the next task starts,
    // so that the page's read afterwards does not hide it.
    std::optional<StatusText> savedNote_;
    QPointer<VexalDialog> vexal_;
    PortOpener* vexalOpener_ = nullptr;
    CommHost* vexalHost_ = nullptr;
};

}  // namespace veltrano
