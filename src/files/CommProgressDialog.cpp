/*
 * Runs a backup or restore as a chain of single-field requests, driven by the event loop. exec
 * queues start, which checks the sensor type and, for a restore, loads the file; perform then
 * sends the step that sequence_ names. Each completion comes back through postCompletion to
 * onStepComplete, which advances the sequence and performs the next step. The chain ends in
 * finish, which closes the dialog with Accepted or Rejected.
 */
#include "CommProgressDialog.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "contracts/LanguageManager.h"
#include "contracts/ProcessDelay.h"
#include "contracts/Prompter.h"
#include "core/comm/SensorComm.h"
#include "core/files/BackupFile.h"
#include "core/files/FileMessage.h"
#include "core/text/TextFormat.h"
#include "pages/SensorPage.h"

namespace veltrano {

namespace {
QString catalogue(const CatalogueMessage& message) { return LanguageManager::instance().format(message); }
}  // namespace

CommProgressDialog::CommProgressDialog(QWidget* parent, SensorComm* comm, const QString& path, int mode, Prompter& prompter)
    : BaseDialog(parent),
      comm_(comm),
      path_(path),
      mode_(mode),
      prompter_(prompter),
      sequence_(mode == Backup ? TransferSequence::Mode::Backup : TransferSequence::Mode::Restore, comm->getSensorType()) {
    // Without a close box the window frame offers no way out in mid-transfer; Escape is handled in
    // keyPressEvent.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no close box
    note_ = new QPlainTextEdit(this);
    note_->setReadOnly(true);
    note_->setMaximumHeight(70);
    setControlId(note_, 1034);
    progress_ = new QProgressBar(this);
    setControlId(progress_, 1035);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note_);
    layout->addWidget(progress_);
    layout->addWidget(ok_, 0, Qt::AlignCenter);
    resize(360, 170);
    note_->setPlainText(LanguageManager::instance().string(mode_ == Backup ? 210 : 211));
    stepCount_ = BackupFile::stepCount(comm_->getSensorType());
    // For an unknown sensor type this is the range 0 to 0, which Qt draws as a busy bar; start
    // then refuses to go on.
    progress_->setRange(0, stepCount_);
    progress_->setValue(0);
    comm_->setCompletionTarget(this, WM_COMM_COMPLETE);
}

CommProgressDialog::~CommProgressDialog() = default;

int CommProgressDialog::exec() {
    // The transfer starts once the dialog shows.
    QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
    return BaseDialog::exec();
}

void CommProgressDialog::postCompletion(unsigned, int result) {
    // Queued so that the step runs in the dialog's own thread, whichever thread reports the
    // completion, and not inside the caller's stack.
    QMetaObject::invokeMethod(this, [this, result] { onStepComplete(result); }, Qt::QueuedConnection);
}

void CommProgressDialog::finish(int code) {
    // Set at once, while the closing itself is queued: a completion that arrives in between is
    // dropped by onStepComplete.
    finished_ = true;
    setBusyCursor(0);
    QMetaObject::invokeMethod(this, [this, code] { done(code); }, Qt::QueuedConnection);
}

void CommProgressDialog::start() {
    setBusyCursor(1);
    if (stepCount_ == 0) {  // an unknown type: its fields are not known, so nothing moves
        prompter_.message(this, catalogue(CatalogueMessage(307)));
        finish(Rejected);
        return;
    }
    if (mode_ == Restore) {
        // The whole file is checked before the first write: a sensor is never left half restored.
        BackupFile::Values values;
        if (auto problem = BackupFile::loadForRestore(path_.toStdString(), comm_->getSensorType(), &values)) {
            prompter_.message(this, catalogue(*problem));
            finish(Rejected);
            return;
        }
        // The sequence built in the constructor has no values to write, so it is replaced here,
        // before its first step is asked for.
        sequence_ = TransferSequence(TransferSequence::Mode::Restore, comm_->getSensorType(), std::move(values));
    }
    perform(sequence_.start());
}

void CommProgressDialog::perform(const TransferSequence::Step& step) {
    using Kind = TransferSequence::Step::Kind;
    if (step.kind == Kind::Failed) {
        // The busy cursor goes before the message is shown, so the user does not answer it under a
        // wait cursor.
        setBusyCursor(0);
        // The cast keeps field codes above 127 positive where char is signed: 0xE9 is shown as
        // 233, not -23.
        prompter_.message(this, catalogue(CatalogueMessage(mode_ == Backup ? 123 : 170, {(long long)static_cast<unsigned char>(step.field)})));
        finish(Rejected);
        return;
    }
    // The pause belongs before the request it comes with, so it must stay ahead of the switch.
    if (step.pauseMs > 0) corvathProcessDelay(step.pauseMs);
    switch (step.kind) {
    case Kind::Read: comm_->requestRead(static_cast<uint8_t>(step.field)); break;
    case Kind::Write: comm_->requestWrite(static_cast<uint8_t>(step.field), step.data); break;
    // Failed has returned above and Read and Write have their own cases, so what is left ends the
    // transfer.
    default: finishTransfer(); break;
    }
}

void CommProgressDialog::finishTransfer() {
    if (mode_ == Backup) {
        // The file is written here, after the last field has been read, so a backup that fails or
        // is stopped earlier does not touch the path.
        if (int error = BackupFile::write(path_.toStdString(), sequence_.values())) {
            prompter_.message(this, catalogue(FileMessage::of(309, path_.toStdString(), error)));
            finish(Rejected);
            return;
        }
    }
    finish(Accepted);
}

void CommProgressDialog::onStepComplete(int result) {
    if (finished_) return;
    // A write completes even when the port has gone; the link's error flag tells.
    int succeeded = result == 1 && comm_->getCommError() == 0 ? 1 : 0;
    // The finished request is counted even after Escape, so the bar and the sequence agree with
    // what was really transferred.
    TransferSequence::Step next = sequence_.advance(succeeded, comm_->getReply());
    progress_->setValue(sequence_.fieldsDone());
    // Escape blocks just a further read or write. If it came during the last field, the sequence
    // still ends normally and a backup is saved; a failed step still shows its message.
    bool request = next.kind == TransferSequence::Step::Kind::Read || next.kind == TransferSequence::Step::Kind::Write;
    if (stopRequested_ && request) {  // Escape: the outstanding request has finished, nothing more is sent
        finish(Rejected);
        return;
    }
    perform(next);
}

void CommProgressDialog::keyPressEvent(QKeyEvent* event) {
    // Escape stops after the request that is under way; the dialog then ends as failed.
    if (event->key() == Qt::Key_Escape) {
        // The event is not passed on, because QDialog would reject at once and close while a
        // request is still outstanding.
        stopRequested_ = true;
        return;
    }
    BaseDialog::keyPressEvent(event);
}

}  // namespace veltrano
