#include "MagnetPositionPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "LinkOwnership.h"
#include "MainWindowMessages.h"
#include "PositionTrend.h"
#include "contracts/ColorableTextBox.h"
#include "contracts/LanguageManager.h"
#include "contracts/Prompter.h"
#include "core/comm/HexValue.h"
#include "core/comm/SensorComm.h"
#include "core/fields/FieldCatalogue.h"
#include "core/fields/FieldCodec.h"
#include "core/platform/TimeScale.h"
#include "core/text/TextFormat.h"

namespace veltrano {

namespace {
constexpr int kSamplePeriodMs = 333;
constexpr int kRestoreAttempts = 3;
constexpr long kRestoreBoundMs = 60000;  // far beyond three connect attempts
// Steps beside the read, write and store steps 0 to 7: the sensor's factory text 'F' names it,
// with its version, before the flag goes out (start) and before its word goes back (leave).
constexpr int kReadFactoryText = 8;
constexpr int kCheckFactoryText = 9;
const QString kNoPosition = QStringLiteral("****");
}  // namespace

MagnetPositionPage::MagnetPositionPage(Prompter& prompter, PutBackLedger& putBacks)
    : prompter_(prompter), putBacks_(putBacks) {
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
    positionBox_->setText(kNoPosition);
    trend_ = new PositionTrend(this);
    note_ = new QPlainTextEdit(this);
    note_->setReadOnly(true);
    setControlId(note_, 1062);
    QFont noteFont(QStringLiteral("Arial"));
    noteFont.setPointSize(14);
    note_->setFont(noteFont);
    note_->setMaximumHeight(110);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(caption_);
    layout->addWidget(positionField, 3);
    layout->addWidget(trend_, 2);
    layout->addWidget(note_, 1);
    auto period = std::max<long long>(10, TimeScale::scaledMs(kSamplePeriodMs).count() / 1000);
    sampleTimer_.setInterval(static_cast<int>(period));
    connect(&sampleTimer_, &QTimer::timeout, this, &MagnetPositionPage::sampleTick);
    restoreBound_.setSingleShot(true);
    restoreBound_.setInterval(static_cast<int>(TimeScale::scaledMs(kRestoreBoundMs).count() / 1000));
    connect(&restoreBound_, &QTimer::timeout, this, [this] {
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

QString MagnetPositionPage::displayedText() const { return positionBox_->text(); }
QString MagnetPositionPage::displayedUnit() const { return unitBox_->text(); }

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
    lastPositionText_.clear();
    trend_->clear();
    resolution_ = 0;
    step_ = kReadFactoryText;
    // Without a store command the flag would never reach the sensor's stored word.
    if (FieldCatalogue::storeCommand(comm()->getSensorType()) == 0) {
        setBusyCursor(0);
        stopSequence();
        showStatus(305);
        return;
    }
    phase_ = Phase::Starting;
    status(312);
    requestRead('F');
}

// Only this page sets the continuous-output flag, so a word read with it is left from a
// put-back still to come: the ledger has the word this program read before it set the flag
// (a start that failed after the flag went out, a refresh, a leave cut short, an earlier run),
// and without an entry the word goes back without the flag.
void MagnetPositionPage::holdWord(int word) {
    int held = word;
    constexpr int flag = FieldCatalogue::kContinuousOutputFlag;
    if (word & flag) held = putBacks_.pendingWord(shownSensor_).value_or(word & ~flag);
    heldWord_ = HeldWord{held, shownSensor_};
    flagWritten_ = false;
}

// The ledger has the word before the flag can reach the sensor: whatever ends the program or
// the link from here on, the word is not lost.
void MagnetPositionPage::writeFlag() {
    putBacks_.remember(heldWord_->sensor, heldWord_->word);
    setDataString(QString::asprintf("%06X", heldWord_->word | FieldCatalogue::kContinuousOutputFlag));
    padDataString(6);
    step_ = 1;
    status(313);
    flagWritten_ = true;  // from here the sensor's word may carry the flag
    requestWrite('D', dataString().toStdString());
}

void MagnetPositionPage::onCommComplete(int result) {
    switch (phase_) {
    case Phase::Starting: startStep(result); break;
    case Phase::Streaming:
        if (result == 1) showPosition();  // a failed sample keeps the last value shown
        break;
    case Phase::Leaving: restoreStep(result); break;
    case Phase::Idle: break;
    }
    setLinkLed(result);
}

void MagnetPositionPage::startStep(int result) {
    if (result != 1) {
        startFailed();
        return;
    }
    switch (step_) {
    case kReadFactoryText:
        shownSensor_ = PutBackLedger::Sensor{comm()->getReply(), comm()->getVersion()};
        pauseThen(100, [this] {
            step_ = 0;
            requestRead('D');
        });
        break;
    case 0:
        holdWord(static_cast<int>(hexToValue(comm()->getReply()) & 0xFFFFFF));
        writeFlag();
        break;
    case 1:
        pauseThen(250, [this] {
            step_ = 2;
            commitParameters();
        });
        break;
    case 2:
        pauseThen(2000, [this] {
            step_ = 3;
            status(314);
            requestRead('A');
        });
        break;
    case 3:
        comm()->setRts(0);  // the sensor off
        resolution_ = static_cast<int>(FieldCodec::atoi(comm()->getReply()));
        comm()->setLinkSpeed(1, heldWord_->word, resolution_);
        status(315);
        pauseThen(2500, [this] { beginStreaming(); });
        break;
    default: break;
    }
}

void MagnetPositionPage::beginStreaming() {
    comm()->setRts(1);  // the sensor starts, now streaming
    phase_ = Phase::Streaming;
    step_ = 4;
    sampleTimer_.start();
    setBusyCursor(0);
    status(316);
}

// The start ends here; leaving still puts back the word if the flag went out.
void MagnetPositionPage::startFailed() {
    phase_ = Phase::Idle;
    setBusyCursor(0);
    stopSequence();
    char field = step_ == 3 ? 'A' : step_ == kReadFactoryText ? 'F' : 'D';
    int messageId = step_ == 1 || step_ == 2 ? 170 : 123;
    setStatusText(messageId, {static_cast<long long>(field)});
    postStatusText();
}

void MagnetPositionPage::sampleTick() {
    if (phase_ != Phase::Streaming || requestPending()) return;
    step_ = 4;
    requestPosition();
}

void MagnetPositionPage::showPosition() {
    double position = comm()->getPosition();
    trend_->addSample(position);
    QString text = QString::asprintf("%01.01f", position);
    if (text != lastPositionText_) {
        positionBox_->setText(text);
        lastPositionText_ = text;
    }
    ++samplesShown_;
    lastLatency_ = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                         comm()->getPositionTime());
    emit positionShown();
}

void MagnetPositionPage::setNewValues() {
    if (phase_ == Phase::Leaving) return;  // leaving twice puts back once
    sampleTimer_.stop();
    positionBox_->setText(kNoPosition);
    stopSequence();  // a sample or a start step still out is dropped when it completes
    phase_ = Phase::Idle;
    // Only a word that was read, and then changed, is put back: nothing unread is ever written.
    if (!restorePending()) return;
    phase_ = Phase::Leaving;
    startSequence();
    setBusyCursor(1);
    status(317);
    restoreAttempts_ = 0;
    step_ = 5;
    restoreBound_.start();
    // The port is switched back only once the request still out has finished with it.
    linkOwnership()->whenIdle(this, [this] {
        if (phase_ != Phase::Leaving) return;
        comm()->setRts(0);
        comm()->setLinkSpeed(0, 0, 0);
        pauseThen(1000, [this] { requestConnect(); });
    });
}

// The connect restarts the sensor into set-up mode; then the word goes back and is stored.
void MagnetPositionPage::restoreStep(int result) {
    if (result != 1) {
        if (step_ == 5 && ++restoreAttempts_ < kRestoreAttempts) pauseThen(500, [this] { requestConnect(); });
        else finishLeaving(440);
        return;
    }
    switch (step_) {
    case 5:
        step_ = kCheckFactoryText;
        requestRead('F');
        break;
    case kCheckFactoryText: putBackIfSameSensor(comm()->getReply()); break;
    case 6:
        pauseThen(250, [this] {
            step_ = 7;
            commitParameters();
        });
        break;
    case 7:
        pauseThen(2500, [this] {
            putBacks_.forget(heldWord_->sensor);
            flagWritten_ = false;
            heldWord_.reset();
            finishLeaving(0);
        });
        break;
    default: break;
    }
}

// A sensor swapped while the cable was out has a port and perhaps a version in common with the
// one whose word is held, but not its factory text.
void MagnetPositionPage::putBackIfSameSensor(const std::string& factoryText) {
    if (factoryText != heldWord_->sensor.factoryText || comm()->getVersion() != heldWord_->sensor.version) {
        finishLeaving(441);  // another sensor: the word is not its own
        return;
    }
    if (forgetsPutBackForTests_) {
        putBacks_.forget(heldWord_->sensor);
        flagWritten_ = false;
        heldWord_.reset();
        finishLeaving(0);
        return;
    }
    status(318);
    setDataString(QString::asprintf("%06X", heldWord_->word));
    padDataString(6);
    step_ = 6;
    requestWrite('D', dataString().toStdString());
}

// The user reads why the sensor could not be put back before the link changes hands (before
// the program ends, when it is closing); the word stays in the ledger, and the information
// page puts it back once it reads this sensor again.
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
        if (messageId == 441)
            message = QString::fromStdString(TextFormat::format(message.toStdString(), {(long long)comm()->getPortNumber()}));
        prompter_.message(MainWindowMessages::mainWindowWidget(), message);
    }
    emit leaveFinished();
}

}  // namespace veltrano
