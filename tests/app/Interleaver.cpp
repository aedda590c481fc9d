#include "Interleaver.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QThread>
#include <csignal>

#include "gui/window/CommandIds.h"
#include "gui/window/ExitRequests.h"
#include "gui/window/MainFrame.h"
#include "gui/window/StatusBarLed.h"
#include "gui/support/LanguageManager.h"
#include "core/comm/SensorComm.h"
#include "core/fields/FieldCatalogue.h"
#include "core/files/BackupFile.h"
#include "gui/dialogs/CommProgressDialog.h"
#include "gui/pages/FactoryParamsPage.h"
#include "gui/link/LinkParty.h"
#include "gui/pages/MagnetPositionPage.h"
#include "gui/dialogs/ManualCommDialog.h"
#include "gui/pages/OutputSetupPage.h"
#include "gui/dialogs/CalcOffsetDialog.h"
#include "gui/dialogs/VexalDialog.h"

namespace veltrano::test {

namespace {

constexpr int kMagnetPage = 1;
constexpr int kOutputPage = 2;
constexpr int kFactoryPage = 4;
constexpr int kStrokeRow = 2;
// The longest the window thread may stand still, or wait in an event loop of its own outside
// any dialog: closing a port waits at most a second for its worker, and nothing else blocks.
constexpr qint64 kWaitBoundMs = 2000;
// How long the program may take to come to rest after an action (a magnet page that puts its
// sensor back after three failed connects, a restore) before it counts as hung.
constexpr int kSettleBoundMs = 30000;
constexpr int kFlagBit = 0x040000;
const QString kVexalSettings = QStringLiteral("EnableVexal=1\nVexalComport=sim:vexal\nVexalNodeID=1\n");
// What the program writes to its log when one of its bounds expires.
const char* const kBoundLines[] = {"did not complete within", "did not finish leaving within"};

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

int wordOf(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 16)); }

std::string withoutFlag(const std::string& word) {
    if (!(wordOf(word) & kFlagBit)) return word;
    return upper(QString::asprintf("%06X", wordOf(word) & ~kFlagBit).toStdString());
}

qint64 msBetween(RunningWitness::Clock::time_point from, RunningWitness::Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

}  // namespace

Interleaver::Interleaver(unsigned seed, Control control)
    : seed_(seed), control_(control), sequence_(seed), hand_(seed ^ 0x5eedu) {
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
// waited for, from a processor is taken off: a process at low priority on a loaded machine
// can stand still for seconds through no fault of its own.
void Interleaver::beat() {
    auto now = RunningWitness::Clock::now();
    if (now - lastBeat_ > std::chrono::milliseconds(kWaitBoundMs)) {
        RunningWitness::Account account = witness_.accountOf(lastBeat_, now);
        qint64 blockedMs = std::chrono::duration_cast<std::chrono::milliseconds>(account.blocked).count();
        if (blockedMs > kWaitBoundMs && blockedMs > longestWaitMs_) {
            longestWaitMs_ = blockedMs;
            longestWait_ = std::to_string(msBetween(lastBeat_, now)) + " ms (" + account.text() + ")";
        }
    }
    lastBeat_ = now;
    watchNestedLoops(now);
}

// The beat goes on inside a nested event loop, so a wait there is seen by the loop's depth: a
// dialog or a message box is the user's to close, any other loop holds up the call that runs
// it (and the user's action behind it) and must end within the bound. Closing has its own.
void Interleaver::watchNestedLoops(RunningWitness::Clock::time_point now) {
    bool nested = QThread::currentThread()->loopLevel() > outerLoopLevel_ && !QApplication::activeModalWidget() &&
                  !installation_->prompter.answering() && !exited_;
    if (!nested) {
        inNestedLoop_ = false;
        return;
    }
    if (!inNestedLoop_) {
        inNestedLoop_ = true;
        nestedSince_ = now;
    }
    longestNestedMs_ = std::max(longestNestedMs_, msBetween(nestedSince_, now));
}

// The control's fault runs from the program's own event dispatch, as a slot of the program's
// would.
void Interleaver::injectControl() {
    if (control_ == Control::None) return;
    note("control fault: a nested event loop");
    QTimer::singleShot(0, frame_, [blocked = control_ == Control::BlockedInNestedLoop] {
        QEventLoop loop;
        if (blocked) QTimer::singleShot(0, &loop, [] { QThread::msleep(3000); });
        QTimer::singleShot(blocked ? 10 : 3000, &loop, &QEventLoop::quit);
        loop.exec();
    });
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
                   " QT_QPA_PLATFORM=offscreen build/tests/veltrano_app_tests --gtest_filter='Interleaving.Random*'";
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
    case Action::EditFactory: return "edit and apply factory page";
    case Action::Manual: return "manual communications";
    case Action::Backup: return "backup";
    case Action::Restore: return "restore";
    case Action::CommandE: return "E";
    case Action::CommandQ: return "Q";
    case Action::Establish: return "establish";
    case Action::PortChange: return "port change";
    case Action::Language: return "language";
    case Action::Fault: return "fault";
    case Action::Vexal: return "Vexal dialog";
    case Action::Wait: return "wait";
    case Action::Exit: return "exit";
    }
    return "?";
}

