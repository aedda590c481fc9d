#include "MainFrame.h"

#include <QCloseEvent>
#include <cerrno>
#include <QEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QMetaObject>
#include <QPushButton>

#include "AboutDialog.h"
#include "AppIcons.h"
#include "BusyInputFilter.h"
#include "CommandIds.h"
#include "MainMenu.h"
#include "contracts/Prompter.h"
#include "StatusBarLed.h"
#include "contracts/LanguageManager.h"
#include "contracts/ProcessDelay.h"
#include "core/comm/SensorComm.h"
#include "core/config/RegistryConfig.h"
#include "core/files/BackupFile.h"
#include "core/files/FileMessage.h"
#include "core/platform/TimeScale.h"
#include "core/text/TextFormat.h"
#include "pages/MainWindowMessages.h"
#include "files/CommProgressDialog.h"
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
constexpr int kListLabels[] = {110, 261, 168, 188, 214, 253};
constexpr bool kWrenchImage[] = {false, false, true, false, true, true};

QString formatted(const QString& pattern, const std::vector<FormatArg>& args) {
    return QString::fromStdString(TextFormat::format(pattern.toStdString(), args));
}

}  // namespace

MainFrame::MainFrame(SensorComm* sensorComm, Prompter& prompter, PageFactory pageFactory)
    : sensorComm_(sensorComm), prompter_(prompter), pageFactory_(std::move(pageFactory)) {
    setWindowIcon(AppIcons::programIcon());
    sensorComm_->setCompletionTarget(this, WM_COMM_COMPLETE);
    MainWindowMessages::setMainWindow(this);
    readFeatureFlags();
    reconnectTimer_.setInterval(static_cast<int>(std::max<long long>(1, TimeScale::scaledMs(kReconnectPeriodMs).count() / 1000)));
    connect(&reconnectTimer_, &QTimer::timeout, this, &MainFrame::reconnectTick);
    busyFilter_ = new BusyInputFilter(this);
    if (!pageFactory_) pageFactory_ = [this](int index) { return makePage(index); };
}

MainFrame::~MainFrame() {
    if (VexalDialog* vexal = VexalDialog::showInstance(0)) vexal->closeDialog();
    if (MainWindowMessages::mainWindow() == this) MainWindowMessages::setMainWindow(nullptr);
    // The link outlives the window: it must post nothing more to it.
    sensorComm_->setCompletionTarget(nullptr, 0);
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
    case 0: return new SensorInfoPage();
    case 1: return new MagnetPositionPage(prompter_);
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
    // Only a click switches pages; moving the selection with the keys does not.
    connect(navList_, &QListWidget::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || index.row() == currentPage_) return;
        selectPage(index.row());
    });
}

void MainFrame::createPages() {
    int count = enableTempComp_ == 1 ? 6 : 5;
    for (int index = 0; index < count; ++index) {
        SensorPage* page = pageFactory_(index);
        page->makeDialog(client_, sensorComm_);
        pages_.push_back(page);
    }
}

void MainFrame::retranslate() {
    setWindowTitle(text(119));
    for (int index = 0; index < navList_->count(); ++index) navList_->item(index)->setText(text(kListLabels[index]));
    refreshButton_->setText(text(166));
    menu_->retranslate();
    statusBar_->retranslate();
    if (lastSupervisorMessage_) statusBar_->setMessage(text(lastSupervisorMessage_));
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) layoutClient();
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
}

void MainFrame::selectPage(int index) {
    if (index < 0 || index >= pageCount()) return;
    if (currentPage_ != -1) {
        pages_[currentPage_]->setNewValues();
        pages_[currentPage_]->hide();
    }
    SensorPage* page = pages_[index];
    page->setGeometry(pageRect_);
    page->show();
    currentPage_ = index;
    navList_->setCurrentRow(index);
    page->getCurrentValues();
}

bool MainFrame::busy() const { return busyFilter_->busy(); }

// ------------------------------------------------------------------ supervisor

void MainFrame::onSetBusy(int on) { busyFilter_->setBusy(on == 1); }

void MainFrame::onSetStatus(const QString& text) {
    lastSupervisorMessage_ = 0;
    statusBar_->setMessage(text);
}

void MainFrame::onSetLed(int state) { statusBar_->setLed(state); }

void MainFrame::postCompletion(unsigned, int result) {
    QMetaObject::invokeMethod(this, [this, result] { handleCommComplete(result); }, Qt::QueuedConnection);
}

void MainFrame::onEstablishComm() {
    commState_ = 0;
    lastSupervisorMessage_ = 116;
    statusBar_->setMessage(text(116));
    if (manualPowerMode_ == 1) {
        if (prompter_.okCancel(this, text(245)) != Prompter::Cancel) {
            sensorComm_->setKeepAlive(1);
            prompter_.message(this, text(244));
            corvathProcessDelay(3000);
            sensorComm_->setKeepAlive(0);
        }
        onSetBusy(1);
        sensorComm_->requestRead('V');
        return;
    }
    onSetBusy(1);
    sensorComm_->requestConnect();
}

