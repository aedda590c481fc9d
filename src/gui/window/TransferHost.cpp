#include "TransferHost.h"

#include <QDialog>
#include <QDir>
#include <ctime>

#include "gui/link/LinkScheduler.h"
#include "gui/support/LanguageManager.h"
#include "gui/support/Prompter.h"
#include "core/files/BackupFile.h"
#include "core/files/FileMessage.h"
#include "core/platform/FileNames.h"
#include "gui/dialogs/CommProgressDialog.h"
#include "gui/dialogs/CompareDialog.h"
#include "gui/dialogs/ReportDialog.h"
#include "gui/link/LinkOwnership.h"
#include "gui/dialogs/ManualCommDialog.h"

namespace veltrano {

TransferHost::TransferHost(QWidget* window, LinkOwnership& link, LinkScheduler& scheduler, LinkParty* taskParty,
                           Prompter& prompter, bool rtsSwitchesPower, QObject* parent)
    : QObject(parent),
      window_(window),
      link_(link),
      scheduler_(scheduler),
      taskParty_(taskParty),
      prompter_(prompter),
      rtsSwitchesPower_(rtsSwitchesPower) {}

QString TransferHost::text(int id) const { return LanguageManager::instance().string(id); }

const CommProgressDialog* TransferHost::transferUnderway() const {
    return transfer_ && !transfer_->finished() ? transfer_.data() : nullptr;
}

void TransferHost::stopTransfer() {
    if (transfer_) transfer_->reject();
}

// A backup replaces the file only when complete; a restore or a comparison needs a file it can read.
bool TransferHost::checkedFile(const std::optional<QString>& path, bool forWriting) {
    if (!path) return false;
    std::string name = path->toStdString();
    int error = forWriting ? BackupFile::checkWritable(name) : BackupFile::checkReadable(name);
    if (error) prompter_.message(window_, LanguageManager::instance().format(FileMessage::of(192, name, error)));
    return error == 0;
}

void TransferHost::chooseTransferFile(int mode, const std::string& factoryText) {
    bool backup = mode == CommProgressDialog::Backup;
    QString proposed;
    if (backup)
        proposed = QString::fromStdString(
            FileNames::suggested(factoryText, SetupReport::localDate(std::time(nullptr)), "dat"));
    auto path = prompter_.chooseFile(window_, backup ? Prompter::FileAction::Save : Prompter::FileAction::Open,
                                     text(212), QStringLiteral("dat"), proposed);
    if (!checkedFile(path, backup)) return;
    scheduler_.queue(true,
                     [this, path = *path, mode](const LinkTaskHandle& task) { transferParameters(task, path, mode); });
}

void TransferHost::host(QDialog* dialog, LinkParty* party, std::function<void(int result)> done) {
    link_.setHolder(party);
    connect(dialog, &QDialog::finished, this, [this, dialog, party, done = std::move(done)](int result) {
        link_.forget(party);  // a completion still out reaches nobody now
        link_.setHolder(taskParty_);
        done(result);
        dialog->deleteLater();
    }, Qt::SingleShotConnection);
    dialog->open();
}

// A restore that wrote anything, finished or not, restarts the sensor: a stopped one must not
// leave its mixture in the sensor's working values for a later store.
void TransferHost::transferParameters(const LinkTaskHandle& task, const QString& path, int mode) {
    task->setShowsBusy(false);  // the dialog shows the busy state of its own transfer
    auto* transfer = new CommProgressDialog(window_, &link_, path, mode, prompter_);
    transfer->setRtsSwitchesPower(rtsSwitchesPower_);
    transfer_ = transfer;
    host(transfer, transfer, [this, task, transfer, path, mode](int result) {
        transfer_ = nullptr;
        bool wroteFields = !transfer->fieldsWritten().empty();
        if (transfer->lastCheck()) lastCheck_ = transfer->lastCheck();
        bool restart = mode == CommProgressDialog::Restore && (result == QDialog::Accepted || wroteFields);
        std::optional<StatusText> note;
        if (mode == CommProgressDialog::Backup && result == QDialog::Accepted)
            note = StatusText(CatalogueMessage(408, {QDir::toNativeSeparators(path).toStdString()}));
        endWhenIdle(task, restart, note);
    });
}

void TransferHost::chooseCompareFile() {
    auto path = prompter_.chooseFile(window_, Prompter::FileAction::Open, text(212), QStringLiteral("dat"));
    if (!checkedFile(path, false)) return;
    scheduler_.queue(true, [this, path = *path](const LinkTaskHandle& task) { compareWithFile(task, path); });
}

// Fields written from the comparison, proven or not, restart the sensor as a restore does.
void TransferHost::compareWithFile(const LinkTaskHandle& task, const QString& path) {
    task->setShowsBusy(false);  // the dialog shows the busy state of its own reads and writes
    auto* compare = new CompareDialog(window_, &link_, path, prompter_);
    compare->setRtsSwitchesPower(rtsSwitchesPower_);
    host(compare, compare, [this, task, compare](int) {
        bool wroteFields = !compare->fieldsWritten().empty();
        if (compare->lastCheck()) lastCheck_ = compare->lastCheck();
        task->setShowsBusy(true);
        endWhenIdle(task, wroteFields, std::nullopt);
    });
}

void TransferHost::queueReport(const QString& portDescription) {
    scheduler_.queue(true, [this, portDescription](const LinkTaskHandle& task) { saveReport(task, portDescription); });
}

// The report reads the sensor itself, then asks where to save it: its name can then be the
// factory text just read.
void TransferHost::saveReport(const LinkTaskHandle& task, const QString& portDescription) {
    task->setShowsBusy(false);  // the dialog shows the busy state of its own reads
    auto* report = new ReportDialog(window_, &link_, portDescription, lastCheck_, prompter_);
    host(report, report, [this, task, report](int) {
        std::optional<StatusText> note;
        if (!report->savedPath().isEmpty())
            note = StatusText(CatalogueMessage(602, {QDir::toNativeSeparators(report->savedPath()).toStdString()}));
        task->setShowsBusy(true);
        endWhenIdle(task, false, note);
    });
}

void TransferHost::queueManualCommunications() {
    scheduler_.queue(true, [this](const LinkTaskHandle& task) { manualCommunications(task); });
}

// An exchange still out when the dialog closed completes to nobody; the page waits for it, and
// the window is busy meanwhile: a click on the page would start work on a link it does not
// hold yet.
void TransferHost::manualCommunications(const LinkTaskHandle& task) {
    task->setShowsBusy(false);  // the dialog shows the busy state of its own exchange
    auto* manual = new ManualCommDialog(window_, &link_, prompter_);
    host(manual, manual, [this, task](int) {
        task->setShowsBusy(true);
        endWhenIdle(task, false, std::nullopt);
    });
}

void TransferHost::endWhenIdle(const LinkTaskHandle& task, bool restart, std::optional<StatusText> note) {
    link_.whenIdle(this, [this, task, restart, note] {
        if (restart) {
            task->finish();
            emit sensorRestarts();
            return;
        }
        scheduler_.givePageBack();
        if (note) emit saved(*note);
        task->finish();
    });
}

}  // namespace veltrano
