#pragma once

#include <QTimer>
#include <functional>
#include <optional>

#include "gui/support/BaseDialog.h"
#include "core/report/SetupReport.h"
#include "core/sequences/InfoReadSequence.h"
#include "gui/link/LinkParty.h"

class QLabel;
class QProgressBar;

namespace veltrano {

class LinkOwnership;
class Prompter;
class SensorComm;

// Reads every field of the sensor's type as the information page does, then asks where to save
// the set-up report (proposing the factory text and the date as its name) and saves it as PDF
// or HTML. The main window hands it the link while it is open; closing waits for the read
// under way.
class ReportDialog : public BaseDialog, public LinkParty {
    Q_OBJECT
public:
    ReportDialog(QWidget* parent, LinkOwnership* link, const QString& port,
                 std::optional<SetupReport::LastCheck> lastCheck, Prompter& prompter);
    ~ReportDialog() override;

    void open() override;
    void reject() override;
    void setupTranslationMap() override;

    QProgressBar* progressBar() const { return progress_; }
    // The file the report went to, once saved.
    const QString& savedPath() const { return saved_; }

private:
    void linkRequestComplete(const RequestCompletion& completion) override;
    void perform(const InfoReadSequence::Step& step);
    void save();
    void finish(bool saved);
    void write(const SetupReport& report, const QString& path);

    LinkOwnership* link_;
    SensorComm* comm_;
    QString port_;
    std::optional<SetupReport::LastCheck> lastCheck_;
    Prompter& prompter_;
    std::optional<InfoReadSequence> reads_;
    RequestTicket expected_ = 0;
    char field_ = 0;
    QTimer pause_;
    bool busy_ = false;
    bool closeAsked_ = false;
    QString saved_;
    QLabel* note_;
    QProgressBar* progress_;
};

}  // namespace veltrano