int Interleaver::port() const { return app_->sensorComm().getPortNumber(); }

Interleaver::Fields Interleaver::stored(int port) const {
    Fields fields = installation_->sensor(port)->storedFields();
    for (auto& [id, value] : fields) value = upper(value);
    return fields;
}

std::string Interleaver::storedD(int port) const { return upper(installation_->sensor(port)->storedField('D')); }

bool Interleaver::startProgram() {
    installation_ = std::make_unique<AppInstallation>(kVexalSettings);
    app_ = installation_->makeApp(QString(), /*realPages=*/true);
    ScriptedPrompter& prompter = installation_->prompter;
    prompter.decide = [this](const QString&, Prompter::Answer fallback) {
        // The port is gone: always Retry, so that the program never ends but by the run's own Exit.
        if (fallback == Prompter::Cancel) return Prompter::Retry;
        if (fallback == Prompter::Yes) return chance(hand_, 50) ? Prompter::Yes : Prompter::No;
        return fallback;
    };
    // A message box stays open a while, its event loop running, or goes at once.
    prompter.answerAfterMs = [this] { return chance(hand_, 50) ? between(hand_, 0, 150) : -1; };
    prompter.onMessage = [this](const QString& text) {
        for (OpenWrite& open : openWrites_) open.told = true;
        // In the language in use: the run switches languages too.
        auto& language = LanguageManager::instance();
        if (text == language.string(440)) mayCarryFlag_[port()] = true;
        if (text.startsWith(language.string(441).section(QLatin1Char('%'), 0, 0)))
            for (int each = 1; each <= 3; ++each) mayCarryFlag_[each] = true;
    };
    for (int each = 1; each <= 3; ++each) expected_[each] = stored(each);
    if (!app_->initInstance() || !(frame_ = app_->mainFrame())) {
        fail("the program did not start");
        return false;
    }
    // Ending at once is the program's last resort when closing does not finish: a failure here,
    // and the test process goes on.
    app_->exitRequests()->setEnder(
        [this](int status) { fail("the program had to end at once, with status " + std::to_string(status)); });
    if (!AppInstallation::waitFor([&] { return frame_->commState() == 3 && frame_->tasksDone(); }, kSettleBoundMs)) {
        fail("the program did not connect");
        return false;
    }
    misdeliveredBefore_ = LinkParty::misdelivered();
    outerLoopLevel_ = QThread::currentThread()->loopLevel();
    lastBeat_ = RunningWitness::Clock::now();
    heartbeat_.start();
    closer_.start();
    return true;
}

// The seed's actions, and an exit last: a run that does not end by its own exit fails.
Interleaver::Result Interleaver::run(int actionCount) {
    actionCount_ = actionCount;
    if (startProgram()) {
        for (int i = 0; i < actionCount && !exited_ && !broken_ && !frame_->closed(); ++i) {
            bool last = i == actionCount - 1;
            Action action = last ? Action::Exit : pickAction();
            unsigned actionSeed = sequence_();
            action_.seed(actionSeed);
            hand_.seed(actionSeed ^ 0x5eedu);
            result_.actionList.push_back(nameOf(action));
            if (last)  // the sensors as they should be, so that what closing leaves can be judged
                for (int each = 1; each <= 3; ++each) installation_->sensor(each)->setFault(SimFault::None);
            note(std::string("before ") + nameOf(action) + ", D " + storedD(port()));
            act(action);
            ++result_.actions;
            if (i == 2) injectControl();
            settle();
            check("an action");
            clearFaultsInTime();
        }
        if (!broken_ && !exited_ && frame_->closed()) fail("the program closed by itself");
        if (!broken_ && exited_) finish();
        // A seed that keeps the magnet page on show to its end is never idle; its check after
        // closing still compares every stored field.
        if (result_.idleChecks == 0 && !closingChecked_)
            fail("no check of the sensors ran: the program was never idle after an action, nor checked after closing");
    }
    heartbeat_.stop();
    closer_.stop();
    if (VexalDialog* vexal = frame_ ? frame_->vexalDialog() : nullptr) vexal->closeDialog();
    app_.reset();
    installation_.reset();
    return result_;
}

