#pragma once

#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "gui/support/BaseDialog.h"
#include "core/files/FieldComparison.h"
#include "core/files/BackupFile.h"
#include "core/report/SetupReport.h"
#include "core/sequences/FieldSequence.h"
#include "core/sequences/ProofSequence.h"
#include "core/sequences/TransferSequence.h"
#include "gui/link/LinkParty.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace veltrano {

class LinkOwnership;
class Prompter;
class SensorComm;

// The sensor's parameters beside a backup file's, field by field and decoded, the differing rows
// marked. Save writes the table as HTML; "Write the Differing Fields" writes only those (the file
// checked as a restore checks it), stores them once and proves what the sensor then holds. The
// main window hands it the link while it is open.
class CompareDialog : public BaseDialog, public LinkParty {
    Q_OBJECT
public:
    CompareDialog(QWidget* parent, LinkOwnership* link, const QString& path, Prompter& prompter);
    ~CompareDialog() override;

    void open() override;
    void reject() override;
    void setupTranslationMap() override;

    QTableWidget* table() const { return table_; }
    QPushButton* writeButton() const { return write_; }
    QPushButton* saveButton() const { return save_; }
    // Fields written to the sensor by this dialog, stored or not: the window restarts the sensor.
    const std::string& fieldsWritten() const { return written_; }
    // Nothing is under way on the link, and no question or file dialog waits for the user.
    bool idle() const { return !busy_ && !asking_; }
    bool asking() const { return asking_; }
    // How the comparison, or the proof after writing, ended: for a report of the sensor.
    const std::optional<SetupReport::LastCheck>& lastCheck() const { return check_; }
    // Whether switching RTS switches the sensor's power (not in manual power mode).
    void setRtsSwitchesPower(bool switches) { rtsSwitchesPower_ = switches; }

    void writeDifferingFields();
    // Both ask the user without a loop of their own and go on once answered.
    void saveReport();

private:
    void writeReport(const QString& path);
    void startWrites(const std::string& fields, const BackupFile::Values& checked);
    void linkRequestComplete(const RequestCompletion& completion) override;
    void start();
    void readSensor();
    void showRows();
    void recordCheck(const std::string& titlePattern, const std::string& outcome);
    void runRead(const TransferSequence::Step& step);
    void runWrite(const FieldSequence::Step& step);
    void runProof(const ProofSequence::Step& step);
    void after(int pauseMs, std::function<RequestTicket()> send, std::function<void(int, const std::string&)> then);
    void setBusy(bool busy);
    QString label(int id) const;

    LinkOwnership* link_;
    SensorComm* comm_;
    QString path_;
    Prompter& prompter_;
    BackupFile::Values file_;
    BackupFile::Values sensor_;
    std::vector<FieldComparison::Row> rows_;
    std::optional<TransferSequence> reads_;
    std::optional<FieldSequence> writes_;
    std::optional<ProofSequence> proof_;
    std::function<void(int, const std::string&)> then_;
    RequestTicket expected_ = 0;
    QTimer pause_;
    std::function<RequestTicket()> pendingSend_;
    std::string written_;
    std::optional<SetupReport::LastCheck> check_;
    bool busy_ = false;
    bool closeAsked_ = false;
    bool asking_ = false;
    bool rtsSwitchesPower_ = true;
    QLabel* note_;
    QTableWidget* table_;
    QPushButton* save_;
    QPushButton* write_;
    QPushButton* close_;
};

}  // namespace veltrano
