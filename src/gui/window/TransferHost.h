#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <string>

#include "gui/link/LinkTask.h"
#include "core/report/SetupReport.h"
#include "gui/window/StatusText.h"

class QDialog;
class QWidget;

namespace veltrano {

class CommProgressDialog;
class LinkOwnership;
class LinkParty;
class LinkScheduler;
class Prompter;

// Hosts the dialogs that talk to the sensor on their own: backup and restore, the comparison
// with a file, the setup report and manual communications. Each runs as a link task holding
// the link for its dialog; the dialog opens without a loop of its own, and the task ends when
// the dialog has finished and its last request has completed.
class TransferHost : public QObject {
    Q_OBJECT
public:
    TransferHost(QWidget* window, LinkOwnership& link, LinkScheduler& scheduler, LinkParty* taskParty,
                 Prompter& prompter, bool rtsSwitchesPower, QObject* parent = nullptr);

    // A backup is offered under the sensor's factory text and the date.
    void chooseTransferFile(int mode, const std::string& factoryText);
    void chooseCompareFile();
    void queueReport(const QString& portDescription);
    void queueManualCommunications();

    // The backup or restore under way, if one is.
    const CommProgressDialog* transferUnderway() const;
    // Stops the backup or restore after its request under way.
    void stopTransfer();

signals:
    // Fields were written: the sensor restarts and must be connected anew.
    void sensorRestarts();
    // A file was saved; the note stands beside the page's status.
    void saved(const StatusText& note);

private:
    void transferParameters(const LinkTaskHandle& task, const QString& path, int mode);
    void compareWithFile(const LinkTaskHandle& task, const QString& path);
    void saveReport(const LinkTaskHandle& task, const QString& portDescription);
    void manualCommunications(const LinkTaskHandle& task);
    // The dialog holds the link until it finishes; `done` then runs with the link back with the task.
    void host(QDialog* dialog, LinkParty* party, std::function<void(int result)> done);
    // Once no request is out: a restart, or the page on show reads anew (and the note is shown).
    void endWhenIdle(const LinkTaskHandle& task, bool restart, std::optional<StatusText> note);
    bool checkedFile(const std::optional<QString>& path, bool forWriting);
    QString text(int id) const;

    QWidget* window_;
    LinkOwnership& link_;
    LinkScheduler& scheduler_;
    LinkParty* taskParty_;
    Prompter& prompter_;
    bool rtsSwitchesPower_;
    QPointer<CommProgressDialog> transfer_;  // while a backup or restore runs
    std::optional<SetupReport::LastCheck> lastCheck_;  // the last compare or proof, for a report
};

}  // namespace veltrano