Interleaver::Action Interleaver::pickAction() {
    static const std::pair<Action, int> kWeights[] = {
        {Action::Page, 20},      {Action::Refresh, 8},   {Action::ApplyOutput, 12},  {Action::ApplyFactory, 3},
        {Action::EditFactory, 3}, {Action::Manual, 6},   {Action::Backup, 4},        {Action::Restore, 5},
        {Action::CommandE, 3},   {Action::CommandQ, 3},  {Action::Establish, 5},     {Action::PortChange, 4},
        {Action::Language, 3},   {Action::Fault, 8},     {Action::Vexal, 2},         {Action::Wait, 10},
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
    case Action::ApplyFactory: applyFactoryPage(false); break;
    case Action::EditFactory: applyFactoryPage(true); break;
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
        if (app_->sensorComm().getSensorType() != 1) {  // greyed for type 1
            // Keeps the working values: nothing may change that was not stored before, unless a page
            // wrote to a sensor of unknown type (and said that its values last until switched off).
            OpenWrite store{port(), "E", expected_[port()], {}, {}, false};
            if (!storable())
                for (const auto& [id, value] : store.before) store.mayChange.insert(id);
            openWrite(store);
            frame_->onCommand(ID_SENSOR_CMD_E);
        }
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
    case Action::Vexal: toggleVexal(); break;
    case Action::Wait:
        // With the sensors as they should be, the program must come to rest (the magnet page at rest
        // streams); a fault may keep it busy.
        if (!AppInstallation::waitFor([&] { return idle() || faultActive() || streamingAtRest(); }, kSettleBoundMs))
            fail("the program did not become idle within " + std::to_string(kSettleBoundMs / 1000) + " s");
        break;
    case Action::Exit: exitSomehow(); break;
    }
}

// Random choices on the output page, then Apply: once stored, the sensor holds the word chosen,
// and only the fields the page writes may have changed.
void Interleaver::applyOutputPage() {
    if (frame_->currentPage() != kOutputPage || frame_->pageLeft()) return;
    auto* page = static_cast<OutputSetupPage*>(frame_->page(kOutputPage));
    if (page->sequenceRunning()) return;  // Apply does nothing while a read or write is under way
    for (QComboBox* choice : {page->outputCodeChoice(), page->directionChoice(), page->measurementModeChoice(),
                              page->resolutionChoice()}) {
        if (choice->count() > 0 && chance(action_, 30)) choice->setCurrentIndex(between(action_, 0, choice->count() - 1));
    }
    int onPort = port();
    page->apply();
    // Its dialog and questions do not block: the hand answers them meanwhile, and the writes
    // start once they are answered.
    if (!AppInstallation::waitFor([&] { return !page->asking() || frame_->closed(); }, kSettleBoundMs))
        fail("the output page's Apply still asks after " + std::to_string(kSettleBoundMs / 1000) + " s");
    if (page->sequenceRunning() && page->mode() == OutputSetupPage::Writing) {
        std::string word = upper(page->dataString().toStdString());
        openWrite({onPort, "the output page's Apply", expected_[onPort], {'D', 'A', 'S', 'N', 'K'}, {{'D', word}},
                   !storable()});
        note("applying D " + word);
    }
}

