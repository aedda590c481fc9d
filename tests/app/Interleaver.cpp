#include "Interleaver.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QThread>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/StatusBarLed.h"
#include "contracts/LanguageManager.h"
#include "core/comm/SensorComm.h"
#include "core/files/BackupFile.h"
#include "files/CommProgressDialog.h"
#include "pages/FactoryParamsPage.h"
#include "pages/LinkParty.h"
#include "pages/MagnetPositionPage.h"
#include "pages/ManualCommDialog.h"
#include "pages/OutputSetupPage.h"
#include "tools/CalcOffsetDialog.h"

namespace veltrano::test {

namespace {

constexpr int kMagnetPage = 1;
constexpr int kOutputPage = 2;
constexpr int kFactoryPage = 4;
// The longest the window thread may stand still: closing a port waits at most a second for
// its worker, and nothing else of the program blocks.
constexpr qint64 kWaitBoundMs = 2000;
// How long the program may take to come to rest after an action (a magnet page that puts its
// sensor back after three failed connects, a restore) before it counts as hung.
constexpr int kSettleBoundMs = 30000;
constexpr int kFlagBit = 0x040000;

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

int wordOf(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 16)); }

}  // namespace

Interleaver::Interleaver(unsigned seed) : seed_(seed), sequence_(seed), hand_(seed ^ 0x5eedu) {
    heartbeat_.setInterval(2);
    QObject::connect(&heartbeat_, &QTimer::timeout, [this] { beat(); });
    closer_.setInterval(3);
    QObject::connect(&closer_, &QTimer::timeout, [this] { closeDialogsAtRandom(); });
}

Interleaver::~Interleaver() {
    heartbeat_.stop();
    closer_.stop();
}

// A gap between two beats of the window thread counts as a wait of the program only for what
// is left of it once the time the machine held the window thread, or a thread it may have
// waited for, away from a processor is taken off: a process at low priority on a loaded machine
// can stand still for seconds through no fault of its own.
void Interleaver::beat() {
    auto now = RunningWitness::Clock::now();
    if (now - lastBeat_ > std::chrono::milliseconds(kWaitBoundMs)) {
        RunningWitness::Account account = witness_.accountOf(lastBeat_, now);
        qint64 blockedMs = std::chrono::duration_cast<std::chrono::milliseconds>(account.blocked).count();
        if (blockedMs > kWaitBoundMs && blockedMs > longestWaitMs_) {
            longestWaitMs_ = blockedMs;
            longestWait_ = std::to_string(
                               std::chrono::duration_cast<std::chrono::milliseconds>(account.stretch).count()) +
                           " ms (" + account.text() + ")";
        }
    }
    lastBeat_ = now;
}

void Interleaver::note(const std::string& what) {
    std::string where = frame_ ? " [page " + std::to_string(frame_->currentPage()) + (frame_->pageLeft() ? " left" : "") +
                                     ", COM" + std::to_string(port()) + ", status \"" +
                                     frame_->statusBar()->message().toStdString() + "\"]"
                               : std::string();
    trace_.push_back(std::to_string(result_.actions) + ": " + what + where);
}

void Interleaver::fail(const std::string& what) {
    std::string failure = "seed " + std::to_string(seed_) + ", action " + std::to_string(result_.actions) + ": " + what;
    if (result_.failures.empty())
        failure += "\n    replay: VELTRANO_INTERLEAVE_FIRST_SEED=" + std::to_string(seed_) +
                   " VELTRANO_INTERLEAVE_SEEDS=1 VELTRANO_INTERLEAVE_ACTIONS=" + std::to_string(actionCount_) +
                   " QT_QPA_PLATFORM=offscreen build/tests/veltrano_app_tests --gtest_filter='Interleaving.*'";
    if (result_.failures.empty())
        for (size_t i = trace_.size() > 30 ? trace_.size() - 30 : 0; i < trace_.size(); ++i) failure += "\n    " + trace_[i];
    result_.failures.push_back(failure);
}

const char* Interleaver::nameOf(Action action) {
    switch (action) {
    case Action::Page: return "page";
    case Action::Refresh: return "refresh";
    case Action::ApplyOutput: return "apply output page";
    case Action::ApplyFactory: return "apply factory page";
    case Action::Manual: return "manual communications";
    case Action::Backup: return "backup";
    case Action::Restore: return "restore";
    case Action::CommandE: return "E";
    case Action::CommandQ: return "Q";
    case Action::Establish: return "establish";
    case Action::PortChange: return "port change";
    case Action::Language: return "language";
    case Action::Fault: return "fault";
    case Action::Wait: return "wait";
    case Action::Exit: return "exit";
    }
    return "?";
}

int Interleaver::port() const { return app_->sensorComm().getPortNumber(); }

std::string Interleaver::storedD(int port) const { return upper(installation_->sensor(port)->storedField('D')); }

