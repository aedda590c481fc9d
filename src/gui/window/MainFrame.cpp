#include "MainFrame.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QMetaObject>
#include <QPushButton>
#include <QUrl>

#include "gui/dialogs/AboutDialog.h"
#include "gui/support/AppIcons.h"
#include "gui/support/BusyInputFilter.h"
#include "gui/link/ConnectionSupervisor.h"
#include "CloseSequence.h"
#include "CommandIds.h"
#include "MainMenu.h"
#include "NoSensorHelp.h"
#include "gui/support/Profile.h"
#include "gui/support/Prompter.h"
#include "StatusBarLed.h"
#include "TransferHost.h"
#include "gui/support/UserPorts.h"
#include "gui/support/LanguageManager.h"
#include "core/comm/CommLogFile.h"
#include "core/comm/SensorComm.h"
#include "core/config/RegistryConfig.h"
#include "core/text/TextFormat.h"
#include "gui/link/MainWindowMessages.h"
#include "gui/dialogs/CommProgressDialog.h"
#include "gui/pages/CommLogPage.h"
#include "gui/pages/FactoryParamsPage.h"
#include "gui/pages/MagnetPositionPage.h"
#include "gui/pages/OutputSetupPage.h"
#include "gui/pages/SensorInfoPage.h"
#include "gui/pages/SensorPage.h"
#include "gui/pages/TempCompPage.h"
#include "gui/dialogs/VexalDialog.h"