// Apply on the factory page as read: every field goes back as it was. With the stroke edited,
// the fields that follow from it may change.
void Interleaver::applyFactoryPage(bool edit) {
    if (frame_->currentPage() != kFactoryPage || frame_->pageLeft()) return;
    auto* page = static_cast<FactoryParamsPage*>(frame_->page(kFactoryPage));
    if (page->sequenceRunning()) return;
    int onPort = port();
    if (edit) {
        int stroke = between(action_, 50, 2500);
        result_.actionList.back() += " stroke " + std::to_string(stroke);
        page->clickCell(kStrokeRow, 1);
        if (page->editor()) {
            page->editor()->setText(QString::number(stroke));
            page->clickCell(-1, -1);
        }
    }
    page->apply();
    if (!page->sequenceRunning() || page->mode() != FactoryParamsPage::Writing) return;
    if (edit)
        openWrite({onPort, "the factory page's Apply of a stroke", expected_[onPort], {'L', 'Z', 'M'}, {}, !storable()});
    else openWrite({onPort, "the factory page's Apply", expected_[onPort], {}, expected_[onPort], !storable()});
}

// A sensor whose type the last connect did not find has no store command: the pages write and
// say in their status that the values last until the sensor is switched off.
bool Interleaver::storable() const {
    return FieldCatalogue::storeCommand(app_->sensorComm().getSensorType()) != 0;
}

// A write started while another on the same port has not been seen to its end starts from what
// that one leaves, which is not known yet: the two are judged as one, from the first one's start,
// and only values written as they were chosen (not as they were read) must hold.
void Interleaver::openWrite(OpenWrite write) {
    for (OpenWrite& open : openWrites_) {
        if (open.port != write.port) continue;
        open.what += " and " + write.what;
        for (const auto& [id, value] : open.mustHold) open.mayChange.insert(id);
        for (const auto& [id, value] : write.mustHold) open.mayChange.insert(id);
        open.mayChange.insert(write.mayChange.begin(), write.mayChange.end());
        open.mustHold = write.mustHold == write.before ? Fields() : write.mustHold;
        open.told = open.told || write.told;
        return;
    }
    openWrites_.push_back(std::move(write));
}

// A file backed up earlier goes back to the sensor on the port now: once the restore has ended
// without a word of failure, that sensor holds the file's fields.
void Interleaver::restoreAFile() {
    std::vector<QString> complete;
    for (const QString& path : backups_)
        if (QFile::exists(path)) complete.push_back(path);
    if (complete.empty()) return;
    QString path = complete[static_cast<size_t>(between(action_, 0, static_cast<int>(complete.size()) - 1))];
    BackupFile::Values values;
    int error = 0;
    if (BackupFile::read(path.toStdString(), &values, &error) != BackupFile::ReadResult::Ok) return;
    int onPort = port();
    note("restoring " + QFileInfo(path).fileName().toStdString() + " with D " + values['D']);
    OpenWrite open{onPort, "the restore of " + QFileInfo(path).fileName().toStdString(), expected_[onPort], {}, {}, false};
    for (const auto& [id, value] : values)
        if (id != 'V' && open.before.count(static_cast<char>(id))) open.mustHold[static_cast<char>(id)] = upper(value);
    // A word with the continuous-output flag is a put-back still to come: the information page
    // puts back the word it keeps for this sensor once the restore has restarted it.
    if (open.mustHold.count('D') && withoutFlag(open.mustHold['D']) != open.mustHold['D']) {
        open.mustHold.erase('D');
        open.mayChange.insert('D');
    }
    openWrite(open);
    installation_->prompter.files.push_back(path);
    frame_->onCommand(ID_RESTORE_PARAMS);
}

void Interleaver::injectFault() {
    static const SimFault kFaults[] = {SimFault::Silent,     SimFault::Garbage,       SimFault::Vanish,
                                       SimFault::SlowAnswer, SimFault::UnplugOnStore, SimFault::UnplugAfterFrames};
    int onPort = port();
    SimFault fault = kFaults[between(action_, 0, 5)];
    int frames = fault == SimFault::UnplugAfterFrames ? between(action_, 1, 6) : -1;
    result_.actionList.back() += std::string(" ") + simFaultName(fault);
    if (frames > 0) result_.actionList.back() += ":" + std::to_string(frames);
    note(std::string("fault ") + result_.actionList.back());
    installation_->sensor(onPort)->setFault(fault, frames);
    faultActions_[onPort] = between(action_, 1, 4);
}

