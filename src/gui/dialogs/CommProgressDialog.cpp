#include "CommProgressDialog.h"

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/support/LanguageManager.h"
#include "gui/support/Prompter.h"
#include "core/comm/SensorComm.h"
#include "core/fields/FieldCatalogue.h"
#include "core/files/BackupFile.h"
#include "core/files/FileMessage.h"
#include "core/platform/TimeScale.h"
#include "core/text/TextFormat.h"
#include "gui/link/LinkOwnership.h"
#include "gui/pages/SensorPage.h"

namespace veltrano {

namespace {
QString catalogue(const CatalogueMessage& message) { return LanguageManager::instance().format(message); }
bool isRequest(const TransferSequence::Step& step) {
    return step.kind == TransferSequence::Step::Kind::Read || step.kind == TransferSequence::Step::Kind::Write;
}
}  // namespace

CommProgressDialog::CommProgressDialog(QWidget* parent, LinkOwnership* link, const QString& path, int mode,
                                       Prompter& prompter)
    : BaseDialog(parent),
      link_(link),
      comm_(link->comm()),
      path_(path),
      mode_(mode),
      prompter_(prompter),
      sequence_(mode == Backup ? TransferSequence::Mode::Backup : TransferSequence::Mode::Restore, comm_->getSensorType()) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no close box
    note_ = new QPlainTextEdit(this);
    note_->setReadOnly(true);
    note_->setMaximumHeight(70);
    setControlId(note_, 1034);
    progress_ = new QProgressBar(this);
    setControlId(progress_, 1035);
    cancel_ = new QPushButton(LanguageManager::instance().string(120), this);
    cancel_->setToolTip(LanguageManager::instance().string(515));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &CommProgressDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note_);
    layout->addWidget(progress_);
    layout->addWidget(cancel_, 0, Qt::AlignCenter);
    resize(360, 170);
    note_->setPlainText(LanguageManager::instance().string(mode_ == Backup ? 210 : 211));
    stepCount_ = BackupFile::stepCount(comm_->getSensorType());
    progress_->setRange(0, stepCount_);
    progress_->setValue(0);
    pause_.setSingleShot(true);
    pause_.setTimerType(Qt::PreciseTimer);
    connect(&pause_, &QTimer::timeout, this, [this] { send(pending_); });
    proofPause_.setSingleShot(true);
    proofPause_.setTimerType(Qt::PreciseTimer);
    connect(&proofPause_, &QTimer::timeout, this, [this] { sendProof(proofPending_); });
}

CommProgressDialog::~CommProgressDialog() { link_->forget(this); }

void CommProgressDialog::open() {
    // The transfer starts once the dialog shows.
    QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
    BaseDialog::open();
}

void CommProgressDialog::finish(int code) {
    finished_ = true;
    pause_.stop();
    proofPause_.stop();
    setBusyCursor(0);
    QMetaObject::invokeMethod(this, [this, code] { done(code); }, Qt::QueuedConnection);
}

// The dialog ends once the user has read why; the box waits without a loop of its own, and the
// dialog's task holds the link meanwhile.
void CommProgressDialog::finishTelling(const QString& told, int code) {
    finishing_ = true;
    prompter_.tell(this, told, this, [this, code] { finish(code); });
}

void CommProgressDialog::start() {
    setBusyCursor(1);
    if (stepCount_ == 0) {  // an unknown type: its fields are not known, so nothing moves
        finishTelling(catalogue(CatalogueMessage(307)), Rejected);
        return;
    }
    if (mode_ == Restore) {
        // The whole file is checked before the first write: a sensor is never left half restored.
        BackupFile::Values values;
        if (auto problem = BackupFile::loadForRestore(path_.toStdString(), comm_->getSensorType(), &values)) {
            finishTelling(catalogue(*problem), Rejected);
            return;
        }
        restored_ = values;
        sequence_ = TransferSequence(TransferSequence::Mode::Restore, comm_->getSensorType(), std::move(values));
    }
    perform(sequence_.start());
}

void CommProgressDialog::perform(const TransferSequence::Step& step) {
    if (step.kind == TransferSequence::Step::Kind::Failed) {
        stopEarly(CatalogueMessage(mode_ == Backup ? 123 : 170, {(long long)static_cast<unsigned char>(step.field)}));
        return;
    }
    if (step.pauseMs <= 0) {
        send(step);
        return;
    }
    pending_ = step;
    pause_.start(static_cast<int>(TimeScale::scaledMs(step.pauseMs).count() / 1000));
}

void CommProgressDialog::send(const TransferSequence::Step& step) {
    if (stopRequested_ && isRequest(step)) {  // Escape: nothing more is sent
        stopEarly(CatalogueMessage());
        return;
    }
    sent_ = step;
    uint8_t field = static_cast<uint8_t>(step.field);
    switch (step.kind) {
    case TransferSequence::Step::Kind::Read: expected_ = link_->requestRead(this, field); break;
    case TransferSequence::Step::Kind::Write: expected_ = link_->requestWrite(this, field, step.data); break;
    default: finishTransfer(); break;
    }
}