bool Interleaver::startProgram() {
    installation_ = std::make_unique<AppInstallation>();
    app_ = installation_->makeApp(QString(), /*realPages=*/true);
    ScriptedPrompter& prompter = installation_->prompter;
    prompter.decide = [this](const QString&, Prompter::Answer fallback) {
        // The port is gone: always Retry, so that the program never ends but by the run's own Exit.
        if (fallback == Prompter::Cancel) return Prompter::Retry;
        if (fallback == Prompter::Yes) return chance(hand_, 50) ? Prompter::Yes : Prompter::No;
        return fallback;
    };
    prompter.onMessage = [this](const QString& text) {
        // In the language in use: the run switches languages too.
        auto& language = LanguageManager::instance();
        if (text == language.string(440)) mayCarryFlag_[port()] = true;
        if (text.startsWith(language.string(441).section(QLatin1Char('%'), 0, 0)))
            for (int each = 1; each <= 3; ++each) mayCarryFlag_[each] = true;
    };
    for (int each = 1; each <= 3; ++each) chosenD_[each] = {storedD(each)};
    if (!app_->initInstance() || !(frame_ = app_->mainFrame())) {
        fail("the program did not start");
        return false;
    }
    if (!AppInstallation::waitFor([&] { return frame_->commState() == 3 && frame_->tasksDone(); }, kSettleBoundMs)) {
        fail("the program did not connect");
        return false;
    }
    misdeliveredBefore_ = LinkParty::misdelivered();
    lastBeat_ = RunningWitness::Clock::now();
    heartbeat_.start();
    closer_.start();
    return true;
}

Interleaver::Result Interleaver::run(int actionCount) {
    actionCount_ = actionCount;
    if (startProgram()) {
        for (int i = 0; i < actionCount && !exited_ && !broken_ && !frame_->closed(); ++i) {
            Action action = pickAction();
            unsigned actionSeed = sequence_();
            action_.seed(actionSeed);
            hand_.seed(actionSeed ^ 0x5eedu);
            result_.actionList.push_back(nameOf(action));
            note(std::string("before ") + nameOf(action) + ", D " + storedD(port()));
            act(action);
            ++result_.actions;
            settle();
            check("an action");
            clearFaultsInTime();
        }
        if (!broken_ && !exited_ && frame_->closed()) fail("the program closed by itself");
        if (!broken_) finish();
        if (result_.idleChecks == 0) fail("no check of the sensors ran: the program was never idle after an action");
    }
    heartbeat_.stop();
    closer_.stop();
    app_.reset();
    installation_.reset();
    return result_;
}

Interleaver::Action Interleaver::pickAction() {
    static const std::pair<Action, int> kWeights[] = {
        {Action::Page, 20},      {Action::Refresh, 8},    {Action::ApplyOutput, 12}, {Action::ApplyFactory, 4},
        {Action::Manual, 6},     {Action::Backup, 4},     {Action::Restore, 4},      {Action::CommandE, 3},
        {Action::CommandQ, 3},   {Action::Establish, 5},  {Action::PortChange, 4},   {Action::Language, 3},
        {Action::Fault, 6},      {Action::Wait, 10},      {Action::Exit, 1},
    };
    int total = 0;
    for (const auto& [action, weight] : kWeights) total += weight;
    int pick = between(sequence_, 1, total);
    for (const auto& [action, weight] : kWeights) {
        if (pick <= weight) return action;
        pick -= weight;
    }
    return Action::Wait;
}

void Interleaver::act(Action action) {
    switch (action) {
    case Action::Page: {
        int page = between(action_, 0, 4);
        result_.actionList.back() += " " + std::to_string(page);
        note("page " + std::to_string(page));
        frame_->selectPage(page);
        break;
    }
    case Action::Refresh: frame_->onCommand(ID_REFRESH); break;
    case Action::ApplyOutput: applyOutputPage(); break;
    case Action::ApplyFactory:
        if (frame_->currentPage() == kFactoryPage) static_cast<FactoryParamsPage*>(frame_->page(kFactoryPage))->apply();
        break;
    case Action::Manual: frame_->onCommand(ID_MANUAL_COMM); break;
    case Action::Backup: {
        QString path = folder_.filePath(QStringLiteral("backup%1.dat").arg(backups_.size()));
        backups_.push_back(path);
        installation_->prompter.files.push_back(path);
        frame_->onCommand(ID_BACKUP_PARAMS);
        break;
    }
    case Action::Restore: restoreAFile(); break;
    case Action::CommandE:
        if (app_->sensorComm().getSensorType() != 1) frame_->onCommand(ID_SENSOR_CMD_E);  // greyed for type 1
        break;
    case Action::CommandQ:
        if (app_->sensorComm().getSensorType() != 1) frame_->onCommand(ID_SENSOR_CMD_Q);
        break;
    case Action::Establish: frame_->onCommand(ID_ESTABLISH_COMM); break;
    case Action::PortChange:
        installation_->prompter.ports.push_back(between(action_, 1, 3));
        result_.actionList.back() += " COM" + std::to_string(installation_->prompter.ports.back());
        note("to COM" + std::to_string(installation_->prompter.ports.back()));
        frame_->onCommand(ID_SELECT_PORT);
        break;
    case Action::Language:
        language_ = language_ == 1 ? 2 : 1;
        frame_->onCommand(language_ == 1 ? ID_LANGUAGE_1 : ID_LANGUAGE_2);
        break;
    case Action::Fault: injectFault(); break;
    case Action::Wait:
        // With the sensors as they should be, the program must come to rest (the magnet page at rest
        // streams); a fault may keep it busy.
        if (!AppInstallation::waitFor([&] { return idle() || faultActive() || streamingAtRest(); }, kSettleBoundMs))
            fail("the program did not become idle within " + std::to_string(kSettleBoundMs / 1000) + " s");
        break;
    case Action::Exit:
        frame_->close();
        exited_ = true;
        break;
    }
}

