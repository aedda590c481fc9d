#pragma once

#include <map>
#include <string>

#include "contracts/BaseDialog.h"
#include "core/comm/CompletionTarget.h"
#include "core/files/TransferSequence.h"

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace veltrano {

class Prompter;
class SensorComm;

// Moves every parameter between the sensor and a backup file, one field at a time, with a
// progress bar. While it is open it receives the link's completions.
class CommProgressDialog : public BaseDialog, public CompletionTarget {
    Q_OBJECT
public:
    enum Mode { Backup = 0, Restore = 1 };

    // For a backup the values are collected and written to `path` when complete; for a restore
    // they are read from `path` first.
    CommProgressDialog(QWidget* parent, SensorComm* comm, const QString& path, int mode, Prompter& prompter);
    ~CommProgressDialog() override;

    void postCompletion(unsigned message, int result) override;
    int exec() override;
    QProgressBar* progressBar() const { return progress_; }
    int stepCount() const { return stepCount_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void start();
    void onStepComplete(int result);
    void perform(const TransferSequence::Step& step);
    void finishTransfer();
    void finish(int code);

    SensorComm* comm_;
    QString path_;
    int mode_;
    Prompter& prompter_;
    TransferSequence sequence_;
    int stepCount_ = 0;
    bool stopRequested_ = false;
    bool finished_ = false;
    QPlainTextEdit* note_;
    QProgressBar* progress_;
    QPushButton* ok_;
};

}  // namespace veltrano
