#include "MainFrame.h"

#include <ctime>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <cerrno>
#include <QEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QMetaObject>
#include <QPushButton>
#include <QUrl>
#include <memory>

#include "AboutDialog.h"
#include "AppIcons.h"
#include "BusyInputFilter.h"
#include "CommandIds.h"
#include "MainMenu.h"
#include "NoSensorHelp.h"
#include "Profile.h"
#include "contracts/Prompter.h"
#include "StatusBarLed.h"
#include "UserPorts.h"
#include "contracts/LanguageManager.h"
#include "core/comm/CommLogFile.h"
#include "core/comm/SensorComm.h"
#include "core/config/RegistryConfig.h"
#include "core/files/BackupFile.h"
#include "core/files/FileMessage.h"
#include "core/platform/TimeScale.h"
#include "core/text/TextFormat.h"
#include "pages/MainWindowMessages.h"
#include "files/CommProgressDialog.h"
#include "files/CompareDialog.h"
#include "files/ReportDialog.h"
#include "core/platform/FileNames.h"
#include "core/report/SetupReport.h"
#include "pages/CommLogPage.h"
#include "pages/FactoryParamsPage.h"
#include "pages/ManualCommDialog.h"
#include "pages/MagnetPositionPage.h"
#include "pages/OutputSetupPage.h"
#include "pages/SensorInfoPage.h"
#include "pages/SensorPage.h"
#include "pages/TempCompPage.h"
#include "tools/VexalDialog.h"