// Random choices on the output page, then Apply; a word that goes out joins the words chosen.
void Interleaver::applyOutputPage() {
    if (frame_->currentPage() != kOutputPage || frame_->pageLeft()) return;
    auto* page = static_cast<OutputSetupPage*>(frame_->page(kOutputPage));
    for (QComboBox* choice : {page->outputCodeChoice(), page->directionChoice(), page->measurementModeChoice(),
                              page->resolutionChoice()}) {
        if (choice->count() > 0 && chance(action_, 30)) choice->setCurrentIndex(between(action_, 0, choice->count() - 1));
    }
    int onPort = port();
    page->apply();
    if (page->sequenceRunning() && page->mode() == OutputSetupPage::Writing) {
        chosenD_[onPort].insert(upper(page->dataString().toStdString()));
        note("applying D " + page->dataString().toStdString());
    }
}

// A file backed up earlier goes back; its word becomes a choice of whichever sensor it reaches.
void Interleaver::restoreAFile() {
    std::vector<QString> complete;
    for (const QString& path : backups_)
        if (QFile::exists(path)) complete.push_back(path);
    if (complete.empty()) return;
    QString path = complete[static_cast<size_t>(between(action_, 0, static_cast<int>(complete.size()) - 1))];
    BackupFile::Values values;
    int error = 0;
    if (BackupFile::read(path.toStdString(), &values, &error) != BackupFile::ReadResult::Ok) return;
    for (int each = 1; each <= 3; ++each) chosenD_[each].insert(upper(values['D']));
    installation_->prompter.files.push_back(path);
    frame_->onCommand(ID_RESTORE_PARAMS);
}

void Interleaver::injectFault() {
    static const SimFault kFaults[] = {SimFault::Silent, SimFault::Garbage, SimFault::Vanish};
    int onPort = port();
    SimFault fault = kFaults[between(action_, 0, 2)];
    result_.actionList.back() += std::string(" ") + simFaultName(fault);
    note(std::string("fault ") + simFaultName(fault));
    installation_->sensor(onPort)->setFault(fault);
    faultActions_[onPort] = between(action_, 1, 4);
}

void Interleaver::clearFaultsInTime() {
    for (auto& [onPort, left] : faultActions_) {
        if (left <= 0 || --left > 0) continue;
        note("fault cleared on COM" + std::to_string(onPort));
        installation_->sensor(onPort)->setFault(SimFault::None);
    }
}

// The user's hand on whatever dialog is open: sometimes at once, sometimes a little later, as
// many ticks later as the action's hand drew when the dialog came up.
void Interleaver::closeDialogsAtRandom() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        handledDialog_ = nullptr;
        return;
    }
    if (modal != handledDialog_) {
        handledDialog_ = modal;
        ticksBeforeHand_ = between(hand_, 0, 12);
    }
    if (ticksBeforeHand_-- > 0) return;
    ticksBeforeHand_ = between(hand_, 0, 12);  // for a dialog that stays open
    handleDialog(modal);
}

void Interleaver::handleDialog(QWidget* modal) {
    note(std::string("dialog ") + modal->metaObject()->className());
    if (auto* manual = qobject_cast<ManualCommDialog*>(modal)) {
        if (chance(hand_, 60)) {
            manual->sendBox()->setText(chance(hand_, 70) ? QStringLiteral("56,41,0D") : QStringLiteral("44,41,0D"));
            manual->execute();
        } else if (chance(hand_, 50)) {
            manual->accept();
        } else {
            manual->reject();
        }
    } else if (auto* transfer = qobject_cast<CommProgressDialog*>(modal)) {
        if (chance(hand_, 10)) transfer->reject();  // Escape
    } else if (auto* offset = qobject_cast<CalcOffsetDialog*>(modal)) {
        offset->seDistanceBox()->setText(QString::number(between(hand_, 0, 120)));
        offset->deadZoneBox()->setText(QStringLiteral("63,5"));
        if (chance(hand_, 70)) offset->accept();
        else offset->reject();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    }
}

