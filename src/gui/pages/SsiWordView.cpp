/*
 * Shows one SSI word in two forms: a painted row of bit boxes at the top and a text label below
 * it. showWord stores the layout, refreshes the label through retranslate and asks for a repaint;
 * paintEvent then draws from the same stored layout. The label sits in a Qt layout whose top
 * margin reserves the painted row, so rowHeight ties the two halves together. Without a word both
 * stay empty, while the space for the row is kept.
 */
#include "SsiWordView.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "gui/support/LanguageManager.h"
#include "core/fields/SsiWordText.h"

namespace veltrano {

namespace {
std::string textOf(int id) { return LanguageManager::instance().string(id).toStdString(); }
constexpr int kMaxBoxWidth = 30;
}  // namespace

SsiWordView::SsiWordView(QWidget* parent) : QWidget(parent) {
    summary_ = new QLabel(this);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    // The margin keeps the label clear of what paintEvent draws; the size hints add the same
    // rowHeight() + 6 and must change with it.
    layout->setContentsMargins(0, rowHeight() + 6, 0, 0);
    layout->addWidget(summary_);
}

// Three text lines (numbers, boxes, names) plus padding. With a line height of 16 this gives 58:
// the boxes take 16 to 37 and the names 39 to 54.
int SsiWordView::rowHeight() const { return fontMetrics().height() * 3 + 10; }

QSize SsiWordView::sizeHint() const { return {33 * kMaxBoxWidth, rowHeight() + 6 + summary_->sizeHint().height()}; }
QSize SsiWordView::minimumSizeHint() const { return {200, rowHeight() + 6 + summary_->minimumSizeHint().height()}; }

void SsiWordView::showWord(const std::optional<SsiWordLayout>& word) {
    word_ = word;
    retranslate();
    update();
}

void SsiWordView::retranslate() {
    summary_->setText(summary());
    // The number of summary lines can change, and with it the size hint the parent layout goes by.
    updateGeometry();
}

QString SsiWordView::summary() const {
    if (!word_) return QString();
    QStringList lines;
    for (const auto& [label, value] : SsiWordText::facts(*word_, textOf))
        lines << QString::fromStdString(label) + QStringLiteral(": ") + QString::fromStdString(value);
    return lines.join('\n');
}

// One box a clock, the first clock (the value's most significant bit) on the left: the clock's
// number above (every fifth where they would crowd), the bit's tag inside, and under each part
// its name across its clocks.
void SsiWordView::paintEvent(QPaintEvent*) {
    if (!word_) return;
    QPainter painter(this);
    int clocks = word_->clocks();
    // One pixel is held back for the right border, which drawRect puts just outside the last box.
    // A width of 400 with 25 clocks gives 399 / 25 = 15 pixels a box; the inner max prevents a
    // division by zero.
    int boxWidth = std::min(kMaxBoxWidth, (width() - 1) / std::max(1, clocks));
    int lineHeight = fontMetrics().height();
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    QFontMetrics smallMetrics(small);
    painter.setFont(small);
    bool everyNumber = smallMetrics.horizontalAdvance(QStringLiteral("33")) + 2 <= boxWidth;
    QRect boxes(0, lineHeight, clocks * boxWidth, lineHeight + 6);
    for (int clock = 1; clock <= clocks; ++clock) {
        QRect box(boxes.left() + (clock - 1) * boxWidth, boxes.top(), boxWidth, boxes.height());
        // The result is used directly, so the layout must have a part for each clock from 1 to
        // clocks().
        auto segment = word_->segmentAt(clock);
        painter.fillRect(box, QColor(QString::fromLatin1(SsiWordText::colourOf(segment->kind))));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(box);
        painter.setPen(palette().color(QPalette::WindowText));
        // In a crowded row of 24 clocks this leaves 1, 5, 10, 15, 20 and 24.
        if (everyNumber || clock == 1 || clock % 5 == 0 || clock == clocks)
            painter.drawText(QRect(box.left() - boxWidth, 0, boxWidth * 3, lineHeight), Qt::AlignCenter,
                             QString::number(clock));
        // The tag's letters where they fit, else the bit's weight alone.
        QString tag = QString::fromStdString(SsiWordText::bitTag(*word_, clock));
        // A parity bit keeps its tag even where it is too wide.
        if (smallMetrics.horizontalAdvance(tag) + 2 > boxWidth && segment->kind != SsiWordLayout::Kind::Parity)
            tag = QString::number(word_->bitAt(clock));
        painter.setPen(Qt::black);  // on the light fill whatever the theme
        painter.drawText(box, Qt::AlignCenter, tag);
    }
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    for (const auto& segment : word_->segments()) {
        // Clocks count from 1, pixels from 0: a part of 4 clocks starting at clock 3 covers x 30
        // to 89 with boxes of 15.
        QRect under(boxes.left() + (segment.firstClock - 1) * boxWidth, boxes.bottom() + 2, segment.clocks * boxWidth,
                    lineHeight);
        QString name = QString::fromStdString(SsiWordText::segmentName(segment.kind, textOf));
        painter.drawText(under, Qt::AlignHCenter | Qt::AlignTop,
                         fontMetrics().elidedText(name, Qt::ElideRight, std::max(under.width(), 3 * boxWidth)));
    }
}

}  // namespace veltrano
