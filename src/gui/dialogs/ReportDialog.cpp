/*
 * Collects the sensor's fields one read at a time and turns the replies into a saved report.
 * InfoReadSequence decides each step; perform carries it out by starting pause_, the timer sends
 * the read, and linkRequestComplete feeds the outcome back to the sequence until it finishes or
 * fails. Then save builds the report and asks for a path, write stores it, and finish closes the
 * dialog as accepted or rejected. busy_ is set only while reads are going on, and decides whether
 * a close takes effect at once or waits.
 */
#include "ReportDialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <ctime>

#include "ReportWriter.h"
#include "gui/support/LanguageManager.h"
#include "gui/support/Prompter.h"
#include "core/comm/SensorComm.h"
#include "core/files/FileMessage.h"
#include "core/platform/FileNames.h"
#include "core/platform/TimeScale.h"
#include "core/report/SetupReportHtml.h"
#include "core/text/ProgramVersion.h"
#include "gui/link/LinkOwnership.h"
#include "gui/pages/SensorPage.h"

namespace veltrano {

namespace {
QString text(int id) { return LanguageManager::instance().string(id); }
// Plain function on std::string, in the form in which SetupReport and SetupReportHtml take their
// text lookup.
std::string textOf(int id) { return text(id).toStdString(); }
QString catalogue(const CatalogueMessage& message) { return LanguageManager::instance().format(message); }
}  // namespace

ReportDialog::ReportDialog(QWidget* parent, LinkOwnership* link, const QString& port,
                           std::optional<SetupReport::LastCheck> lastCheck, Prompter& prompter)
    : BaseDialog(parent),
      link_(link),
      comm_(link->comm()),
      port_(port),
      lastCheck_(std::move(lastCheck)),
      prompter_(prompter) {
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    progress_ = new QProgressBar(this);
    // One unit for each read expected for this sensor type; linkRequestComplete adds one per
    // completion, whether or not the read succeeded.
    progress_->setRange(0, SensorInfoTable::readsFor(comm_->getSensorType()));
    progress_->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note_);
    layout->addWidget(progress_);
    resize(420, 110);
    pause_.setSingleShot(true);
    // Qt's default coarse timers may be off by some five percent, which a pause between reads
    // should not be.
    pause_.setTimerType(Qt::PreciseTimer);
    // Sends the read for the field that perform left in field_, and keeps its ticket so that the
    // completion can be recognised.
    connect(&pause_, &QTimer::timeout, this,
            [this] { expected_ = link_->requestRead(this, static_cast<uint8_t>(field_)); });
    translate();
}

ReportDialog::~ReportDialog() { link_->forget(this); }

void ReportDialog::setupTranslationMap() {
    setWindowTitle(text(SetupReportHtml::kTitle));
    note_->setText(text(601));
}

// The reads are queued rather than started here, so the first step runs from the event loop after
// the dialog has been opened.
void ReportDialog::open() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            busy_ = true;
            setBusyCursor(1);
            reads_.emplace(comm_->getSensorType());
            perform(reads_->start());
        },
        Qt::QueuedConnection);
    BaseDialog::open();
}

// A close waits for the read under way, then ends without a report.
void ReportDialog::reject() {
    if (busy_) {
        closeAsked_ = true;
        return;
    }
    BaseDialog::reject();
}

void ReportDialog::perform(const InfoReadSequence::Step& step) {
    using Kind = InfoReadSequence::Step::Kind;
    // This is where a close asked for during the reads takes effect. One asked for during a pause
    // does not stop the timer: that read still goes out, and its completion leads back here.
    if (closeAsked_) return finish(false);
    switch (step.kind) {
    case Kind::Failed:
        // With busy_ cleared first, a close while the message is up is no longer put off to a read
        // that will not come.
        busy_ = false;
        setBusyCursor(0);
        // The cast keeps field codes above 127 positive where char is signed: 0xC8 is shown as
        // 200, not as -56.
        prompter_.tell(this, catalogue(CatalogueMessage(123, {(long long)static_cast<unsigned char>(step.field)})), this,
                       [this] { finish(false); });
        return;
    case Kind::Finished: save(); return;
    case Kind::Read: break;
    }
    field_ = step.field;
    // The scaled count is divided by 1000 for the timer's milliseconds. A count below 1000 gives
    // 0, which fires as soon as the event loop is free.
    pause_.start(static_cast<int>(TimeScale::scaledMs(step.pauseMs).count() / 1000));
}

void ReportDialog::linkRequestComplete(const RequestCompletion& completion) {
    if (completion.ticket != expected_) return;
    expected_ = 0;
    progress_->setValue(progress_->value() + 1);
    // A read completes even when the port has gone; the link's error flag tells.
    int succeeded = completion.result == 1 && comm_->getCommError() == 0 ? 1 : 0;
    // A failed read is not judged here: the sequence gets the 0 and its answer says what to do
    // next.
    perform(reads_->advance(succeeded, completion.reply));
}

void ReportDialog::save() {
    busy_ = false;
    setBusyCursor(0);
    SetupReport report = SetupReport::fromReplies(comm_->getSensorType(), reads_->replies(), textOf);
    // One reading of the clock serves both the report's date and the proposed file name, so the
    // two agree even around midnight.
    std::time_t now = std::time(nullptr);
    report.dateTime = SetupReport::localDateTime(now);
    report.programVersion = ProgramVersion::text();
    report.port = port_.toStdString();
    report.lastCheck = lastCheck_;
    QString proposed =
        QString::fromStdString(FileNames::suggested(report.factoryText, SetupReport::localDate(now), "pdf"));
    // The answer comes after this method has returned, so the lambda holds its own copy of the
    // report. The pdf ending is only a proposal: ReportWriter goes by the name finally chosen.
    prompter_.chooseFileLater(this, Prompter::FileAction::Save, text(600), QStringLiteral("pdf"), proposed, this,
                              [this, report](std::optional<QString> path) {
                                  if (path) write(report, *path);
                                  else finish(false);
                              });
}

void ReportDialog::write(const SetupReport& report, const QString& path) {
    std::string page = SetupReportHtml::render(report, textOf);
    QString title = text(SetupReportHtml::kTitle) + ' ' + QString::fromStdString(report.factoryText);
    // Any non-zero result is the error code for the message. saved_ is set only past this point,
    // so savedPath stays empty after a failure.
    if (int error = ReportWriter::write(path, page, title)) {
        prompter_.tell(this, catalogue(FileMessage::of(192, path.toStdString(), error)), this, [this] { finish(false); });
        return;
    }
    saved_ = path;
    finish(true);
}

// Common end of every path once the reads have begun. It rejects through the base class, since the
// dialog's own reject may only note the wish to close.
void ReportDialog::finish(bool saved) {
    busy_ = false;
    setBusyCursor(0);
    if (saved)
        accept();
    else
        BaseDialog::reject();
}

}  // namespace veltrano