void Interleaver::settle() {
    if (chance(action_, 50)) AppInstallation::waitFor([&] { return idle(); }, 3000);
    else AppInstallation::waitFor([] { return false; }, between(action_, 0, 30));
}

// Nothing runs, waits or is out, no dialog is open, and no page is in the middle of something:
// what the sensor holds now is what the program has left it with.
bool Interleaver::streamingAtRest() const {
    if (!frame_->tasksDone() || QApplication::activeModalWidget() || frame_->currentPage() != kMagnetPage) return false;
    return static_cast<MagnetPositionPage*>(frame_->page(kMagnetPage))->streaming();
}

bool Interleaver::faultActive() const {
    for (const auto& [onPort, left] : faultActions_)
        if (left > 0) return true;
    return false;
}

bool Interleaver::idle() const {
    if (!frame_->idle() || frame_->busy() || QApplication::activeModalWidget()) return false;
    if (frame_->reconnectTimerOn() || app_->sensorComm().getCommError() != 0) return false;
    int shown = frame_->currentPage();
    if (shown == -1 || frame_->pageLeft()) return true;
    if (shown == kMagnetPage) {
        auto* magnet = static_cast<MagnetPositionPage*>(frame_->page(kMagnetPage));
        return !magnet->starting() && !magnet->streaming() && !magnet->leaving();
    }
    return !frame_->page(shown)->sequenceRunning();
}

void Interleaver::check(const char* after) {
    if (LinkParty::misdelivered() != misdeliveredBefore_)
        fail(std::string("a completion reached a party that had not made the request, after ") + after);
    if (longestWaitMs_ > 0) {
        fail("the window thread stood still for " + longestWait_);
        longestWaitMs_ = 0;
    }
    for (const auto& line : app_->sensorComm().getLog()->lines())
        if (line.find("did not complete within") != std::string::npos) fail("a request never completed: " + line);
    app_->sensorComm().getLog()->clear();
    if (frame_->closed()) return;
    // Quiet means no task and no dialog: a program that does not get there has hung.
    if (!AppInstallation::waitFor([&] { return (frame_->tasksDone() && !QApplication::activeModalWidget()) || frame_->closed(); },
                                  kSettleBoundMs)) {
        fail(std::string("the program did not come to rest after ") + after);
        broken_ = true;
        return;
    }
    if (frame_->closed() || !idle()) return;
    int onPort = port();
    bool faulty = installation_->sensor(onPort)->fault() != SimFault::None;
    if (!faulty && installation_->sensor(onPort)->mode() != SimulatedSensor::Mode::SetUp)
        fail("idle, but the sensor on COM" + std::to_string(onPort) + " is not in set-up mode");
    checkStoredWords("idle");
    ++result_.idleChecks;
}

// Every sensor's stored word is one the user chose; the continuous-output flag stays only
// where the user was told it may have, or while the magnet page is on show with it.
void Interleaver::checkStoredWords(const char* when) {
    auto* magnet = static_cast<MagnetPositionPage*>(frame_->page(kMagnetPage));
    for (int each = 1; each <= 3; ++each) {
        std::string stored = storedD(each);
        bool flagExcused = mayCarryFlag_[each] ||
                           (each == port() && frame_->currentPage() == kMagnetPage && magnet->restorePending());
        std::string withoutFlag = stored;
        if (flagExcused && (wordOf(stored) & kFlagBit))
            withoutFlag = upper(QString::asprintf("%06X", wordOf(stored) & ~kFlagBit).toStdString());
        if (!chosenD_[each].count(withoutFlag))
            fail(std::string(when) + ": the sensor on COM" + std::to_string(each) + " stores D " + stored +
                 ", a word nobody chose");
        if (!(wordOf(stored) & kFlagBit)) mayCarryFlag_[each] = false;
    }
}

void Interleaver::finish() {
    for (int each = 1; each <= 3; ++each) installation_->sensor(each)->setFault(SimFault::None);
    if (!exited_) frame_->close();
    if (!AppInstallation::waitFor([&] { return frame_->closed(); }, kSettleBoundMs)) {
        fail("the program did not close");
        return;
    }
    check("closing");
    checkStoredWords("after closing");
    int onPort = port();
    if (app_->sensorComm().getCommError() == 0 && installation_->sensor(onPort)->mode() != SimulatedSensor::Mode::Off)
        fail("closed, but the sensor on COM" + std::to_string(onPort) + " is still switched on");
}

}  // namespace veltrano::test
