/*
 * Starts the sensor streaming, samples it on a timer and shows, measures and records what arrives,
 * then puts the sensor back when the page is left. StreamSequence decides the steps of a start or
 * a leave; perform and send carry them out, and completions come back through onCommComplete,
 * which phase_ directs to the sequence or to the display. While streaming, sampleTick requests a
 * position, and showPosition or sampleFailed passes the outcome to measure, which feeds
 * statistics, health, trend and recorder. setNewValues must stop the sampling before the leave
 * begins, and the leave ends in finishLeaving whether it succeeded, failed or ran out of time.
 */
#include "MagnetPositionPage.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "gui/link/LinkOwnership.h"
#include "gui/link/MainWindowMessages.h"
#include "PositionStatisticsPanel.h"
#include "PositionTrend.h"
#include "PositionTrendControls.h"
#include "gui/support/ColorableTextBox.h"
#include "gui/support/LanguageManager.h"
#include "gui/support/Prompter.h"
#include "core/comm/SensorComm.h"
#include "core/files/AtomicFileWriter.h"
#include "core/files/FileMessage.h"
#include "core/platform/TimeScale.h"
#include "core/text/TextFormat.h"

namespace veltrano {

namespace {
constexpr int kSamplePeriodMs = 333;
constexpr long kRestoreBoundMs = 60000;  // far beyond three connect attempts
const QString kNoPosition = QStringLiteral("****");

// scaledMs counts in microseconds, so dividing by 1000 gives milliseconds: unscaled, 333 ms is
// 333000 and yields 333. The floor of 10 ms keeps a strongly shortened scale from turning the
// timer into a busy loop.
int samplePeriodMs() {
    return static_cast<int>(std::max<long long>(10, TimeScale::scaledMs(kSamplePeriodMs).count() / 1000));
}

// A second without a valid sample, and never less than three sample periods (shortened ones in tests).
double silenceLimitSeconds() {
    // Unscaled, the second wins narrowly over three periods (1.0 against 0.999). With the period
    // at its 10 ms floor and a second scaled to less than 30 ms, the limit is 0.03 s, so a single
    // late sample is not taken for silence.
    return std::max(TimeScale::scaledMs(1000).count() / 1e6, 3.0 * samplePeriodMs() / 1000.0);
}
}  // namespace

MagnetPositionPage::MagnetPositionPage(Prompter& prompter, PutBackLedger& putBacks)
    : prompter_(prompter), stream_(putBacks), health_(silenceLimitSeconds()) {
    caption_ = new QLabel(QStringLiteral("Magnet Position"), this);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setControlId(caption_, 1060);
    auto* positionField = new QFrame(this);
    positionField->setFrameStyle(QFrame::Box | QFrame::Sunken);
    positionField->setAutoFillBackground(true);
    QPalette black = positionField->palette();
    black.setColor(QPalette::Window, Qt::black);
    positionField->setPalette(black);
    positionField->setMinimumHeight(120);
    positionBox_ = new ColorableTextBox(positionField);
    setControlId(positionBox_, 1061);
    unitBox_ = new ColorableTextBox(positionField);
    QFont big(QStringLiteral("Arial"));
    big.setPointSize(48);
    positionBox_->setFont(big);
    big.setPointSize(24);
    unitBox_->setFont(big);
    for (ColorableTextBox* box : {positionBox_, unitBox_}) {
        box->foreColor(0x0000FF00);  // green
        box->backColor(0x00000000);  // on black
        // A new number must only repaint the box, not lay the page out again.
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
    // The number ends in the middle of the field, its unit follows it.
    positionBox_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    unitBox_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* fieldLayout = new QHBoxLayout(positionField);
    fieldLayout->setSpacing(16);
    fieldLayout->addWidget(positionBox_, 1);
    fieldLayout->addWidget(unitBox_, 1);
    // The placeholder stands until the first valid sample, and returns whenever a start or a leave
    // begins.
    positionBox_->setText(kNoPosition);
    trend_ = new PositionTrend(this);
    controls_ = new PositionTrendControls(this);
    statisticsPanel_ = new PositionStatisticsPanel(this);
    statisticsPanel_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    healthNote_ = new QLabel(this);
    healthNote_->setWordWrap(true);
    healthNote_->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
    healthNote_->hide();
    recordingNote_ = new QLabel(this);
    // A long path is cut, not the page widened.
    recordingNote_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    recordingNote_->hide();
    note_ = new QPlainTextEdit(this);
    note_->setReadOnly(true);
    setControlId(note_, 1062);
    QFont noteFont(QStringLiteral("Arial"));
    noteFont.setPointSize(14);
    note_->setFont(noteFont);
    note_->setMaximumHeight(110);
    auto* valueColumn = new QVBoxLayout;
    valueColumn->addWidget(positionField, 1);
    valueColumn->addWidget(healthNote_);
    valueColumn->addWidget(recordingNote_);
    auto* valueRow = new QHBoxLayout;
    valueRow->addLayout(valueColumn, 1);
    valueRow->addWidget(statisticsPanel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(caption_);
    layout->addLayout(valueRow, 3);
    layout->addWidget(controls_);
    layout->addWidget(trend_, 2);
    layout->addWidget(note_, 1);
    connect(statisticsPanel_, &PositionStatisticsPanel::resetClicked, this, &MagnetPositionPage::resetStatistics);
    connect(controls_, &PositionTrendControls::spanChanged, trend_, &PositionTrend::setSpan);
    // Pausing reaches the trend alone; the sampling timer, the statistics and the recording know
    // nothing of it.
    connect(controls_, &PositionTrendControls::pauseChanged, trend_, &PositionTrend::setPaused);
    connect(controls_, &PositionTrendControls::recordClicked, this, &MagnetPositionPage::toggleRecording);
    connect(controls_, &PositionTrendControls::exportClicked, this, &MagnetPositionPage::exportTrend);
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this, [this] {
        // Pretending that nothing is shown makes showHealth see a change of state, so a warning
        // about a silent stream is written again in the new language.
        healthShown_ = StreamHealth::State::Delivering;
        showHealth();
        showRecordingNote();
    });
    sampleTimer_.setInterval(samplePeriodMs());
    sampleTimer_.setTimerType(Qt::PreciseTimer);
    connect(&sampleTimer_, &QTimer::timeout, this, &MagnetPositionPage::sampleTick);
    restoreBound_.setSingleShot(true);
    restoreBound_.setInterval(static_cast<int>(TimeScale::scaledMs(kRestoreBoundMs).count() / 1000));
    connect(&restoreBound_, &QTimer::timeout, this, [this] {
        // The bound may fire just as the leave has ended in another way, so the phase is checked
        // before the leave is given up.
        if (phase_ == Phase::Leaving) finishLeaving(440);
    });
    translate();
}

void MagnetPositionPage::setupTranslationMap() {
    addToTranslationMap(caption_, 262);
    addToTranslationMap(unitBox_, 141);
    addToTranslationMap(note_, 263);
    addToolTip(positionBox_, 497);
}

QWidget* MagnetPositionPage::positionDisplay() const { return positionBox_; }

QString MagnetPositionPage::displayedText() const { return positionBox_->text(); }
QString MagnetPositionPage::displayedUnit() const { return unitBox_->text(); }

// Without a link ownership object nothing can be outstanding, and the answer is false.
bool MagnetPositionPage::requestPending() const { return linkOwnership() && linkOwnership()->outstandingFor(this); }

void MagnetPositionPage::status(int stringId) {
    setStatusText(stringId);
    postStatusText();
}

void MagnetPositionPage::getCurrentValues() {
    // A refresh while the sensor streams keeps streaming; a start or a leave under way goes on.
    if (phase_ == Phase::Streaming) {
        trend_->clear();
        return;
    }
    if (phase_ != Phase::Idle) return;
    startSequence();
    setBusyCursor(1);
    positionBox_->setText(kNoPosition);
    setStatusText(QString());
    postStatusText();
    // The box now shows the placeholder, so the remembered text must go too: if the first sample
    // equalled the last one of the previous run, showPosition would skip it and leave the
    // asterisks standing.
    lastPositionText_.clear();
    trend_->clear();
    // The phase is set before the first step is performed, since a step may fail at once or its
    // completion may need the phase to find its way back to the sequence.
    phase_ = Phase::Starting;
    perform(stream_.start(comm()->getSensorType()));
}

// A start and a leave share one sequence object, so their completions advance it alike, and
// perform later tells the two apart by phase_. A completion that arrives in Idle, such as that of
// a sample dropped by leaving, changes nothing but the link LED.
void MagnetPositionPage::onCommComplete(const RequestCompletion& completion) {
    int result = completion.result;
    switch (phase_) {
    case Phase::Starting:
    case Phase::Leaving: perform(stream_.advance(result, completion.reply, comm()->getVersion())); break;
    case Phase::Streaming:
        // A failed sample keeps the last value shown, and counts.
        if (result == 1) showPosition(completion);
        else sampleFailed();
        break;
    case Phase::Idle: break;
    }
    setLinkLed(result);
}

// Endings are handled at once; other steps go to send, directly or after their pause. The same
// Failed step ends a leave with a message or a start with a status text, depending on the phase.
void MagnetPositionPage::perform(const StreamSequence::Step& step) {
    using Kind = StreamSequence::Step::Kind;
    switch (step.kind) {
    case Kind::Failed:
        if (phase_ == Phase::Leaving) finishLeaving(step.messageId);
        else startFailed(step);
        return;
    case Kind::Streaming: beginStreaming(step); return;
    case Kind::Finished:
        if (phase_ != Phase::Leaving) return;
        // The phase stays Leaving through this last pause, so leaving() remains true and a new
        // start is turned away until the sensor has had its time.
        pauseThen(step.pauseMs, [this] { finishLeaving(0); });
        return;
    default: break;
    }
    if (step.pauseMs == 0) {
        send(step);
        return;
    }
    pauseThen(step.pauseMs, [this, step] { send(step); });
}

// Requests return here through onCommComplete and perform. The speed and RTS steps have no
// completion to wait for, so they report success to the sequence themselves and go straight on to
// the next step; without that the sequence would stand still.
void MagnetPositionPage::send(const StreamSequence::Step& step) {
    using Kind = StreamSequence::Step::Kind;
    // The status is set here and not in perform, so that a step held back by a pause is announced
    // when it really begins.
    if (step.statusId) status(step.statusId);
    switch (step.kind) {
    case Kind::Read: requestRead(step.field); break;
    case Kind::Write:
        setDataString(QString::fromStdString(step.data));
        requestWrite(step.field, step.data);
        break;
    case Kind::Store: commitParameters(); break;
    case Kind::Connect: requestConnect(); break;
    case Kind::SetUpSpeed:
        comm()->setRts(0);  // the sensor off
        comm()->setLinkSpeed(0, 0, 0);
        perform(stream_.advance(1));
        break;
    case Kind::StreamSpeed:
        // The sensor is switched off before the port changes speed and is started by a separate
        // SensorOn step, so it is not running while the link is being set.
        comm()->setRts(0);  // the sensor off
        comm()->setLinkSpeed(1, step.word, step.resolution);
        perform(stream_.advance(1));
        break;
    case Kind::SensorOn:
        comm()->setRts(1);  // the sensor starts
        perform(stream_.advance(1));
        break;
    default: break;
    }
}

void MagnetPositionPage::beginStreaming(const StreamSequence::Step& step) {
    phase_ = Phase::Streaming;
    // Sample times and the health clock count in seconds from this moment, so it has to be taken
    // before health_ starts at 0.0 and before the first tick.
    start_ = std::chrono::steady_clock::now();
    // The statistics need the period in seconds: an interval of 333 ms is passed as 0.333. It is
    // taken from the timer, so a shortened period is followed too.
    statistics_ = PositionStatistics(sampleTimer_.interval() / 1000.0);
    statisticsPanel_->restart(QDateTime::currentDateTime());
    health_.start(0.0);
    sampleTimer_.start();
    setBusyCursor(0);
    status(step.statusId);
}

// The start ends here; leaving still puts back the word if the flag went out.
void MagnetPositionPage::startFailed(const StreamSequence::Step& step) {
    phase_ = Phase::Idle;
    setBusyCursor(0);
    stopSequence();
    // This message takes no field, unlike the others, whose text is filled in with the field of
    // the step that failed.
    if (step.messageId == 305) {
        showStatus(305);
        return;
    }
    setStatusText(step.messageId, {static_cast<long long>(step.field)});
    postStatusText();
}

// Health is looked at before the request, so that silence is noticed even while an answer is
// overdue. A tick that finds the last request still out asks for nothing, which keeps slow answers
// from piling up requests.
void MagnetPositionPage::sampleTick() {
    if (phase_ != Phase::Streaming) return;
    showHealth();
    if (!requestPending()) requestPosition();
}

void MagnetPositionPage::showPosition(const RequestCompletion& sample) {
    double position = sample.position;
    auto arrived = sample.positionTime;
    // Two samples that differ by less than the shown decimal give the same text, as 12.31 and
    // 12.34 both give 12.3. The box is then left untouched, but the sample is still measured and
    // counted.
    QString text = QString::asprintf("%01.01f", position);
    if (text != lastPositionText_) {
        positionBox_->setText(text);
        lastPositionText_ = text;
    }
    // The sample is placed at the time it arrived from the port, not at the time it is shown, so a
    // busy display does not shift it in the statistics, trend or recording.
    measure({std::chrono::duration<double>(arrived - start_).count(), position, sample.positionWord, true});
    ++samplesShown_;
    lastArrival_ = arrived;
    lastLatency_ = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - arrived);
    emit positionShown();
}

// A failed sample has no arrival time or value, so it is placed at the present moment with zeros,
// and the false flag keeps those zeros out of the trend and the valid statistics.
void MagnetPositionPage::sampleFailed() { measure({secondsSinceStart(), 0.0, 0, false}); }

double MagnetPositionPage::secondsSinceStart() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// Every sample counts and is recorded, whether the trend stands still or not.
void MagnetPositionPage::measure(const PositionSample& sample) {
    if (sample.valid) {
        statistics_.addValid(sample.seconds, sample.millimetres);
        health_.validSample(sample.seconds);
        trend_->addSample(sample);
    } else {
        // Health is not told of an invalid sample: its clock runs on from the last valid one, and
        // the warning appears once the silence limit is passed.
        statistics_.addInvalid(sample.seconds);
    }
    statisticsPanel_->display(statistics_);
    showHealth();
    // Recording comes last, so a file error cannot keep a sample from the statistics or the
    // display.
    if (!recorder_.isOpen()) return;
    if (int error = recorder_.append(sample)) {
        // stopRecording empties recordingPath_, so the path is copied first for the message. The
        // recording ends at its first failed line, and the failure is not met again at the next
        // sample.
        QString path = recordingPath_;
        stopRecording();
        showFileProblem(FileMessage::of(579, QDir::toNativeSeparators(path).toStdString(), error));
    }
}

void MagnetPositionPage::resetStatistics() {
    statistics_.reset();
    // The panel is given a new starting time but keeps the old figures company no longer than the
    // next sample, when measure displays the emptied statistics.
    statisticsPanel_->restart(QDateTime::currentDateTime());
}

// Changes the text only when the state changes: each sample must not cost a relayout.
void MagnetPositionPage::showHealth() {
    // Outside streaming silence is normal, so the state counts as Delivering; calling this after
    // leaving Streaming is what takes down a warning.
    StreamHealth::State state =
        phase_ == Phase::Streaming ? health_.at(secondsSinceStart()) : StreamHealth::State::Delivering;
    if (state == healthShown_) return;
    healthShown_ = state;
    if (state == StreamHealth::State::Delivering) {
        healthNote_->hide();
        return;
    }
    healthNote_->setText(LanguageManager::instance().string(state == StreamHealth::State::NeverStarted ? 577 : 578));
    healthNote_->show();
}

// isHidden tells whether the note itself was hidden, whatever its parents do, so the text can be
// read even while the page is not on screen.
QString MagnetPositionPage::healthText() const { return healthNote_->isHidden() ? QString() : healthNote_->text(); }

QString MagnetPositionPage::chooseCsvFile() {
    auto path = prompter_.chooseFile(MainWindowMessages::mainWindowWidget(), Prompter::FileAction::Save,
                                     LanguageManager::instance().string(257), QStringLiteral("csv"));
    // A cancelled dialog gives an empty path, which both callers take as the end of the action.
    return path.value_or(QString());
}

void MagnetPositionPage::toggleRecording() {
    if (recorder_.isOpen()) {
        stopRecording();
        return;
    }
    QString path = chooseCsvFile();
    if (path.isEmpty()) return;
    if (int error = recorder_.open(path.toStdString())) {
        showFileProblem(FileMessage::of(579, QDir::toNativeSeparators(path).toStdString(), error));
        return;
    }
    // The path is remembered only after the file has opened, and before the note is shown, because
    // the note is made from it.
    recordingPath_ = path;
    controls_->setRecording(true);
    showRecordingNote();
}

void MagnetPositionPage::stopRecording() {
    // The recorder is closed before the note is refreshed, as the note shows itself according to
    // isOpen. A failure to close is reported at the end, when the page already shows that
    // recording is over.
    int error = recorder_.close();
    QString path = recordingPath_;
    recordingPath_.clear();
    controls_->setRecording(false);
    showRecordingNote();
    if (error) showFileProblem(FileMessage::of(579, QDir::toNativeSeparators(path).toStdString(), error));
}

void MagnetPositionPage::showRecordingNote() {
    recordingNote_->setVisible(recorder_.isOpen());
    if (!recorder_.isOpen()) return;
    std::string pattern = LanguageManager::instance().string(576).toStdString();
    recordingNote_->setText(
        QString::fromStdString(TextFormat::format(pattern, {QDir::toNativeSeparators(recordingPath_).toStdString()})));
}

// The samples the trend shows, paused or not, in the recording's columns.
void MagnetPositionPage::exportTrend() {
    // The table is built before the file is chosen, so it holds what the trend showed at the click
    // and not samples that arrive while the dialog is open.
    std::string table = PositionCsvWriter::table(trend_->shownSamples());
    QString path = chooseCsvFile();
    if (path.isEmpty()) return;
    if (int error = AtomicFileWriter::write(path.toStdString(), table))
        showFileProblem(FileMessage::of(579, QDir::toNativeSeparators(path).toStdString(), error));
}

void MagnetPositionPage::showFileProblem(const CatalogueMessage& message) {
    prompter_.message(MainWindowMessages::mainWindowWidget(), LanguageManager::instance().format(message));
}

void MagnetPositionPage::setNewValues() {
    if (phase_ == Phase::Leaving) return;  // leaving twice puts back once
    sampleTimer_.stop();
    positionBox_->setText(kNoPosition);
    if (recorder_.isOpen()) stopRecording();
    stopSequence();  // a sample or a start step still out is dropped when it completes
    phase_ = Phase::Idle;
    showHealth();
    // With nothing to put back the sequence is still told of the leave, but its step is not sent
    // and the page is left at once.
    if (!stream_.restorePending()) {
        stream_.leave();
        return;
    }
    phase_ = Phase::Leaving;
    startSequence();
    setBusyCursor(1);
    StreamSequence::Step first = stream_.leave();
    // The first step is announced now, though it may have to wait for the link to become idle; its
    // copy below loses the status so that it is not announced again.
    status(first.statusId);
    // The bound starts before the wait for the link, so a request that does not come back cannot
    // hold the leave open without end.
    restoreBound_.start();
    // The port is switched back only once the request still out has finished with it.
    linkOwnership()->whenIdle(this, [this, first] {
        // The bound may have ended the leave during the wait, and then the port must not be
        // touched.
        if (phase_ != Phase::Leaving) return;
        StreamSequence::Step unannounced = first;
        unannounced.statusId = 0;
        send(unannounced);
    });
}

// The user reads why the sensor could not be put back before the link changes hands (before
// the program ends, when it is closing); the word stays among the put-back words, and the
// information page puts it back once it reads this sensor again.
void MagnetPositionPage::finishLeaving(int messageId) {
    restoreBound_.stop();
    phase_ = Phase::Idle;
    setBusyCursor(0);
    stopSequence();
    if (messageId == 0) {
        status(319);
    } else {
        setStatusText(QString());
        postStatusText();
        QString message = LanguageManager::instance().string(messageId);
        // This text has a place for the port number; the others are shown as they are.
        if (messageId == 441)
            message = QString::fromStdString(TextFormat::format(message.toStdString(), {(long long)comm()->getPortNumber()}));
        prompter_.message(MainWindowMessages::mainWindowWidget(), message);
    }
    // The signal comes after success and failure alike, and after any message, once the phase is
    // Idle.
    emit leaveFinished();
}

}  // namespace veltrano
