#pragma once

#include <QObject>

namespace veltrano {

// Turns the signals that ask a program to end (SIGTERM at logout or shutdown, SIGINT for
// Ctrl-C in the terminal that started it, SIGHUP when that terminal goes away) into a Qt
// signal on the window thread, where the program can end in order. The handler itself only
// writes the signal's number into a socket pair; a socket notifier reads it. One instance at a
// time; it puts the handlers it found back when it goes. On Windows the window program has no
// console, so there is nothing to catch: the system's end-of-session arrives as Qt's session
// and close events, which take the window's own path.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // false when the handlers could not be installed (the program then ends as it would without).
    bool installed() const { return installed_; }

signals:
    void received(int signal);

private:
    void readPending();

    bool installed_ = false;
    struct State;
    State* state_ = nullptr;
};

}  // namespace veltrano
