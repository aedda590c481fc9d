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
#include "core/text/TextFormat.h"
#include "pages/SensorPage.h"

namespace veltrano {

namespace {
QString catalogue(int id, const std::vector<FormatArg>& args = {}) {
    return QString::fromStdString(TextFormat::format(LanguageManager::instance().string(id).toStdString(), args));
}
}  // namespace

CommProgressDialog::CommProgressDialog(QWidget* parent, SensorComm* comm, const QString& path, int mode, Prompter& prompter)
    : BaseDialog(parent), comm_(comm), path_(path), mode_(mode), prompter_(prompter) {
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
    QMetaObject::invokeMethod(this, [this, result] { onStepComplete(result); }, Qt::QueuedConnection);
}

char CommProgressDialog::fieldOfStep() const {
    const std::string& order = BackupFile::fieldOrder();
    return step_ < static_cast<int>(order.size()) ? order[static_cast<size_t>(step_)] : static_cast<char>(0xFF);
}

void CommProgressDialog::finish(int code) {
    finished_ = true;
    setBusyCursor(0);
    QMetaObject::invokeMethod(this, [this, code] { done(code); }, Qt::QueuedConnection);
}

void CommProgressDialog::start() {
    setBusyCursor(1);
    if (stepCount_ == 0) {  // an unknown type: its fields are not known, so nothing moves
        prompter_.message(this, catalogue(307));
        finish(Rejected);
        return;
    }
    if (mode_ == Backup) {
        comm_->requestRead(static_cast<uint8_t>(fieldOfStep()));
        return;
    }
    int error = 0;
    BackupFile::ReadResult read = BackupFile::read(path_.toStdString(), &values_, &error);
    if (read != BackupFile::ReadResult::Ok) {
        prompter_.message(this, read == BackupFile::ReadResult::CannotOpen ? catalogue(192, {path_.toStdString(), (long long)error})
                                                                           : catalogue(213));
        finish(Rejected);
        return;
    }
    if (unsigned char bad = BackupFile::unwritableField(values_, comm_->getSensorType())) {
        prompter_.message(this, catalogue(308, {(long long)bad}));
        finish(Rejected);
        return;
    }
    writeNextField();
}

void CommProgressDialog::writeNextField() {
    unsigned char field = static_cast<unsigned char>(fieldOfStep());
    comm_->requestWrite(field, values_[field]);
}

void CommProgressDialog::onStepComplete(int result) {
    if (finished_) return;  // the completion of the final 'E' starts nothing
    if (result != 1) {
        setBusyCursor(0);
        prompter_.message(this, catalogue(mode_ == Backup ? 123 : 170, {(long long)static_cast<unsigned char>(fieldOfStep())}));
        finish(Rejected);
        return;
    }
    progress_->setValue(progress_->value() + 1);
    if (mode_ == Backup) values_[static_cast<unsigned char>(fieldOfStep())] = comm_->getReply();
    ++step_;
    if (stopRequested_) {  // Escape: the outstanding request has finished, nothing more is sent
        finish(Rejected);
        return;
    }
    if (step_ < stepCount_) {
        corvathProcessDelay(100);
        if (mode_ == Backup) comm_->requestRead(static_cast<uint8_t>(fieldOfStep()));
        else writeNextField();
        return;
    }
    if (mode_ == Backup) {
        if (int error = BackupFile::write(path_.toStdString(), values_)) {
            prompter_.message(this, catalogue(309, {path_.toStdString(), (long long)error}));
            finish(Rejected);
            return;
        }
        finish(Accepted);
        return;
    }
    finished_ = true;
    comm_->requestWrite('E', "");
    corvathProcessDelay(500);
    finish(Accepted);
}

void CommProgressDialog::keyPressEvent(QKeyEvent* event) {
    // Escape stops after the request that is under way; the dialog then ends as failed.
    if (event->key() == Qt::Key_Escape) {
        stopRequested_ = true;
        return;
    }
    BaseDialog::keyPressEvent(event);
}

}  // namespace veltrano
