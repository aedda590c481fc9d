#include "ExitRequests.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QSessionManager>
#include <cstdio>
#include <cstdlib>

#include "MainFrame.h"
#include "TerminationSignals.h"
#include "gui/support/LanguageManager.h"
#include "core/comm/CommLog.h"
#include "core/platform/TimeScale.h"
#include "core/text/CatalogueMessage.h"

namespace veltrano {

namespace {

// Beyond the longest orderly close (a magnet page that tries three times to put its sensor
// back), and short of the 90 s after which a service manager follows SIGTERM with SIGKILL.
constexpr long kUnattendedBoundMs = 75000;

std::string rendered(const CatalogueMessage& message) {
    return message.format([](int id) { return LanguageManager::instance().string(id).toStdString(); }, " ");
}

}  // namespace

ExitRequests::ExitRequests(MainFrame* frame, CommLog* log, QObject* parent)
    : QObject(parent), frame_(frame), log_(log), signals_(new TerminationSignals(this)) {
    ender_ = [](int status) { std::_Exit(status); };
    connect(signals_, &TerminationSignals::received, this, &ExitRequests::onSignal);
    // The session manager waits for this handler only while it runs: it must be called at once.
    connect(
        qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { onSessionEnding(); },
        Qt::DirectConnection);
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, &ExitRequests::onQuitting);
    bound_.setSingleShot(true);
    bound_.setInterval(static_cast<int>(TimeScale::scaledMs(kUnattendedBoundMs).count() / 1000));
    connect(&bound_, &QTimer::timeout, this,
            [this] { endNow(rendered(CatalogueMessage(421)), signal_ ? 128 + signal_ : 1); });
    connect(frame_, &MainFrame::closeFinished, &bound_, &QTimer::stop);
}

ExitRequests::~ExitRequests() = default;

void ExitRequests::onSignal(int signal) {
    if (ended_) return;
    if (signal_ != 0) {  // the second: nobody waits any more
        endNow(rendered(CatalogueMessage(420, {(long long)signal})), 128 + signal);
        return;
    }
    signal_ = signal;
    log_->append(TextFormat::printf("Signal %d: the program ends once the work under way has finished", signal));
    startUnattendedClose();
}

void ExitRequests::onSessionEnding() {
    if (ended_) return;
    log_->append("The desktop session ends: the program ends once the work under way has finished");
    startUnattendedClose();
}

// A quit that did not come through the window (the event loop has already ended): the close
// runs here, in a loop of its own, bounded like any close nobody watches.
void ExitRequests::onQuitting() {
    if (ended_ || !frame_ || frame_->closed()) return;
    QEventLoop closing;
    connect(frame_, &MainFrame::closeFinished, &closing, &QEventLoop::quit);
    connect(&bound_, &QTimer::timeout, &closing, &QEventLoop::quit);
    startUnattendedClose();
    if (!frame_->closed() && !ended_) closing.exec();
}

void ExitRequests::startUnattendedClose() {
    if (!frame_ || frame_->closed()) return;
    if (!bound_.isActive()) bound_.start();
    frame_->requestExit(MainFrame::ExitOrigin::Unattended);
}

void ExitRequests::endNow(const std::string& why, int status) {
    ended_ = true;
    bound_.stop();
    CatalogueMessage undone = frame_ ? frame_->unfinishedWork() : CatalogueMessage();
    std::string text = why + (undone.empty() ? std::string() : " " + rendered(undone));
    log_->append(text);
    std::fprintf(stderr, "veltrano: %s\n", text.c_str());
    std::fflush(stderr);
    log_->flush();  // the program ends without its destructors
    ender_(status);
}

}  // namespace veltrano
