#include "MagnetPositionPage.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "MainWindowMessages.h"
#include "PositionTrend.h"
#include "contracts/ColorableTextBox.h"
#include "contracts/LanguageManager.h"
#include "contracts/ProcessDelay.h"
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
constexpr unsigned long kRestoreBoundMs = 60000;  // far beyond three connect attempts
const QString kNoPosition = QStringLiteral("****");
}  // namespace

MagnetPositionPage::MagnetPositionPage(Prompter& prompter) : prompter_(prompter) {
    caption_ = new QLabel(QStringLiteral("Magnet Position"), this);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setControlId(caption_, 1060);
    positionBox_ = new ColorableTextBox(this);
    setControlId(positionBox_, 1061);
    positionBox_->foreColor(0x0000FF00);  // green
    positionBox_->backColor(0x00000000);  // on black
    QFont big(QStringLiteral("Arial"));
    big.setPointSize(48);
    positionBox_->setFont(big);
    positionBox_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    positionBox_->setMinimumHeight(120);
    // A new number must only repaint the box, not lay the page out again.
    positionBox_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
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
    layout->addWidget(positionBox_, 3);
    layout->addWidget(trend_, 2);
    layout->addWidget(note_, 1);
    auto period = std::max<long long>(10, TimeScale::scaledMs(kSamplePeriodMs).count() / 1000);
    sampleTimer_.setInterval(static_cast<int>(period));
    connect(&sampleTimer_, &QTimer::timeout, this, &MagnetPositionPage::sampleTick);
    translate();
}

void MagnetPositionPage::setupTranslationMap() {
    addToTranslationMap(caption_, 262);
    addToTranslationMap(note_, 263);
}

QString MagnetPositionPage::displayedText() const { return positionBox_->text(); }

void MagnetPositionPage::wait(unsigned long milliseconds) { corvathProcessDelay(milliseconds); }

void MagnetPositionPage::getCurrentValues() {
    // A refresh while the sensor streams keeps streaming: the word to restore stays as read.
    if (streaming_ || starting_) {
        trend_->clear();
        return;
    }
    setBusyCursor(1);
    positionBox_->setText(kNoPosition);
    setStatusText(QString());
    postStatusText();
    lastPositionText_.clear();
    trend_->clear();
    configWord_ = 0;
    configWordRead_ = false;
    resolution_ = 0;
    step_ = 0;
    // Without a store command the flag would never reach the sensor's stored word.
    if (FieldCatalogue::storeCommand(comm()->getSensorType()) == 0) {
        setBusyCursor(0);
        showStatus(305);
        return;
    }
    starting_ = true;
    comm()->requestRead('D');
}

void MagnetPositionPage::onCommComplete(int result) {
    if (result == 1) {
        switch (step_) {
        case 0:
            configWord_ = static_cast<int>(hexToValue(comm()->getReply()) & 0xFFFFFF);
            configWordRead_ = true;
            setDataString(QString::asprintf("%06X", configWord_ | 0x40000));
            padDataString(6);
            step_ = 1;
            comm()->requestWrite('D', dataString().toStdString());
            break;
        case 1:
            streamingWordWritten_ = true;
            wait(250);
            step_ = 2;
            commitParameters();
            break;
        case 2:
            wait(2000);
            step_ = 3;
            comm()->requestRead('A');
            break;
        case 3:
            comm()->setRts(0);  // the sensor off
            resolution_ = static_cast<int>(FieldCodec::atoi(comm()->getReply()));
            comm()->setLinkSpeed(1, configWord_, resolution_);
            streaming_ = true;
            wait(2500);
            comm()->setRts(1);  // the sensor starts, now streaming
            starting_ = false;
            sampleTimer_.start();
            setBusyCursor(0);
            break;
        case 4: showPosition(); break;
        case 5:
            setDataString(QString::asprintf("%06X", configWord_));
            padDataString(6);
            step_ = 6;
            comm()->requestWrite('D', dataString().toStdString());
            break;
        case 6:
            wait(250);
            step_ = 7;
            commitParameters();
            break;
        case 7:
            wait(2500);
            streamingWordWritten_ = false;
            restoreDone_ = 1;
            break;
        default: break;
        }
    } else {
        setBusyCursor(0);
        if (step_ == 0) {
            setStatusText(QString::fromStdString(
                TextFormat::format(LanguageManager::instance().string(123).toStdString(), {static_cast<long long>('D')})));
            starting_ = false;
        } else if (step_ == 3) {
            starting_ = false;  // the flag stays stored until the page is left, which restores the word
        } else if (step_ == 5) {
            if (++restoreAttempts_ < kRestoreAttempts) {
                wait(500);
                comm()->requestConnect();
            } else {
                restoreFailed_ = true;
                restoreDone_ = 1;
            }
        }
        postStatusText();
    }
    setLinkLed(result);
    requestPending_ = 0;
}

void MagnetPositionPage::sampleTick() {
    if (requestPending_ != 0) return;
    requestPending_ = 1;
    step_ = 4;
    comm()->requestPosition();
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
    sampleTimer_.stop();
    positionBox_->setText(kNoPosition);
    if (requestPending_ == 1) {
        setBusyCursor(1);
        while (requestPending_ == 1) corvathProcessDelay(50);
    }
    // Only a word that was read and changed is put back: nothing unread is ever written.
    if (configWordRead_ && (streamingWordWritten_ || streaming_)) restoreSensor();
    streaming_ = false;
    starting_ = false;
}

void MagnetPositionPage::restoreSensor() {
    restoreDone_ = 0;
    restoreAttempts_ = 0;
    restoreFailed_ = false;
    setBusyCursor(1);
    comm()->setRts(0);
    comm()->setLinkSpeed(0, 0, 0);
    corvathProcessDelay(1000);
    step_ = 5;
    comm()->requestConnect();
    for (unsigned long waited = 0; restoreDone_ == 0 && waited < kRestoreBoundMs; waited += 50) corvathProcessDelay(50);
    setBusyCursor(0);
    if (restoreDone_ == 0 || restoreFailed_) {
        prompter_.message(MainWindowMessages::mainWindowWidget(), LanguageManager::instance().string(306));
    }
}

}  // namespace veltrano
