// The POSIX side of TerminationSignals: a socket pair, the classic safe way out of a handler.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#include "TerminationSignals.h"

namespace veltrano {

namespace {

constexpr int kCaught[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kCaughtCount = sizeof kCaught / sizeof kCaught[0];
volatile std::sig_atomic_t g_writeEnd = -1;

void onSignal(int signal) {
    int savedErrno = errno;  // the interrupted code may look at errno
    unsigned char number = static_cast<unsigned char>(signal);
    if (g_writeEnd >= 0 && ::write(g_writeEnd, &number, 1) != 1) {
        // A full socket: the program is ending already, so the number is not needed.
    }
    errno = savedErrno;
}

}  // namespace

struct TerminationSignals::State {
    int ends[2] = {-1, -1};
    struct sigaction previous[kCaughtCount] = {};
    QSocketNotifier* notifier = nullptr;
};

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent), state_(new State) {
    if (g_writeEnd >= 0) return;  // another instance holds the signals
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, state_->ends) != 0) return;
    // Non-blocking: a full socket drops a signal's number rather than block its handler.
    for (int end : state_->ends) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    state_->notifier = new QSocketNotifier(state_->ends[1], QSocketNotifier::Read, this);
    connect(state_->notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    g_writeEnd = state_->ends[0];
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kCaughtCount; ++i) ::sigaction(kCaught[i], &action, &state_->previous[i]);
    installed_ = true;
}

TerminationSignals::~TerminationSignals() {
    if (installed_) {
        for (int i = 0; i < kCaughtCount; ++i) ::sigaction(kCaught[i], &state_->previous[i], nullptr);
        g_writeEnd = -1;
    }
    delete state_->notifier;
    for (int end : state_->ends)
        if (end >= 0) ::close(end);
    delete state_;
}

void TerminationSignals::readPending() {
    unsigned char numbers[16];
    ssize_t count = 0;
    while ((count = ::read(state_->ends[1], numbers, sizeof numbers)) > 0)
        for (ssize_t i = 0; i < count; ++i) emit received(numbers[i]);
}

}  // namespace veltrano
