#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>

namespace veltrano {

class CommLog;
class MainFrame;
class TerminationSignals;

// Gathers the ways the program is asked to end from outside the window: SIGTERM, SIGINT and
// SIGHUP, the desktop session's end, and a quit of the application, and sends each the way the
// window's own close goes (MainFrame::requestExit), so that the work under way finishes and
// the sensor is left in order. Nobody can be asked then, so the close is bounded: when it
// has not ended in time, or when a second signal comes, the program ends at once and says on
// the error output and in the communication log what was left undone.
class ExitRequests : public QObject {
    Q_OBJECT
public:
    // How the program ends at once; the process's own end unless a test brings another.
    using Ender = std::function<void(int status)>;

    ExitRequests(MainFrame* frame, CommLog* log, QObject* parent = nullptr);
    ~ExitRequests() override;

    void setEnder(Ender ender) { ender_ = std::move(ender); }
    // The signal that started the close, 0 when none did.
    int signalReceived() const { return signal_; }
    // The exit status for a close that a signal started (128 + its number), else `otherwise`.
    int exitStatus(int otherwise) const { return signal_ ? 128 + signal_ : otherwise; }

    // What arrives from outside; public so that a test can deliver them as the system would.
    void onSignal(int signal);
    void onSessionEnding();
    void onQuitting();

private:
    void startUnattendedClose();
    void endNow(const std::string& why, int status);

    QPointer<MainFrame> frame_;
    CommLog* log_;
    TerminationSignals* signals_;
    QTimer bound_;
    Ender ender_;
    int signal_ = 0;
    bool ended_ = false;
};

}  // namespace veltrano
