/*
 * A row of controls for a position trend: the time span, pause, record and export. It draws,
 * records and exports nothing itself, but tells its owner by signals what the user wants. Pause
 * flips its own state before it signals; record only signals, and its caption changes once the
 * owner calls setRecording().
 */
#include "PositionTrendControls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "gui/support/LanguageManager.h"
#include "core/text/TextFormat.h"

namespace veltrano {

namespace {
// In seconds; each is kept as item data, from which retranslate() makes the item's text.
constexpr int kSpans[] = {10, 60, 600};
}  // namespace

PositionTrendControls::PositionTrendControls(QWidget* parent) : QWidget(parent) {
    spanLabel_ = new QLabel(this);
    span_ = new QComboBox(this);
    for (int seconds : kSpans) span_->addItem(QString(), seconds);
    spanLabel_->setBuddy(span_);
    pause_ = new QPushButton(this);
    record_ = new QPushButton(this);
    export_ = new QPushButton(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spanLabel_);
    layout->addWidget(span_);
    layout->addWidget(pause_);
    layout->addStretch(1);
    layout->addWidget(record_);
    layout->addWidget(export_);
    // Connected after the items are added, since the first item becomes current and would already
    // emit spanChanged.
    connect(span_, &QComboBox::currentIndexChanged, this, [this] { emit spanChanged(spanSeconds()); });
    connect(pause_, &QPushButton::clicked, this, [this] {
        setPaused(!paused_);
        emit pauseChanged(paused_);
    });
    connect(record_, &QPushButton::clicked, this, &PositionTrendControls::recordClicked);
    connect(export_, &QPushButton::clicked, this, &PositionTrendControls::exportClicked);
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this, &PositionTrendControls::retranslate);
    retranslate();
}

void PositionTrendControls::retranslate() {
    const auto& language = LanguageManager::instance();
    spanLabel_->setText(language.string(571));
    for (int index = 0; index < span_->count(); ++index) {
        int seconds = span_->itemData(index).toInt();
        // From a minute up the text counts minutes: 600 gives 10, while 10 stays 10 seconds.
        bool minutes = seconds >= 60;
        std::string pattern = language.string(minutes ? 572 : 400).toStdString();
        span_->setItemText(index, QString::fromStdString(TextFormat::format(
                                      pattern, {static_cast<long long>(minutes ? seconds / 60 : seconds)})));
    }
    pause_->setText(language.string(paused_ ? 570 : 569));
    record_->setText(language.string(recording_ ? 574 : 573));
    export_->setText(language.string(575));
    span_->setToolTip(language.string(555));
    pause_->setToolTip(language.string(556));
    record_->setToolTip(language.string(557));
    export_->setToolTip(language.string(558));
}

int PositionTrendControls::spanSeconds() const { return span_->currentData().toInt(); }

// Takes a value of kSpans; for others findData() gives -1, which clears the selection, and
// spanSeconds() is 0. A changed selection emits spanChanged, as a user's choice does.
void PositionTrendControls::selectSpan(int seconds) { span_->setCurrentIndex(span_->findData(seconds)); }

// Emits nothing; pauseChanged comes from the click alone.
void PositionTrendControls::setPaused(bool paused) {
    paused_ = paused;
    retranslate();
}

void PositionTrendControls::setRecording(bool recording) {
    recording_ = recording;
    retranslate();
}

}  // namespace veltrano