void MainFrame::handleCommComplete(int result) {
    switch (commState_) {
    case 0: {
        onSetBusy(0);
        int message = result == 1 ? 117 : 118;
        // From here on completions belong to the pages: leaving a page may itself make requests.
        commState_ = 3;
        if (result == 1) {
            if (manualPowerMode_ == 1) {
                sensorComm_->setVersion(sensorComm_->getReply());
                sensorComm_->detectSensorType();
            }
            selectPage(0);
        }
        lastSupervisorMessage_ = message;
        statusBar_->setMessage(text(message));
        statusBar_->setLed(result);
        break;
    }
    case 1:
    case 2:
        corvathProcessDelay(500);
        onSetBusy(0);
        MainWindowMessages::postEstablishComm();
        break;
    case 3:
        if (currentPage_ != -1) pages_[currentPage_]->onCommComplete(result);
        break;
    default:
        break;
    }
}

void MainFrame::onCommLost() {
    if (reconnectBusy_ == 1) return;
    reconnectBusy_ = 1;
    int port = sensorComm_->getPortNumber();
    lastSupervisorMessage_ = 0;
    statusBar_->setMessage(QString::asprintf("Lost communication with COM%d, trying to reconnect...", port));
    statusBar_->setLed(0);
    if (sensorComm_->getCommError() == 1) {
        ++reconnectCount_;
        if (reconnectTimerOn_ == 0) {
            reconnectTimer_.start();
            reconnectTimerOn_ = 1;
        }
        sensorComm_->closePort();
        if (sensorComm_->openPort(port, 0) == 1) {
            reconnectTimer_.stop();
            MainWindowMessages::postEstablishComm();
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

void MainFrame::selectPort() {
    int current = sensorComm_->getPortNumber();
    std::optional<int> chosen = prompter_.choosePort(this, current);
    if (!chosen || *chosen == current) return;
    // A page that changed the sensor's mode puts it back while its port is still open.
    if (currentPage_ != -1) pages_[currentPage_]->setNewValues();
    sensorComm_->closePort();
    if (sensorComm_->openPort(*chosen, 1) == 1) {
        statusBar_->setPort(*chosen);
        selectPage(0);
    } else {
        postClose();
    }
}

void MainFrame::closeEvent(QCloseEvent* event) {
    if (!closeSequenceDone_) {
        reconnectTimer_.stop();
        if (currentPage_ != -1) pages_[currentPage_]->setNewValues();
        if (manualPowerMode_ == 0) {
            if (sensorComm_->getCommError() == 0) sensorComm_->setRts(0);  // the cable switches the sensor off
            corvathProcessDelay(500);
        }
        if (sensorComm_->getCommError() == 0) sensorComm_->setCompletionTarget(nullptr, 0);
        closeSequenceDone_ = true;
    }
    event->accept();
}

// ------------------------------------------------------------------ commands

void MainFrame::onCommand(int commandId) {
    switch (commandId) {
    case ID_SELECT_PORT: selectPort(); break;
    case ID_ESTABLISH_COMM: onEstablishComm(); break;
    case ID_REFRESH:
        if (currentPage_ != -1) pages_[currentPage_]->getCurrentValues();
        break;
    case ID_LANGUAGE_1:
    case ID_LANGUAGE_2:
    case ID_LANGUAGE_4:
    case ID_LANGUAGE_8:
    case ID_LANGUAGE_16: switchLanguage(1 << (commandId - ID_LANGUAGE_1)); break;
    case ID_SENSOR_CMD_E: sendSensorCommand(1, 'E'); break;
    case ID_SENSOR_CMD_Q: sendSensorCommand(2, 'Q'); break;
    case ID_HELP_CONTENTS: showHelp(); break;
    case ID_ABOUT: showAbout(); break;
    case ID_EXIT: postClose(); break;
    case ID_BACKUP_PARAMS: transferParameters(CommProgressDialog::Backup); break;
    case ID_RESTORE_PARAMS: transferParameters(CommProgressDialog::Restore); break;
    case ID_MANUAL_COMM: manualCommunications(); break;
    case ID_VEXAL_INTERFACE: VexalDialog::showInstance(1, this, vexalOpener_, vexalHost_); break;
    default: break;
    }
}

void MainFrame::transferParameters(int mode) {
    bool backup = mode == CommProgressDialog::Backup;
    auto path = prompter_.chooseFile(this, backup ? Prompter::FileAction::Save : Prompter::FileAction::Open, text(212),
                                     QStringLiteral("dat"));
    if (!path) return;
    // A backup replaces the file only when complete; a restore needs a file it can read.
    int error = backup ? BackupFile::checkWritable(path->toStdString()) : BackupFile::checkReadable(path->toStdString());
    if (error) {
        prompter_.message(this, LanguageManager::instance().format(FileMessage::of(192, path->toStdString(), error)));
        return;
    }
    int result = QDialog::Rejected;
    {
        CommProgressDialog transfer(this, sensorComm_, *path, mode, prompter_);
        result = transfer.exec();
    }
    if (!backup && result == QDialog::Accepted) MainWindowMessages::postEstablishComm();
    sensorComm_->setCompletionTarget(this, WM_COMM_COMPLETE);
}

void MainFrame::manualCommunications() {
    {
        ManualCommDialog manual(this, sensorComm_, prompter_);
        manual.exec();
    }
    sensorComm_->setCompletionTarget(this, WM_COMM_COMPLETE);
}

void MainFrame::sendSensorCommand(int state, char field) {
    onSetBusy(1);
    commState_ = state;
    sensorComm_->requestWrite(static_cast<uint8_t>(field), "");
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
    if (result != 0)
        prompter_.message(this, formatted(text(239), {(long long)code, (long long)result, (long long)detail}));
}

void MainFrame::showAbout() {
    AboutDialog about(this);
    about.exec();
}

}  // namespace veltrano