namespace veltrano {

namespace {

constexpr int kListLabels[] = {110, 261, 168, 188, 214, 253};
constexpr bool kWrenchImage[] = {false, false, true, false, true, true};

QString formatted(const QString& pattern, const std::vector<FormatArg>& args) {
    return QString::fromStdString(TextFormat::format(pattern.toStdString(), args));
}

}  // namespace

MainFrame::MainFrame(SensorComm* sensorComm, Prompter& prompter, PageFactory pageFactory)
    : sensorComm_(sensorComm),
      prompter_(prompter),
      pageFactory_(std::move(pageFactory)),
      link_(sensorComm),
      putBacks_([] { return Profile::getStringList(QStringLiteral("Setup"), QStringLiteral("PendingPutBacks")); },
                [](const QStringList& entries) {
                    Profile::writeStringList(QStringLiteral("Setup"), QStringLiteral("PendingPutBacks"), entries);
                }) {
    setWindowIcon(AppIcons::programIcon());
    MainWindowMessages::setMainWindow(this, this);
    readFeatureFlags();
    createLinkParts();
    busyFilter_ = new BusyInputFilter(this);
    busyFilter_->setOnDropped([this] { tellInputWaits(kInputWaitsText); });
    if (!pageFactory_) pageFactory_ = [this](int index) { return makePage(index); };
}

MainFrame::~MainFrame() {
    supervisor_->shutDown();
    if (VexalDialog* vexal = vexalDialog()) vexal->closeDialog();
    if (MainWindowMessages::mainWindow() == this) MainWindowMessages::setMainWindow(nullptr, nullptr);
    // The link outlives the window: it must post nothing more to it.
    link_.detach();
    // The dialogs on show and the link's parts go while the link they talk to still exists, and
    // tell the half-gone window nothing more.
    scheduler_->disconnect(this);
    supervisor_->disconnect(this);
    transfers_->disconnect(this);
    qDeleteAll(findChildren<QDialog*>(Qt::FindDirectChildrenOnly));
    delete transfers_;
    delete supervisor_;
    delete scheduler_;
    for (SensorPage* page : pages_) delete page;  // while the link's owner still exists
    pages_.clear();
}

void MainFrame::readFeatureFlags() {
    RegistryConfig config;
    if (config.setStorage(RegistryConfig::kProductKey, 0) != 1) return;
    manualPowerMode_ = static_cast<int>(config.getValue("ManualPowerMode", 0L));
    enableVexal_ = static_cast<int>(config.getValue("EnableVexal", 0L));
    enableTempComp_ = static_cast<int>(config.getValue("EnableTempComp", 0L));
}

SensorPage* MainFrame::makePage(int index) {
    switch (index) {
    case 0: return new SensorInfoPage(prompter_, putBacks_);
    case 1: return new MagnetPositionPage(prompter_, putBacks_);
    case 2: return new OutputSetupPage(prompter_);
    case 3: return new CommLogPage(prompter_);
    case 4: return new FactoryParamsPage(prompter_);
    case 5: return new TempCompPage(prompter_);
    default: return new SensorPage();  // the pages of later versions
    }
}

// The scheduler sees the page on show only through these: it stays free of widgets.
void MainFrame::createLinkParts() {
    supervisor_ = new ConnectionSupervisor(sensorComm_, link_, prompter_, this, manualPowerMode_ == 1, this);
    LinkScheduler::ShownPage shownPage{
        [this] { return currentPage_ != -1; },
        [this](std::function<void()> left) { return leaveShownPage(std::move(left)); },
        [this] {
            SensorPage* page = pages_[static_cast<size_t>(currentPage_)];
            link_.setHolder(page);
            page->getCurrentValues();
        }};
    scheduler_ = new LinkScheduler(link_, supervisor_, std::move(shownPage), this);
    supervisor_->setScheduler(scheduler_);
    transfers_ = new TransferHost(this, link_, *scheduler_, supervisor_, prompter_, manualPowerMode_ == 0, this);
    connect(scheduler_, &LinkScheduler::taskStarting, this, [this] { savedNote_.reset(); });
    connect(scheduler_, &LinkScheduler::busyChanged, this, &MainFrame::updateBusy);
    connect(supervisor_, &ConnectionSupervisor::said, this, &MainFrame::saySupervisorWord);
    connect(supervisor_, &ConnectionSupervisor::lost, this, &MainFrame::sayLost);
    connect(supervisor_, &ConnectionSupervisor::connected, this, &MainFrame::connectComplete);
    connect(supervisor_, &ConnectionSupervisor::portChanged, this, [this](int port) { statusBar_->setPort(port); });
    connect(supervisor_, &ConnectionSupervisor::closeAsked, this, &MainFrame::postClose);
    connect(supervisor_, &ConnectionSupervisor::portOpenFailed, this, [this] { requestExit(); });
    connect(transfers_, &TransferHost::sensorRestarts, this,
            [this] { supervisor_->queueEstablish(LinkScheduler::Placement::First); });
    connect(transfers_, &TransferHost::saved, this, &MainFrame::showSavedNote);
    createCloseSequence();
}

void MainFrame::createCloseSequence() {
    CloseSequence::Window window;
    window.widget = this;
    window.shownPage = [this] { return shownPage(); };
    window.pages = [this] { return pages_; };
    window.say = [this](int textId) { saySupervisorWord(textId); };
    window.closeVexal = [this] {
        if (VexalDialog* vexal = vexalDialog()) vexal->closeDialog();
    };
    window.close = [this] { QMainWindow::close(); };
    closing_ = new CloseSequence(std::move(window), {sensorComm_, link_, *scheduler_, *supervisor_, *transfers_}, prompter_,
                                 manualPowerMode_ != 0, this);
}

int MainFrame::reconnectCount() const { return supervisor_->reconnectCount(); }

bool MainFrame::reconnectTimerOn() const { return supervisor_->reconnectTimerOn(); }

QString MainFrame::text(int id) const { return LanguageManager::instance().string(id); }

void MainFrame::create() {
    client_ = new QWidget(this);
    setCentralWidget(client_);
    client_->installEventFilter(this);
    menu_ = new MainMenu(menuBar(), enableVexal_ == 1, [this](int id) { onCommand(id); },
                         [this] { return sensorComm_->getSensorType(); }, this);
    statusBar_ = new StatusBarLed(client_);
    statusBar_->setPort(sensorComm_->getPortNumber());
    createNavigationList();
    refreshButton_ = new QPushButton(client_);
    refreshButton_->setProperty("controlId", IDC_REFRESH_BUTTON);
    QFont buttonFont = refreshButton_->font();
    buttonFont.setPointSize(18);
    refreshButton_->setFont(buttonFont);
    connect(refreshButton_, &QPushButton::clicked, this, [this] {
        QMetaObject::invokeMethod(this, [this] { onCommand(ID_REFRESH); }, Qt::QueuedConnection);
    });
    createPages();
    noSensorHelp_ = new NoSensorHelp(client_, [this] { onCommand(ID_SELECT_PORT); }, [this] { onCommand(ID_ESTABLISH_COMM); });
    retranslate();
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this, &MainFrame::retranslate);
    MainWindowMessages::postEstablishComm();
}