void CommProgressDialog::finishTransfer() {
    if (mode_ == Restore) {
        startProof();
        return;
    }
    if (mode_ == Backup) {
        if (int error = BackupFile::write(path_.toStdString(), sequence_.values())) {
            finishTelling(catalogue(FileMessage::of(309, path_.toStdString(), error)), Rejected);
            return;
        }
    }
    finish(Accepted);
}

void CommProgressDialog::linkRequestComplete(const RequestCompletion& completion) {
    if (completion.ticket != expected_) return;  // of a transfer that has stopped
    expected_ = 0;
    onStepComplete(completion);
}

void CommProgressDialog::onStepComplete(const RequestCompletion& completion) {
    if (finished_ || finishing_) return;
    int result = completion.result;
    // A write completes even when the port has gone; the link's error flag tells.
    int succeeded = result == 1 && comm_->getCommError() == 0 ? 1 : 0;
    if (proof_) {
        proofStepComplete(succeeded, completion.reply);
        return;
    }
    if (succeeded && mode_ == Restore && !sequence_.storing()) written_ += sent_.field;
    TransferSequence::Step next = sequence_.advance(succeeded, completion.reply);
    progress_->setValue(sequence_.fieldsDone());
    if (sequence_.storing()) cancel_->setEnabled(false);  // the store is let finish
    perform(next);
}

// The restore is stored; now it is proven: the sensor switched off and on, woken anew and read
// back whole, compared with the file. The restore counts as done either way; the user reads
// what the sensor holds.
void CommProgressDialog::startProof() {
    proof_.emplace(comm_->getSensorType(), restored_);
    note_->setPlainText(LanguageManager::instance().string(534));
    progress_->setRange(0, stepCount_ * 2 + 1);
    progress_->setValue(stepCount_);
    performProof(proof_->start());
}

void CommProgressDialog::performProof(const ProofSequence::Step& step) {
    if (step.kind == ProofSequence::Step::Kind::Finished || step.kind == ProofSequence::Step::Kind::Failed) {
        proofFinished(step);
        return;
    }
    proofPending_ = step;
    proofPause_.start(static_cast<int>(TimeScale::scaledMs(step.pauseMs).count() / 1000));
}

void CommProgressDialog::sendProof(const ProofSequence::Step& step) {
    expected_ = step.kind == ProofSequence::Step::Kind::Connect ? link_->requestConnect(this)
                                                                 : link_->requestRead(this, static_cast<uint8_t>(step.field));
}

void CommProgressDialog::proofStepComplete(int succeeded, const std::string& reply) {
    ProofSequence::Step next = proof_->advance(succeeded, reply);
    progress_->setValue(stepCount_ + 1 + proofReads_);
    if (next.kind == ProofSequence::Step::Kind::Read) ++proofReads_;
    performProof(next);
}

void CommProgressDialog::proofFinished(const ProofSequence::Step& step) {
    setBusyCursor(0);
    bool powerCycled = rtsSwitchesPower_ && comm_->connectCycledPower();
    QString told = catalogue(proof_->outcome(step, powerCycled, CatalogueMessage(535, {(long long)proof_->held().size()})));
    auto textOf = [](int id) { return LanguageManager::instance().string(id).toStdString(); };
    check_ = SetupReport::ofProof(textOf(604), told.toStdString(), proof_->differences(), textOf(606), textOf(607), textOf);
    finishTelling(told, Accepted);
}

// A restore that stops early tells which fields it wrote, that none is stored, and what to do;
// `failure` is empty when Escape stopped it.
void CommProgressDialog::stopEarly(const CatalogueMessage& failure) {
    setBusyCursor(0);
    if (mode_ == Restore) {
        CatalogueMessage told = failure.empty() ? CatalogueMessage(321) : failure;
        std::string fields = FieldCatalogue::listed(written_);
        if (written_.empty()) told.add(323);
        else told.add(322, {fields});
        finishTelling(catalogue(told), Rejected);
    } else {
        // The file is written only when complete: the user must not look for a part of it.
        CatalogueMessage told = failure.empty() ? CatalogueMessage(432) : failure;
        finishTelling(catalogue(told.add(433)), Rejected);
    }
}

void CommProgressDialog::reject() {
    // Once the store command has gone out the restore is complete: it is let finish.
    if (finished_ || finishing_ || stopRequested_ || sequence_.storing()) return;
    stopRequested_ = true;
    cancel_->setEnabled(false);
    if (pause_.isActive()) {  // between two steps: nothing is under way
        pause_.stop();
        stopEarly(CatalogueMessage());
    }
}

}  // namespace veltrano
