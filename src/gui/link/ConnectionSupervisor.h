#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "LinkScheduler.h"
#include "gui/link/LinkParty.h"

class QWidget;

namespace veltrano {

class LinkOwnership;
class Prompter;
class SensorComm;

// Keeps the window in contact with the sensor: establishes communications, sends the Sensor
// commands (after which the sensor restarts and is connected anew), reopens a lost port every
// 500 ms and asks the user after eleven attempts, and changes the port. Each of these is a task
// of the link scheduler; while one runs the supervisor is the link's task party.
class ConnectionSupervisor : public QObject, public LinkParty {
    Q_OBJECT
public:
    ConnectionSupervisor(SensorComm* sensorComm, LinkOwnership& link, Prompter& prompter, QWidget* window,
                         bool manualPower, QObject* parent = nullptr);

    void setScheduler(LinkScheduler* scheduler) { scheduler_ = scheduler; }
    // Queues establishing communications, behind the tasks waiting or ahead of them.
    void queueEstablish(LinkScheduler::Placement placement = LinkScheduler::Placement::Last);
    // Field 'E' or 'Q' is written; the sensor restarts and is connected anew.
    void queueSensorCommand(LinkScheduler::LinkState state, char field);
    void queuePortChange(int port);
    // The worker lost the port: a reconnect is queued (once, however often this is said).
    void onCommLost();
    // Closing: no reconnect any more.
    void shutDown();

    int reconnectCount() const { return reconnectCount_; }
    bool reconnectTimerOn() const { return reconnectTimerOn_ != 0; }

signals:
    // The supervisor's word for the status line, by catalogue id.
    void said(int textId);
    // The port is lost: the status line says so and the light goes off.
    void lost(int port);
    // A connect has completed (1 on success): the window shows its first page, or what to check.
    void connected(int result);
    void portChanged(int port);
    // The user gave up on a lost port, or a chosen port could not be opened.
    void closeAsked();
    void portOpenFailed();

protected:
    void linkRequestComplete(const RequestCompletion& completion) override;

private:
    void establish(const LinkTaskHandle& task);
    void askToSwitchOn();
    void readVersionByHand();
    void connectComplete(const RequestCompletion& completion);
    void reconnect();
    void reconnectTick();
    void changePort(int port);
    void endTask();
    void after(long milliseconds, std::function<void()> then);

    SensorComm* sensorComm_;
    LinkOwnership& link_;
    Prompter& prompter_;
    QWidget* window_;
    LinkScheduler* scheduler_ = nullptr;
    int manualPowerMode_;
    LinkTaskHandle task_;  // the supervisor's task under way
    RequestTicket supervisorRequest_ = 0;
    bool reconnectQueued_ = false;
    int reconnectCount_ = 0;
    int reconnectTimerOn_ = 0;
    QTimer reconnectTimer_;
    bool shuttingDown_ = false;
};

}  // namespace veltrano