void MainFrame::createNavigationList() {
    navList_ = new QListWidget(client_);
    navList_->setProperty("controlId", IDC_NAV_LIST);
    navList_->setSelectionMode(QAbstractItemView::SingleSelection);
    navList_->setIconSize(QSize(16, 16));
    int items = enableTempComp_ == 1 ? 6 : 5;
    for (int index = 0; index < items; ++index) {
        auto* item = new QListWidgetItem(QIcon(kWrenchImage[index] ? AppIcons::wrenchImage() : AppIcons::infoImage()),
                                         QString(), navList_);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    connect(navList_, &QListWidget::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || index.row() == currentPage_) return;
        selectPage(index.row());
    });
    // The keys that move the highlight show its page too, once the list has moved it. (Taking
    // the focus also makes an item current, and that must not start a page before the sensor
    // answers.)
    navList_->installEventFilter(this);
    busyFilter_->keepClicksOn(navList_, [this](int row) { keepPageChoice(row); });
}

void MainFrame::showHighlightedPage() {
    int row = navList_->currentRow();
    if (row >= 0 && row != currentPage_) selectPage(row);
}

void MainFrame::createPages() {
    int count = enableTempComp_ == 1 ? 6 : 5;
    for (int index = 0; index < count; ++index) {
        SensorPage* page = pageFactory_(index);
        page->makeDialog(client_, sensorComm_);
        page->setLinkOwnership(&link_);
        pages_.push_back(page);
    }
}

void MainFrame::retranslate() {
    setWindowTitle(text(119));
    for (int index = 0; index < navList_->count(); ++index) navList_->item(index)->setText(text(kListLabels[index]));
    refreshButton_->setText(text(166));
    refreshButton_->setToolTip(text(475));
    navList_->setToolTip(text(382));
    menu_->retranslate();
    statusBar_->retranslate();
    noSensorHelp_->retranslate();
    if (lastSupervisorMessage_) {
        statusBar_->setMessage(text(lastSupervisorMessage_));
    } else if (statusBar_->message() == pageStatusShown_) {
        pageStatusShown_ = composedPageStatus();
        statusBar_->setMessage(pageStatusShown_);
    }
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) layoutClient();
    if (watched == navList_ && event->type() == QEvent::KeyPress)
        QMetaObject::invokeMethod(this, [this] { showHighlightedPage(); }, Qt::QueuedConnection);
    return QMainWindow::eventFilter(watched, event);
}

void MainFrame::layoutClient() {
    if (!navList_) return;
    QRect client = client_->rect();
    int statusHeight = statusBar_->height();
    statusBar_->setGeometry(0, client.height() - statusHeight, client.width(), statusHeight);
    MainFrameLayout layout = MainFrameLayout::compute(client, client.height() - statusHeight);
    pageRect_ = layout.page;
    navList_->setGeometry(layout.navigation);
    refreshButton_->setGeometry(layout.refreshButton);
    if (currentPage_ != -1) pages_[currentPage_]->setGeometry(pageRect_);
    if (noSensorHelp_) noSensorHelp_->setGeometry(pageRect_);
}

bool MainFrame::busy() const { return busyFilter_->busy(); }

// The page on show leaves as on a page change: false when it has left at once, true when it
// still puts its sensor back and calls `left` when done.
bool MainFrame::leaveShownPage(std::function<void()> left) {
    SensorPage* page = pages_[static_cast<size_t>(currentPage_)];
    page->setNewValues();
    if (!page->leaving()) return false;
    connect(page, &SensorPage::leaveFinished, this, std::move(left), Qt::SingleShotConnection);
    return true;
}

void MainFrame::showPage(int index) {
    if (currentPage_ != -1 && currentPage_ != index) pages_[static_cast<size_t>(currentPage_)]->hide();
    noSensorHelp_->hide();
    SensorPage* page = pages_[static_cast<size_t>(index)];
    page->setGeometry(pageRect_);
    page->show();
    currentPage_ = index;
    navList_->setCurrentRow(index);
    scheduler_->givePageBack();
}

void MainFrame::selectPage(int index) {
    if (index < 0 || index >= pageCount()) return;
    scheduler_->queue(true, [this, index](const LinkTaskHandle&) { showPage(index); });
}

// ------------------------------------------------------------------ supervisor

void MainFrame::onSetBusy(int on) {
    postedBusy_ = on == 1;
    updateBusy();
}

void MainFrame::updateBusy() {
    busyFilter_->setBusy(postedBusy_ || scheduler_->taskBusy());
    if (busyFilter_->busy()) return;
    // The work has ended: the word that it is waited for goes, unless a newer message replaced it.
    if (statusBar_ && statusBeforeWait_) {
        QString shown = statusBar_->message();
        if (shown == text(kInputWaitsText) || shown == text(kPageWaitsText)) statusBar_->setMessage(*statusBeforeWait_);
        statusBeforeWait_.reset();
    }
    if (keptPage_) QMetaObject::invokeMethod(this, [this] { showKeptPage(); }, Qt::QueuedConnection);
}