// The Vexal display's dialog, beside the window: opened, or closed when open.
void Interleaver::toggleVexal() {
    if (VexalDialog* vexal = frame_->vexalDialog()) {
        note("closing the Vexal dialog");
        vexal->closeDialog();
    } else {
        frame_->onCommand(ID_VEXAL_INTERFACE);
    }
}

// The window's close box, the Exit command, or (where there are signals) SIGTERM.
void Interleaver::exitSomehow() {
#ifdef _WIN32
    int how = between(action_, 0, 1);
#else
    int how = between(action_, 0, 2);
#endif
    static const char* const kHow[] = {"close box", "Exit command", "SIGTERM"};
    result_.actionList.back() += std::string(" by ") + kHow[how];
    note(std::string("exit by ") + kHow[how]);
    exited_ = true;
    if (how == 0) frame_->close();
    else if (how == 1) frame_->onCommand(ID_EXIT);
#ifndef _WIN32
    else std::raise(SIGTERM);
#endif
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
            if (chance(hand_, 30)) manual->accept();  // OK while the exchange runs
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

// Either a moment for things to happen in, or a wait until the program is at rest, which must
// come within its bound.
void Interleaver::settle() {
    if (chance(action_, 50)) {
        if (!AppInstallation::waitFor([&] { return idle() || faultActive() || streamingAtRest() || frame_->closed(); },
                                      kSettleBoundMs))
            fail("the program did not settle within " + std::to_string(kSettleBoundMs / 1000) + " s");
    } else {
        AppInstallation::waitFor([] { return false; }, between(action_, 0, 30));
    }
}

// Quiet means no task, no dialog and no message box: a program that does not get there has hung.
bool Interleaver::waitForRest(const char* after) {
    if (AppInstallation::waitFor(
            [&] {
                return (frame_->tasksDone() && !QApplication::activeModalWidget() &&
                        !installation_->prompter.answering()) ||
                       frame_->closed();
            },
            kSettleBoundMs))
        return true;
    fail(std::string("the program did not come to rest after ") + after);
    return false;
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
    if (!frame_->idle() || frame_->busy() || QApplication::activeModalWidget() || installation_->prompter.answering())
        return false;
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
    checkBoundsAndOwnership(after);
    if (frame_->closed()) return;
    if (!waitForRest(after)) {
        broken_ = true;
        return;
    }
    if (frame_->closed() || !idle()) return;
    int onPort = port();
    bool faulty = installation_->sensor(onPort)->fault() != SimFault::None;
    if (!faulty && installation_->sensor(onPort)->mode() != SimulatedSensor::Mode::SetUp)
        fail("idle, but the sensor on COM" + std::to_string(onPort) + " is not in set-up mode");
    closeFinishedWrites();
    checkStoredFields("idle");
    checkWorkingCopy();
    ++result_.idleChecks;
}

// What holds at any moment: no completion at the wrong party, no wait beyond its bound, and no
// bound of the program's own expired.
void Interleaver::checkBoundsAndOwnership(const char* after) {
    if (LinkParty::misdelivered() != misdeliveredBefore_) {
        fail(std::string("a completion reached a party that had not made the request, after ") + after);
        misdeliveredBefore_ = LinkParty::misdelivered();
    }
    if (longestWaitMs_ > 0) {
        fail("the window thread stood still for " + longestWait_);
        longestWaitMs_ = 0;
    }
    if (longestNestedMs_ > kWaitBoundMs) {
        fail("the window thread waited " + std::to_string(longestNestedMs_) +
             " ms in an event loop of its own outside any dialog");
    }
    longestNestedMs_ = 0;
    std::string endedEarly = LanguageManager::instance().string(421).toStdString();
    for (const auto& line : app_->sensorComm().getLog()->lines()) {
        for (const char* bound : kBoundLines)
            if (line.find(bound) != std::string::npos) fail("a bound expired: " + line);
        if (line.find(endedEarly) != std::string::npos) fail("closing ran out of time: " + line);
    }
    app_->sensorComm().getLog()->clear();
}

// The write sequences that have ended: a sequence the user was not told had failed has left
// the sensor holding what it wrote; one that failed or stopped has left it as it was or, where
// its store may have arrived before the word of failure, as a success would; never a mixture,
// and never a field it does not write.
void Interleaver::closeFinishedWrites() {
    for (const OpenWrite& open : openWrites_) {
        Fields now = stored(open.port);
        if (flagExcused(open.port)) now['D'] = withoutFlag(now['D']);
        std::string outside;
        std::string notHeld;
        for (const auto& [id, value] : now) {
            auto before = open.before.find(id);
            if (before != open.before.end() && before->second != value && !open.mayChange.count(id) &&
                !open.mustHold.count(id))
                outside += std::string(" ") + id + " " + value + " (was " + before->second + ")";
        }
        for (const auto& [id, value] : open.mustHold)
            if (now[id] != value) notHeld += std::string(" ") + id + " " + now[id] + " (written " + value + ")";
        std::string on = " on COM" + std::to_string(open.port);
        if (!outside.empty())
            fail(open.what + on + " changed fields it does not write:" + outside);
        else if (!open.told && !notHeld.empty())
            fail(open.what + on + " ended without a word of failure, but the sensor stores" + notHeld);
        else if (open.told && now != open.before && !notHeld.empty())
            fail(open.what + on + " failed and left a mixture: the sensor stores" + notHeld);
        note(open.what + on + (open.told ? " ended with a failure told" : " ended"));
        expected_[open.port] = now;
    }
    openWrites_.clear();
}

bool Interleaver::flagExcused(int onPort) const {
    auto* magnet = static_cast<MagnetPositionPage*>(frame_->page(kMagnetPage));
    auto told = mayCarryFlag_.find(onPort);
    return (told != mayCarryFlag_.end() && told->second) ||
           (onPort == port() && frame_->currentPage() == kMagnetPage && magnet->restorePending());
}

std::string Interleaver::differences(int onPort, const Fields& now, const Fields& expected) const {
    std::string text;
    for (const auto& [id, value] : now) {
        auto wanted = expected.find(id);
        if (wanted == expected.end() || wanted->second != value)
            text += std::string(" ") + id + " " + value +
                    (wanted != expected.end() && withoutFlag(value) == wanted->second && value != wanted->second
                         ? " with the continuous-output flag"
                         : "") +
                    " (expected " + (wanted == expected.end() ? std::string("nothing") : wanted->second) + ")";
    }
    return "the sensor on COM" + std::to_string(onPort) + " stores" + text;
}

// Every sensor holds exactly what the stores the user was told about left; the continuous-output
// flag stays only where the user was told it may have, or while the magnet page is on show with it.
void Interleaver::checkStoredFields(const char* when) {
    for (int each = 1; each <= 3; ++each) {
        Fields now = stored(each);
        if (!(wordOf(now['D']) & kFlagBit)) mayCarryFlag_[each] = false;
        if (flagExcused(each)) now['D'] = withoutFlag(now['D']);
        if (now == expected_[each]) continue;
        fail(std::string(when) + ": " + differences(each, now, expected_[each]));
        expected_[each] = now;  // told once
    }
}

// Where no sequence is open the sensor works with what it stored: a later store, of any page,
// must not keep a half-finished change.
void Interleaver::checkWorkingCopy() {
    int onPort = port();
    SimulatedSensor* sensor = installation_->sensor(onPort);
    if (sensor->mode() != SimulatedSensor::Mode::SetUp || !storable()) return;
    Fields working = sensor->workingFields();
    for (auto& [id, value] : working) value = upper(value);
    Fields kept = stored(onPort);
    if (working == kept || workingDiffers_.count(onPort)) {
        if (working == kept) workingDiffers_.erase(onPort);
        return;
    }
    workingDiffers_.insert(onPort);  // told once, until it holds again
    std::string text;
    for (const auto& [id, value] : working)
        if (kept[id] != value) text += std::string(" ") + id + " " + value + " (stored " + kept[id] + ")";
    fail("idle, but the sensor on COM" + std::to_string(onPort) + " works with values it has not stored:" + text);
}

void Interleaver::finish() {
    if (!AppInstallation::waitFor([&] { return frame_->closed(); }, kSettleBoundMs)) {
        fail("the program did not close");
        return;
    }
    checkBoundsAndOwnership("closing");
    closeFinishedWrites();
    checkStoredFields("after closing");
    closingChecked_ = true;
    int onPort = port();
    if (app_->sensorComm().getCommError() == 0 && installation_->sensor(onPort)->mode() != SimulatedSensor::Mode::Off)
        fail("closed, but the sensor on COM" + std::to_string(onPort) + " is still switched on");
}

}  // namespace veltrano::test
