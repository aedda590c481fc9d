#include "ConnectionSupervisor.h"

#include "gui/support/LanguageManager.h"
#include "gui/support/Prompter.h"
#include "core/comm/SensorComm.h"
#include "core/platform/TimeScale.h"
#include "gui/link/LinkOwnership.h"
#include "gui/link/MainWindowMessages.h"

namespace veltrano {

namespace {
constexpr int kReconnectPeriodMs = 500;
constexpr int kMaxReconnectAttempts = 11;
}  // namespace

ConnectionSupervisor::ConnectionSupervisor(SensorComm* sensorComm, LinkOwnership& link, Prompter& prompter,
                                           QWidget* window, bool manualPower, QObject* parent)
    : QObject(parent),
      sensorComm_(sensorComm),
      link_(link),
      prompter_(prompter),
      window_(window),
      manualPowerMode_(manualPower ? 1 : 0) {
    reconnectTimer_.setInterval(
        static_cast<int>(std::max<long long>(1, TimeScale::scaledMs(kReconnectPeriodMs).count() / 1000)));
    reconnectTimer_.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire 5 % early
    connect(&reconnectTimer_, &QTimer::timeout, this, &ConnectionSupervisor::reconnectTick);
}

void ConnectionSupervisor::after(long milliseconds, std::function<void()> then) {
    int interval = static_cast<int>(TimeScale::scaledMs(milliseconds).count() / 1000);
    QTimer::singleShot(interval, Qt::PreciseTimer, this, std::move(then));
}

void ConnectionSupervisor::endTask() {
    if (LinkTaskHandle task = std::move(task_)) task->finish();
}

void ConnectionSupervisor::queueEstablish(LinkScheduler::Placement placement) {
    scheduler_->queue(true, [this](const LinkTaskHandle& task) { establish(task); }, placement);
}

void ConnectionSupervisor::establish(const LinkTaskHandle& task) {
    task_ = task;
    scheduler_->setState(LinkScheduler::LinkState::Connecting);
    emit said(116);
    if (manualPowerMode_ == 1) {
        askToSwitchOn();
        return;
    }
    supervisorRequest_ = link_.requestConnect(this);
}

// With the power in the user's hands, the user switches the sensor on while the link sends the
// frames that catch it in its first moments. The task holds the link meanwhile; the questions
// wait for the user without a loop of their own.
void ConnectionSupervisor::askToSwitchOn() {
    auto text = [](int id) { return LanguageManager::instance().string(id); };
    prompter_.askLater(window_, Prompter::Question::OkCancel, text(245), this, [this, text](Prompter::Answer answer) {
        if (answer == Prompter::Cancel || shuttingDown_) {
            readVersionByHand();
            return;
        }
        sensorComm_->setKeepAlive(1);
        prompter_.askLater(window_, Prompter::Question::Message, text(244), this, [this](Prompter::Answer) {
            after(3000, [this] {
                sensorComm_->setKeepAlive(0);
                readVersionByHand();
            });
        });
    });
}

void ConnectionSupervisor::readVersionByHand() { supervisorRequest_ = link_.requestRead(this, 'V'); }

void ConnectionSupervisor::queueSensorCommand(LinkScheduler::LinkState state, char field) {
    scheduler_->queue(true, [this, state, field](const LinkTaskHandle& task) {
        task_ = task;
        scheduler_->setState(state);
        supervisorRequest_ = link_.requestWrite(this, static_cast<uint8_t>(field), "");
    });
}

void ConnectionSupervisor::linkRequestComplete(const RequestCompletion& completion) {
    if (completion.ticket != supervisorRequest_) return;
    supervisorRequest_ = 0;
    switch (scheduler_->state()) {
    case LinkScheduler::LinkState::Connecting: connectComplete(completion); break;
    case LinkScheduler::LinkState::ResetCommand:
    case LinkScheduler::LinkState::QuitCommand:
        // A field-'E' or field-'Q' command has finished: the sensor restarts, so connect anew.
        after(500, [this] {
            endTask();
            queueEstablish(LinkScheduler::Placement::First);
        });
        break;
    default: break;
    }
}

void ConnectionSupervisor::connectComplete(const RequestCompletion& completion) {
    int result = completion.result;
    scheduler_->setState(LinkScheduler::LinkState::Settled);
    if (result == 1 && manualPowerMode_ == 1) {
        sensorComm_->setVersion(completion.reply);
        sensorComm_->detectSensorType();
    }
    emit connected(result);
    endTask();
}

// The reconnect waits for the task under way like any other: a dialog that holds the link
// finishes first (its requests fail on the lost port), and nobody closes the port under it.
void ConnectionSupervisor::onCommLost() {
    if (reconnectQueued_ || shuttingDown_) return;
    emit lost(sensorComm_->getPortNumber());
    reconnectQueued_ = true;
    scheduler_->queue(false, [this](const LinkTaskHandle&) { reconnect(); });
}

void ConnectionSupervisor::reconnect() {
    reconnectQueued_ = false;
    if (shuttingDown_) return;
    int port = sensorComm_->getPortNumber();
    emit lost(port);
    if (sensorComm_->getCommError() != 1) return;
    ++reconnectCount_;
    if (reconnectTimerOn_ == 0) {
        reconnectTimer_.start();
        reconnectTimerOn_ = 1;
    }
    sensorComm_->closePort();  // whatever was out fails to whoever asked for it
    if (sensorComm_->openPort(port, 0) == 1) {
        reconnectTimer_.stop();
        queueEstablish();
        reconnectCount_ = 0;
        reconnectTimerOn_ = 0;
    }
}

void ConnectionSupervisor::reconnectTick() {
    if (reconnectCount_ < kMaxReconnectAttempts) {
        MainWindowMessages::postCommLost();
        return;
    }
    reconnectTimerOn_ = 0;
    reconnectTimer_.stop();
    QString question = QString::asprintf(
        "Serial communications port COM%d no longer exists, please check the connection and retry.",
        sensorComm_->getPortNumber());
    // One message at a time: a box on show (why an Apply failed, say) is answered first.
    prompter_.askLater(window_, Prompter::Question::RetryCancel, question, this, [this](Prompter::Answer answer) {
        if (shuttingDown_) return;
        if (answer == Prompter::Cancel) {
            emit closeAsked();
            return;
        }
        reconnectCount_ = 0;
        MainWindowMessages::postCommLost();
    });
}

// The change waits for the link like any other task, so that the page on show puts its sensor
// back on the old port before that one closes.
void ConnectionSupervisor::queuePortChange(int port) {
    scheduler_->queue(true, [this, port](const LinkTaskHandle& task) {
        task_ = task;
        changePort(port);
    });
}

// Opening a port raises RTS, which switches its sensor off: the new sensor is woken and
// recognised as Establish Communications does, and the menu follows its type.
void ConnectionSupervisor::changePort(int port) {
    sensorComm_->closePort();
    reconnectTimer_.stop();
    reconnectTimerOn_ = 0;
    reconnectCount_ = 0;
    if (sensorComm_->openPort(port, 1) != 1) {
        endTask();
        emit portOpenFailed();
        return;
    }
    emit portChanged(port);
    endTask();
    queueEstablish(LinkScheduler::Placement::First);
}

void ConnectionSupervisor::shutDown() {
    shuttingDown_ = true;
    reconnectTimer_.stop();
    reconnectTimerOn_ = 0;
}

}  // namespace veltrano