// A click or key the busy window dropped, or a page chosen that waits: the user learns why
// nothing happens yet.
void MainFrame::tellInputWaits(int textId) {
    if (!statusBar_) return;
    QString shown = statusBar_->message();
    if (shown == text(textId)) return;
    if (shown != text(kInputWaitsText) && shown != text(kPageWaitsText)) statusBeforeWait_ = shown;
    statusBar_->setMessage(text(textId));
}

// A page clicked in the list while the window was busy shows once it is free; the last click counts.
void MainFrame::keepPageChoice(int row) {
    keptPage_ = row;
    tellInputWaits(kPageWaitsText);
}

void MainFrame::showKeptPage() {
    if (!keptPage_ || busyFilter_->busy()) return;  // busy again: the next free moment shows it
    int row = *keptPage_;
    keptPage_.reset();
    if (row != currentPage_) selectPage(row);
}

void MainFrame::onSetStatus(const StatusText& text) {
    lastSupervisorMessage_ = 0;
    pageStatus_ = text;
    pageStatusShown_ = composedPageStatus();
    statusBar_->setMessage(pageStatusShown_);
}

QString MainFrame::composedPageStatus() const {
    QString page = pageStatus_.render();
    if (!savedNote_) return page;
    return page.isEmpty() ? savedNote_->render() : page + QStringLiteral("  \u2013  ") + savedNote_->render();
}

void MainFrame::onSetLed(int state) { statusBar_->setLed(state); }

void MainFrame::onEstablishComm() { supervisor_->queueEstablish(); }

void MainFrame::onCommLost() { supervisor_->onCommLost(); }

void MainFrame::saySupervisorWord(int textId) {
    lastSupervisorMessage_ = textId;
    statusBar_->setMessage(text(textId));
}

void MainFrame::sayLost(int port) {
    lastSupervisorMessage_ = 0;
    statusBar_->setMessage(formatted(text(454), {(long long)port}));
    statusBar_->setLed(0);
}

// Without a connection the page on show stays as it was, without the link: Refresh or another
// page reads again. Before any page was shown, the page area says what to check.
void MainFrame::connectComplete(int result) {
    if (result == 1) {
        showPage(0);
    } else if (currentPage_ == -1) {
        int port = sensorComm_->getPortNumber();
        noSensorHelp_->showFor(port, vexalOpener_ ? QString::fromStdString(vexalOpener_->deviceName(port)) : QString());
    }
    saySupervisorWord(result == 1 ? 117 : 118);
    statusBar_->setLed(result);
}

void MainFrame::showSavedNote(const StatusText& note) {
    savedNote_ = note;
    onSetStatus(StatusText());
}