namespace veltrano {

namespace {

constexpr int kReconnectPeriodMs = 500;
constexpr int kMaxReconnectAttempts = 11;
constexpr long kLeaveBoundMs = 120000;  // beyond the longest leave: a magnet page's three connects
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
    reconnectTimer_.setInterval(static_cast<int>(std::max<long long>(1, TimeScale::scaledMs(kReconnectPeriodMs).count() / 1000)));
    reconnectTimer_.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire 5 % early
    connect(&reconnectTimer_, &QTimer::timeout, this, &MainFrame::reconnectTick);
    busyFilter_ = new BusyInputFilter(this);
    busyFilter_->setOnDropped([this] { tellInputWaits(kInputWaitsText); });
    if (!pageFactory_) pageFactory_ = [this](int index) { return makePage(index); };
}

MainFrame::~MainFrame() {
    reconnectTimer_.stop();
    if (VexalDialog* vexal = VexalDialog::showInstance(0)) vexal->closeDialog();
    if (MainWindowMessages::mainWindow() == this) MainWindowMessages::setMainWindow(nullptr, nullptr);
    // The link outlives the window: it must post nothing more to it.
    link_.detach();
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

void MainFrame::after(unsigned long milliseconds, std::function<void()> then) {
    int interval = static_cast<int>(TimeScale::scaledMs(static_cast<long>(milliseconds)).count() / 1000);
    QTimer::singleShot(interval, Qt::PreciseTimer, this, std::move(then));
}

// ------------------------------------------------------------------ one owner of the link

void MainFrame::queueTask(bool leavesPage, std::function<void()> run, bool first) {
    if (exitRequested_) return;  // closing: nothing else starts
    if (first) tasks_.push_front({leavesPage, std::move(run)});
    else tasks_.push_back({leavesPage, std::move(run)});
    startNextTask();
}

void MainFrame::startNextTask() {
    if (taskRunning_ || tasks_.empty()) return;
    LinkTask task = std::move(tasks_.front());
    tasks_.pop_front();
    savedNote_.reset();
    taskRunning_ = true;
    taskBusy_ = true;
    updateBusy();
    if (!task.leavesPage) {
        task.run();
        return;
    }
    // A task that had to wait starts from an event of its own, not from inside the completion
    // or the signal that ended the wait: its dialogs never open on top of another's stack.
    auto waited = std::make_shared<bool>(false);
    auto run = [this, run = std::move(task.run)] {
        link_.setHolder(this);
        run();
    };
    leaveShownPage([this, waited, run] {
        if (*waited) QMetaObject::invokeMethod(this, run, Qt::QueuedConnection);
        else run();
    });
    *waited = true;
}

void MainFrame::finishTask() {
    taskRunning_ = false;
    taskBusy_ = false;
    updateBusy();
    if (!tasks_.empty()) QMetaObject::invokeMethod(this, [this] { startNextTask(); }, Qt::QueuedConnection);
}

// The page on show leaves as on a page change, once: a page that puts its sensor back first
// finishes that (bounded), and the request still out completes (bounded) before `then`.
void MainFrame::leaveShownPage(std::function<void()> then) {
    auto whenLeft = [this, then] { link_.whenIdle(this, then); };
    if (currentPage_ == -1 || pageLeft_) {
        whenLeft();
        return;
    }
    SensorPage* page = pages_[static_cast<size_t>(currentPage_)];
    pageLeft_ = true;
    page->setNewValues();
    if (!page->leaving()) {
        whenLeft();
        return;
    }
    auto done = std::make_shared<bool>(false);
    auto finish = [whenLeft, done] {
        if (*done) return;
        *done = true;
        whenLeft();
    };
    connect(page, &SensorPage::leaveFinished, this, finish, Qt::SingleShotConnection);
    after(kLeaveBoundMs, [this, finish, done] {
        if (!*done)
            sensorComm_->getLog()->append(TextFormat::printf(
                "The page did not finish leaving within %ld s; the program goes on without it", kLeaveBoundMs / 1000));
        finish();
    });
}

void MainFrame::showPage(int index) {
    if (currentPage_ != -1 && currentPage_ != index) pages_[static_cast<size_t>(currentPage_)]->hide();
    noSensorHelp_->hide();
    SensorPage* page = pages_[static_cast<size_t>(index)];
    page->setGeometry(pageRect_);
    page->show();
    currentPage_ = index;
    navList_->setCurrentRow(index);
    giveBackPage();
}

// The page on show gets the link and reads anew.
void MainFrame::giveBackPage() {
    if (currentPage_ == -1) {
        link_.setHolder(nullptr);
        return;
    }
    SensorPage* page = pages_[static_cast<size_t>(currentPage_)];
    pageLeft_ = false;
    link_.setHolder(page);
    page->getCurrentValues();
}

void MainFrame::selectPage(int index) {
    if (index < 0 || index >= pageCount()) return;
    queueTask(true, [this, index] {
        showPage(index);
        finishTask();
    });
}

// ------------------------------------------------------------------ supervisor

void MainFrame::onSetBusy(int on) {
    postedBusy_ = on == 1;
    updateBusy();
}

void MainFrame::updateBusy() {
    busyFilter_->setBusy(postedBusy_ || taskBusy_);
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

void MainFrame::onEstablishComm() {
    queueTask(true, [this] { establish(); });
}

void MainFrame::establish() {
    commState_ = 0;
    lastSupervisorMessage_ = 116;
    statusBar_->setMessage(text(116));
    if (manualPowerMode_ == 1) {
        if (prompter_.okCancel(this, text(245)) != Prompter::Cancel) {
            sensorComm_->setKeepAlive(1);
            prompter_.message(this, text(244));
            after(3000, [this] {
                sensorComm_->setKeepAlive(0);
                readVersionByHand();
            });
            return;
        }
        readVersionByHand();
        return;
    }
    supervisorRequest_ = link_.requestConnect(this);
}

void MainFrame::readVersionByHand() { supervisorRequest_ = link_.requestRead(this, 'V'); }

void MainFrame::linkRequestComplete(const RequestCompletion& completion) {
    if (completion.ticket != supervisorRequest_) return;
    supervisorRequest_ = 0;
    switch (commState_) {
    case 0: connectComplete(completion); break;
    case 1:
    case 2:
        // A field-'E' or field-'Q' command has finished: the sensor restarts, so connect anew.
        after(500, [this] {
            finishTask();
            queueTask(true, [this] { establish(); }, true);
        });
        break;
    default: break;
    }
}

void MainFrame::connectComplete(const RequestCompletion& completion) {
    int result = completion.result;
    int message = result == 1 ? 117 : 118;
    commState_ = 3;
    if (result == 1) {
        if (manualPowerMode_ == 1) {
            sensorComm_->setVersion(completion.reply);
            sensorComm_->detectSensorType();
        }
        showPage(0);
    } else if (currentPage_ == -1) {
        int port = sensorComm_->getPortNumber();
        noSensorHelp_->showFor(port, vexalOpener_ ? QString::fromStdString(vexalOpener_->deviceName(port)) : QString());
    }
    // Without a connection the page on show stays as it was, without the link: Refresh or
    // another page reads again. Before any page was shown, the page area says what to check.
    lastSupervisorMessage_ = message;
    statusBar_->setMessage(text(message));
    statusBar_->setLed(result);
    finishTask();
}

void MainFrame::onCommLost() {
    if (reconnectBusy_ == 1 || shuttingDown_) return;
    reconnectBusy_ = 1;
    int port = sensorComm_->getPortNumber();
    lastSupervisorMessage_ = 0;
    statusBar_->setMessage(formatted(text(454), {(long long)port}));
    statusBar_->setLed(0);
    if (sensorComm_->getCommError() == 1) {
        ++reconnectCount_;
        if (reconnectTimerOn_ == 0) {
            reconnectTimer_.start();
            reconnectTimerOn_ = 1;
        }
        sensorComm_->closePort();  // whatever was out fails to whoever asked for it
        if (sensorComm_->openPort(port, 0) == 1) {
            reconnectTimer_.stop();
            onEstablishComm();
            reconnectCount_ = 0;
            reconnectTimerOn_ = 0;
        }
    }
    reconnectBusy_ = 0;
}

void MainFrame::reconnectTick() {
    if (reconnectCount_ < kMaxReconnectAttempts) {
        MainWindowMessages::postCommLost();
        return;
    }
    // One message at a time: a box on show (why an Apply failed, say) is answered first, and the
    // question comes at the next tick after it.
    if (prompter_.boxOpen()) return;
    reconnectTimerOn_ = 0;
    reconnectTimer_.stop();
    QString question = QString::asprintf(
        "Serial communications port COM%d no longer exists, please check the connection and retry.",
        sensorComm_->getPortNumber());
    if (prompter_.retryCancel(this, question) == Prompter::Cancel) {
        postClose();
        return;
    }
    reconnectCount_ = 0;
    MainWindowMessages::postCommLost();
}

void MainFrame::postClose() {
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

// The port is chosen first; the change itself waits for the link like any other task, so that
// the page on show puts its sensor back on the old port before that one closes.
void MainFrame::selectPort() {
    int current = sensorComm_->getPortNumber();
    std::optional<int> chosen = prompter_.choosePort(this, current);
    if (!chosen || *chosen == current) return;
    if (vexalOpener_) UserPorts::teach(*vexalOpener_);  // the dialog may have added a device of the user's
    queueTask(true, [this, port = *chosen] { changePort(port); });
}

// Opening a port raises RTS, which switches its sensor off: the new sensor is woken and
// recognised as Establish Communications does, and the menu follows its type.
void MainFrame::changePort(int port) {
    sensorComm_->closePort();
    reconnectTimer_.stop();
    reconnectTimerOn_ = 0;
    reconnectCount_ = 0;
    if (sensorComm_->openPort(port, 1) != 1) {
        finishTask();
        requestExit();
        return;
    }
    statusBar_->setPort(port);
    finishTask();
    queueTask(true, [this] { establish(); }, true);
}

void MainFrame::closeEvent(QCloseEvent* event) {
    if (closeAllowed_) {
        closed_ = true;
        event->accept();
        emit closeFinished();
        return;
    }
    event->ignore();  // the close sequence runs as a task, then closes the window
    requestExit();
}

// Closing goes ahead of anything still waiting: only the task under way finishes first (a
// backup or restore), and the page on show leaves as on a page change (an Apply goes on to
// its store, the magnet page puts its sensor back). A user who closes again meanwhile is
// asked whether to wait; when nobody is there to ask, nothing waits for an answer.
void MainFrame::requestExit(ExitOrigin origin) {
    if (origin == ExitOrigin::Unattended && !unattended_) {
        unattended_ = true;
        prompter_.setUnattended(true);
        closeOpenQuestions();
    }
    if (exitRequested_) {
        // Asked from an event of its own: a question asked inside the window's close event keeps
        // that close under way while it is open, and the window's own close at the end of the
        // sequence, coming meanwhile, would be dropped as a second one.
        if (origin == ExitOrigin::Window && !unattended_)
            QMetaObject::invokeMethod(this, [this] { askWhetherToWait(); }, Qt::QueuedConnection);
        return;
    }
    bool waits = !unfinishedWork().empty();
    tasks_.clear();
    queueTask(true, [this] { shutDownLink(); });
    exitRequested_ = true;
    if (waits && !closed_) {
        lastSupervisorMessage_ = 422;
        statusBar_->setMessage(text(422));
    }
}

void MainFrame::askWhetherToWait() {
    bool applying = currentPage_ != -1 && pages_[static_cast<size_t>(currentPage_)]->writesUnstored();
    if (askingToWait_ || closed_ || !(applying || (transfer_ && !transfer_->finished()))) return;
    CatalogueMessage question(423);
    addUnfinishedWork(question);
    question.add(424);
    askingToWait_ = true;
    bool wait = prompter_.yesNo(this, LanguageManager::instance().format(question)) != Prompter::No;
    askingToWait_ = false;
    if (!wait && !unattended_) abandonWork();
}

// The user chose not to wait: the Apply or the transfer stops after its request under way,
// unstored; the close then goes on as before.
void MainFrame::abandonWork() {
    sensorComm_->getLog()->append("Closing without waiting: the work under way is stopped");
    if (transfer_) transfer_->reject();
    if (currentPage_ != -1) pages_[static_cast<size_t>(currentPage_)]->abandonWrites();
}

// Nobody can answer: the questions and dialogs open now end as with Escape, except the
// transfer dialog, which runs to its end.
void MainFrame::closeOpenQuestions() {
    QWidget* last = nullptr;
    while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        if (dialog == last || qobject_cast<CommProgressDialog*>(dialog)) break;
        last = dialog;
        dialog->reject();
    }
}

CatalogueMessage MainFrame::unfinishedWork() const {
    CatalogueMessage undone;
    addUnfinishedWork(undone);
    return undone;
}

void MainFrame::addUnfinishedWork(CatalogueMessage& undone) const {
    if (transfer_ && !transfer_->finished()) undone.add(transfer_->mode() == CommProgressDialog::Backup ? 426 : 427);
    if (currentPage_ != -1 && pages_[static_cast<size_t>(currentPage_)]->writesUnstored()) undone.add(425);
    for (SensorPage* page : pages_)
        if (auto* magnet = qobject_cast<MagnetPositionPage*>(page); magnet && magnet->restorePending()) undone.add(428);
}

void MainFrame::shutDownLink() {
    shuttingDown_ = true;
    reconnectTimer_.stop();
    reconnectTimerOn_ = 0;
    if (VexalDialog* vexal = VexalDialog::showInstance(0)) vexal->closeDialog();
    link_.setHolder(nullptr);
    auto close = [this] {
        if (sensorComm_->getCommError() == 0) link_.detach();  // the worker posts nothing more
        closeAllowed_ = true;
        finishTask();
        QMainWindow::close();
    };
    if (manualPowerMode_ != 0) {
        close();
        return;
    }
    if (sensorComm_->getCommError() == 0) sensorComm_->setRts(0);  // the cable switches the sensor off
    after(500, close);
}

// ------------------------------------------------------------------ commands

void MainFrame::onCommand(int commandId) {
    switch (commandId) {
    case ID_SELECT_PORT: selectPort(); break;
    case ID_ESTABLISH_COMM: onEstablishComm(); break;
    case ID_REFRESH:
        // An Apply under way goes on to its store first, as on a page change: reading anew would
        // drop it, and with it the word that it failed.
        queueTask(currentPage_ != -1 && !pageLeft_ && pages_[static_cast<size_t>(currentPage_)]->writesUnstored(), [this] {
            giveBackPage();
            finishTask();
        });
        break;
    case ID_LANGUAGE_1:
    case ID_LANGUAGE_2:
    case ID_LANGUAGE_4:
    case ID_LANGUAGE_8:
    case ID_LANGUAGE_16: switchLanguage(1 << (commandId - ID_LANGUAGE_1)); break;
    case ID_SENSOR_CMD_E: confirmSensorCommand(1, 'E', 471); break;
    case ID_SENSOR_CMD_Q: confirmSensorCommand(2, 'Q', 472); break;
    case ID_HELP_CONTENTS: showHelp(); break;
    case ID_ABOUT: showAbout(); break;
    case ID_OPEN_LOG_FOLDER: openLogFolder(); break;
    case ID_EXIT: postClose(); break;
    case ID_BACKUP_PARAMS: chooseTransferFile(CommProgressDialog::Backup); break;
    case ID_RESTORE_PARAMS: chooseTransferFile(CommProgressDialog::Restore); break;
    case ID_COMPARE_FILE: chooseCompareFile(); break;
    case ID_SAVE_REPORT: queueTask(true, [this] { saveReport(); }); break;
    case ID_MANUAL_COMM: queueTask(true, [this] { manualCommunications(); }); break;
    case ID_VEXAL_INTERFACE: VexalDialog::showInstance(1, this, vexalOpener_, vexalHost_); break;
    default: break;
    }
}

void MainFrame::chooseTransferFile(int mode) {
    bool backup = mode == CommProgressDialog::Backup;
    // A backup is offered under the factory text of the sensor the information page read, and the date.
    QString proposed;
    if (backup) {
        auto* info = dynamic_cast<SensorInfoPage*>(pages_.empty() ? nullptr : pages_[0]);
        std::string factoryText = info ? info->factoryText() : std::string();
        proposed = QString::fromStdString(FileNames::suggested(factoryText, SetupReport::localDate(std::time(nullptr)), "dat"));
    }
    auto path = prompter_.chooseFile(this, backup ? Prompter::FileAction::Save : Prompter::FileAction::Open, text(212),
                                     QStringLiteral("dat"), proposed);
    if (!path) return;
    // A backup replaces the file only when complete; a restore needs a file it can read.
    int error = backup ? BackupFile::checkWritable(path->toStdString()) : BackupFile::checkReadable(path->toStdString());
    if (error) {
        prompter_.message(this, LanguageManager::instance().format(FileMessage::of(192, path->toStdString(), error)));
        return;
    }
    queueTask(true, [this, path = *path, mode] { transferParameters(path, mode); });
}

// A restore that wrote anything, finished or not, restarts the sensor: a stopped one must not
// leave its mixture in the sensor's working values for a later store.
void MainFrame::transferParameters(const QString& path, int mode) {
    taskBusy_ = false;  // the dialog shows the busy state of its own transfer
    updateBusy();
    int result = QDialog::Rejected;
    bool wroteFields = false;
    {
        CommProgressDialog transfer(this, &link_, path, mode, prompter_);
        transfer.setRtsSwitchesPower(manualPowerMode_ == 0);
        transfer_ = &transfer;
        link_.setHolder(&transfer);
        result = transfer.exec();
        wroteFields = !transfer.fieldsWritten().empty();
        if (transfer.lastCheck()) lastCheck_ = transfer.lastCheck();
    }
    link_.setHolder(this);
    bool restart = mode == CommProgressDialog::Restore && (result == QDialog::Accepted || wroteFields);
    bool saved = mode == CommProgressDialog::Backup && result == QDialog::Accepted;
    link_.whenIdle(this, [this, restart, saved, path] {
        if (restart) {
            finishTask();
            queueTask(true, [this] { establish(); }, true);
            return;
        }
        giveBackPage();
        if (saved) {
            savedNote_ = StatusText(CatalogueMessage(408, {QDir::toNativeSeparators(path).toStdString()}));
            onSetStatus(StatusText());
        }
        finishTask();
    });
}

void MainFrame::chooseCompareFile() {
    auto path = prompter_.chooseFile(this, Prompter::FileAction::Open, text(212), QStringLiteral("dat"));
    if (!path) return;
    if (int error = BackupFile::checkReadable(path->toStdString())) {
        prompter_.message(this, LanguageManager::instance().format(FileMessage::of(192, path->toStdString(), error)));
        return;
    }
    queueTask(true, [this, path = *path] { compareWithFile(path); });
}

// Fields written from the comparison, proven or not, restart the sensor as a restore does.
void MainFrame::compareWithFile(const QString& path) {
    taskBusy_ = false;  // the dialog shows the busy state of its own reads and writes
    updateBusy();
    bool wroteFields = false;
    {
        CompareDialog compare(this, &link_, path, prompter_);
        compare.setRtsSwitchesPower(manualPowerMode_ == 0);
        link_.setHolder(&compare);
        compare.exec();
        wroteFields = !compare.fieldsWritten().empty();
        if (compare.lastCheck()) lastCheck_ = compare.lastCheck();
    }
    link_.setHolder(this);
    taskBusy_ = true;
    updateBusy();
    link_.whenIdle(this, [this, wroteFields] {
        if (wroteFields) {
            finishTask();
            queueTask(true, [this] { establish(); }, true);
            return;
        }
        giveBackPage();
        finishTask();
    });
}

// The report reads the sensor itself, then asks where to save it: its name can then be the
// factory text just read.
void MainFrame::saveReport() {
    taskBusy_ = false;  // the dialog shows the busy state of its own reads
    updateBusy();
    QString saved;
    {
        ReportDialog report(this, &link_, portDescription(), lastCheck_, prompter_);
        link_.setHolder(&report);
        report.exec();
        saved = report.savedPath();
    }
    link_.setHolder(this);
    taskBusy_ = true;
    updateBusy();
    link_.whenIdle(this, [this, saved] {
        giveBackPage();
        if (!saved.isEmpty()) {
            savedNote_ = StatusText(CatalogueMessage(602, {QDir::toNativeSeparators(saved).toStdString()}));
            onSetStatus(StatusText());
        }
        finishTask();
    });
}

// "COM2 (/dev/ttyS1)": the number the program knows the port by, and the device where known.
QString MainFrame::portDescription() const {
    int port = sensorComm_->getPortNumber();
    QString device = vexalOpener_ ? QString::fromStdString(vexalOpener_->deviceName(port)) : QString();
    QString number = formatted(text(114), {(long long)port});
    return device.isEmpty() ? number : number + QStringLiteral(" (") + device + ')';
}

void MainFrame::manualCommunications() {
    taskBusy_ = false;  // the dialog shows the busy state of its own exchange
    updateBusy();
    {
        ManualCommDialog manual(this, &link_, prompter_);
        link_.setHolder(&manual);
        manual.exec();
    }
    link_.setHolder(this);
    // An exchange still out when the dialog closed completes to nobody; the page waits for it,
    // and the window is busy meanwhile: a click on the page would start work on a link it does
    // not hold yet.
    taskBusy_ = true;
    updateBusy();
    link_.whenIdle(this, [this] {
        giveBackPage();
        finishTask();
    });
}

// The sensor restarts after either command and the window connects anew: nothing is sent
// before the user has read what happens and agreed.
void MainFrame::confirmSensorCommand(int state, char field, int questionId) {
    if (prompter_.okCancel(this, text(questionId)) != Prompter::Ok) return;
    sendSensorCommand(state, field);
}

void MainFrame::sendSensorCommand(int state, char field) {
    queueTask(true, [this, state, field] {
        commState_ = state;
        supervisorRequest_ = link_.requestWrite(this, static_cast<uint8_t>(field), "");
    });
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

void MainFrame::showAbout() {
    AboutDialog about(this);
    about.exec();
}

}  // namespace veltrano
