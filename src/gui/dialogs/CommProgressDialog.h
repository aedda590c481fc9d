#pragma once

#include <QTimer>
#include <map>
#include <string>

#include "gui/support/BaseDialog.h"
#include <optional>

#include "core/report/SetupReport.h"
#include "core/sequences/ProofSequence.h"
#include "core/sequences/TransferSequence.h"
#include "gui/link/LinkParty.h"

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace veltrano {

class LinkOwnership;
class Prompter;
class SensorComm;

// Moves every parameter between the sensor and a backup file, one field at a time, with a
// progress bar. The main window hands it the link while it is open. Cancel (or Escape) stops it
// once the frame under way has been answered, never in the middle of one; a restore that stops
// early says which fields it wrote. Once a restore's store command is out it can no longer stop.
class CommProgressDialog : public BaseDialog, public LinkParty {
    Q_OBJECT
public:
    enum Mode { Backup = 0, Restore = 1 };

    // For a backup the values are collected and written to `path` when complete; for a restore
    // they are read from `path` first.
    CommProgressDialog(QWidget* parent, LinkOwnership* link, const QString& path, int mode, Prompter& prompter);
    ~CommProgressDialog() override;

    void open() override;
    // Escape (or a close from outside) stops after the request under way.
    void reject() override;
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* cancelButton() const { return cancel_; }
    int mode() const { return mode_; }
    // The transfer has ended, complete or not.
    bool finished() const { return finished_; }
    int stepCount() const { return stepCount_; }
    // The fields a restore has written so far, in order ("DAL"); none is stored unless it ended.
    const std::string& fieldsWritten() const { return written_; }
    // Whether switching RTS switches the sensor's power (not in manual power mode): the proof
    // after a restore says whether the sensor was really switched off and on.
    void setRtsSwitchesPower(bool switches) { rtsSwitchesPower_ = switches; }
    // How a restore's proof ended, for a report of the sensor.
    const std::optional<SetupReport::LastCheck>& lastCheck() const { return check_; }

private:
    void linkRequestComplete(const RequestCompletion& completion) override;
    void start();
    void onStepComplete(const RequestCompletion& completion);
    void perform(const TransferSequence::Step& step);
    void send(const TransferSequence::Step& step);
    void finishTransfer();
    void startProof();
    void performProof(const ProofSequence::Step& step);
    void sendProof(const ProofSequence::Step& step);
    void proofStepComplete(int succeeded, const std::string& reply);
    void proofFinished(const ProofSequence::Step& step);
    void stopEarly(const CatalogueMessage& failure);
    void finish(int code);
    void finishTelling(const QString& told, int code);

    LinkOwnership* link_;
    SensorComm* comm_;
    QString path_;
    int mode_;
    Prompter& prompter_;
    TransferSequence sequence_;
    int stepCount_ = 0;
    bool stopRequested_ = false;
    bool finished_ = false;
    bool finishing_ = false;  // the last word is on show: nothing more starts
    RequestTicket expected_ = 0;
    TransferSequence::Step sent_;     // the step whose request is out
    TransferSequence::Step pending_;  // the step that waits for its pause
    QTimer pause_;
    std::string written_;
    BackupFile::Values restored_;  // what the restore wrote: what the proof expects
    std::optional<ProofSequence> proof_;
    ProofSequence::Step proofPending_;
    QTimer proofPause_;
    int proofReads_ = 0;
    bool rtsSwitchesPower_ = true;
    std::optional<SetupReport::LastCheck> check_;
    QPlainTextEdit* note_;
    QProgressBar* progress_;
    QPushButton* cancel_;
};

}  // namespace veltrano