void MainFrame::postClose() {
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

// The port is chosen first; the change itself waits for the link like any other task.
void MainFrame::selectPort() {
    int current = sensorComm_->getPortNumber();
    std::optional<int> chosen = prompter_.choosePort(this, current);
    if (!chosen || *chosen == current) return;
    if (vexalOpener_) UserPorts::teach(*vexalOpener_);  // the dialog may have added a device of the user's
    supervisor_->queuePortChange(*chosen);
}

void MainFrame::closeEvent(QCloseEvent* event) {
    if (closing_->allowsWindowClose()) {
        closing_->windowClosed();
        event->accept();
        emit closeFinished();
        return;
    }
    event->ignore();  // the close sequence runs as a task, then closes the window
    requestExit();
}

void MainFrame::requestExit(ExitOrigin origin) { closing_->request(origin); }

CatalogueMessage MainFrame::unfinishedWork() const { return closing_->unfinishedWork(); }

bool MainFrame::closed() const { return closing_->closed(); }

SensorPage* MainFrame::shownPage() const {
    return currentPage_ == -1 ? nullptr : pages_[static_cast<size_t>(currentPage_)];
}

// ------------------------------------------------------------------ commands

// An Apply under way goes on to its store first, as on a page change: reading anew would drop
// it, and with it the word that it failed.
void MainFrame::refresh() {
    bool applying = currentPage_ != -1 && !scheduler_->pageLeft() &&
                    pages_[static_cast<size_t>(currentPage_)]->writesUnstored();
    scheduler_->queue(applying, [this](const LinkTaskHandle&) { scheduler_->givePageBack(); });
}

// One Vexal dialog at a time: the menu shows the one open, or a new one once the last has closed.
void MainFrame::showVexal() {
    if (vexalDialog() || !vexalOpener_ || !vexalHost_) return;
    vexal_ = new VexalDialog(this, *vexalOpener_, *vexalHost_);
}

VexalDialog* MainFrame::vexalDialog() const { return vexal_ && !vexal_->closed() ? vexal_.data() : nullptr; }

void MainFrame::onCommand(int commandId) {
    switch (commandId) {
    case ID_SELECT_PORT: selectPort(); break;
    case ID_ESTABLISH_COMM: onEstablishComm(); break;
    case ID_REFRESH: refresh(); break;
    case ID_LANGUAGE_1:
    case ID_LANGUAGE_2:
    case ID_LANGUAGE_4:
    case ID_LANGUAGE_8:
    case ID_LANGUAGE_16: switchLanguage(1 << (commandId - ID_LANGUAGE_1)); break;
    case ID_SENSOR_CMD_E: confirmSensorCommand(LinkScheduler::LinkState::ResetCommand, 'E', 471); break;
    case ID_SENSOR_CMD_Q: confirmSensorCommand(LinkScheduler::LinkState::QuitCommand, 'Q', 472); break;
    case ID_HELP_CONTENTS: showHelp(); break;
    case ID_ABOUT: showAbout(); break;
    case ID_OPEN_LOG_FOLDER: openLogFolder(); break;
    case ID_EXIT: postClose(); break;
    case ID_BACKUP_PARAMS: transfers_->chooseTransferFile(CommProgressDialog::Backup, informationFactoryText()); break;
    case ID_RESTORE_PARAMS: transfers_->chooseTransferFile(CommProgressDialog::Restore, {}); break;
    case ID_COMPARE_FILE: transfers_->chooseCompareFile(); break;
    case ID_SAVE_REPORT: transfers_->queueReport(portDescription()); break;
    case ID_MANUAL_COMM: transfers_->queueManualCommunications(); break;
    case ID_VEXAL_INTERFACE: showVexal(); break;
    default: break;
    }
}

// The factory text of the sensor the information page read, to name a backup after.
std::string MainFrame::informationFactoryText() const {
    auto* info = dynamic_cast<SensorInfoPage*>(pages_.empty() ? nullptr : pages_[0]);
    return info ? info->factoryText() : std::string();
}

// "COM2 (/dev/ttyS1)": the number the program knows the port by, and the device where known.
QString MainFrame::portDescription() const {
    int port = sensorComm_->getPortNumber();
    QString device = vexalOpener_ ? QString::fromStdString(vexalOpener_->deviceName(port)) : QString();
    QString number = formatted(text(114), {(long long)port});
    return device.isEmpty() ? number : number + QStringLiteral(" (") + device + ')';
}

// The sensor restarts after either command and the window connects anew: nothing is sent
// before the user has read what happens and agreed.
void MainFrame::confirmSensorCommand(LinkScheduler::LinkState state, char field, int questionId) {
    if (prompter_.okCancel(this, text(questionId)) != Prompter::Ok) return;
    supervisor_->queueSensorCommand(state, field);
}

void MainFrame::switchLanguage(int code) {
    auto& language = LanguageManager::instance();
    if (code == language.getCurrentLanguage() || !(language.getAvailLanguages() & code)) return;
    if (language.loadLanguage(code) != 1)
        prompter_.message(this, QString::asprintf("The language module of language code %d cannot be loaded.", code));
}

void MainFrame::showHelp() {
    auto& language = LanguageManager::instance();
    int code = language.getCurrentLanguage();
    int detail = 0;
    int result = language.displayHelpFile(code, detail);
    if (result == LanguageManager::kHelpFileMissing)  // the file named, so that it can be found
        prompter_.message(this, formatted(text(407), {QDir::toNativeSeparators(language.helpFilePath(code)).toStdString(), (long long)detail}));
    else if (result != 0)
        prompter_.message(this, formatted(text(239), {(long long)code, (long long)result, (long long)detail}));
}

// The folder of this run's log file; where none could be made, the folder it was meant for.
void MainFrame::openLogFolder() {
    const CommLogFile* file = sensorComm_->getLog()->file();
    QString folder = QString::fromStdString(file ? file->folder() : CommLogFile::defaultFolder());
    if (folder.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        prompter_.message(this, formatted(text(455), {QDir::toNativeSeparators(folder).toStdString()}));
}

// Without a loop of its own: a task under way goes on while the box is open.
void MainFrame::showAbout() {
    auto* about = new AboutDialog(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

}  // namespace veltrano
