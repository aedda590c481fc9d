#include "CloseSequence.h"

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QTimer>

#include "TransferHost.h"
#include "core/comm/CommLog.h"
#include "core/comm/SensorComm.h"
#include "core/platform/TimeScale.h"
#include "core/text/CatalogueMessage.h"
#include "gui/dialogs/CommProgressDialog.h"
#include "gui/link/ConnectionSupervisor.h"
#include "gui/link/LinkOwnership.h"
#include "gui/link/LinkScheduler.h"
#include "gui/pages/MagnetPositionPage.h"
#include "gui/pages/SensorPage.h"
#include "gui/support/LanguageManager.h"
#include "gui/support/Prompter.h"

namespace veltrano {

CloseSequence::CloseSequence(Window window, Link link, Prompter& prompter, bool manualPower, QObject* parent)
    : QObject(parent), window_(std::move(window)), link_(link), prompter_(prompter), manualPower_(manualPower) {}

// Closing goes ahead of anything still waiting: only the task under way finishes first (a
// backup or restore), and the page on show leaves as on a page change (an Apply goes on to
// its store, the magnet page puts its sensor back).
void CloseSequence::request(Origin origin) {
    if (origin == Origin::Unattended && !unattended_) {
        unattended_ = true;
        prompter_.setUnattended(true);
        closeOpenQuestions();
    }
    if (link_.scheduler.closing()) {
        // Asked from an event of its own: a question asked inside the window's close event keeps
        // that close under way while it is open, and the window's own close at the end of the
        // sequence, coming meanwhile, would be dropped as a second one.
        if (origin == Origin::Window && !unattended_)
            QMetaObject::invokeMethod(this, [this] { askWhetherToWait(); }, Qt::QueuedConnection);
        return;
    }
    bool waits = !unfinishedWork().empty();
    link_.scheduler.closeWith([this](const LinkTaskHandle& task) { shutDownLink(task); });
    if (waits && !closed_) window_.say(422);
}

bool CloseSequence::applying() const {
    SensorPage* shown = window_.shownPage();
    return shown && shown->writesUnstored();
}

void CloseSequence::askWhetherToWait() {
    if (askingToWait_ || closed_ || !(applying() || link_.transfers.transferUnderway())) return;
    CatalogueMessage question(423);
    addUnfinishedWork(question);
    question.add(424);
    askingToWait_ = true;
    bool wait = prompter_.yesNo(window_.widget, LanguageManager::instance().format(question)) != Prompter::No;
    askingToWait_ = false;
    if (!wait && !unattended_) abandonWork();
}

// The user chose not to wait: the Apply or the transfer stops after its request under way,
// unstored; the close then goes on as before.
void CloseSequence::abandonWork() {
    link_.comm->getLog()->append("Closing without waiting: the work under way is stopped");
    link_.transfers.stopTransfer();
    if (SensorPage* shown = window_.shownPage()) shown->abandonWrites();
}

// Nobody can answer: the questions and dialogs open now end as with Escape, except the
// transfer dialog, which runs to its end.
void CloseSequence::closeOpenQuestions() {
    QWidget* last = nullptr;
    while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        if (dialog == last || qobject_cast<CommProgressDialog*>(dialog)) break;
        last = dialog;
        dialog->reject();
    }
}

CatalogueMessage CloseSequence::unfinishedWork() const {
    CatalogueMessage undone;
    addUnfinishedWork(undone);
    return undone;
}

void CloseSequence::addUnfinishedWork(CatalogueMessage& undone) const {
    if (const CommProgressDialog* transfer = link_.transfers.transferUnderway())
        undone.add(transfer->mode() == CommProgressDialog::Backup ? 426 : 427);
    if (applying()) undone.add(425);
    for (SensorPage* page : window_.pages())
        if (auto* magnet = qobject_cast<MagnetPositionPage*>(page); magnet && magnet->restorePending()) undone.add(428);
}

void CloseSequence::shutDownLink(const LinkTaskHandle& task) {
    link_.supervisor.shutDown();
    window_.closeVexal();
    link_.ownership.setHolder(nullptr);
    auto close = [this, task] {
        if (link_.comm->getCommError() == 0) link_.ownership.detach();  // the worker posts nothing more
        closeAllowed_ = true;
        task->finish();
        window_.close();
    };
    if (manualPower_) {
        close();
        return;
    }
    if (link_.comm->getCommError() == 0) link_.comm->setRts(0);  // the cable switches the sensor off
    int interval = static_cast<int>(TimeScale::scaledMs(500).count() / 1000);
    QTimer::singleShot(interval, Qt::PreciseTimer, this, close);
}

}  // namespace veltrano
