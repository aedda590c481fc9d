/*
 * Shows the figures of a PositionStatistics as rows of a name and a value, under a title that
 * tells since when they count. The owner passes a snapshot to display() for each refresh and calls
 * restart() when counting begins anew. The panel computes no statistics and keeps only the start
 * time. A click on the reset button just emits resetClicked, so the rows stay as they are until
 * restart() is called.
 */
#include "PositionStatisticsPanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "gui/support/LanguageManager.h"
#include "core/stats/PositionStatistics.h"
#include "core/text/TextFormat.h"

namespace veltrano {

namespace {
// In the order of Row, as retranslate() indexes it by row number: a new row needs its id at the
// same place.
constexpr int kNameIds[] = {561, 562, 563, 564, 565, 566, 567};
const QString kNone = QStringLiteral("-");
}  // namespace

PositionStatisticsPanel::PositionStatisticsPanel(QWidget* parent) : QGroupBox(parent) {
    auto* grid = new QGridLayout(this);
    for (int row = 0; row < kRows; ++row) {
        names_[row] = new QLabel(this);
        values_[row] = new QLabel(kNone, this);
        values_[row]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        values_[row]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Numbers of every width fit without laying the page out anew at each sample.
        values_[row]->setMinimumWidth(values_[row]->fontMetrics().horizontalAdvance(QStringLiteral("-00000.000 mm")));
        grid->addWidget(names_[row], row, 0);
        grid->addWidget(values_[row], row, 1);
    }
    reset_ = new QPushButton(this);
    grid->addWidget(reset_, kRows, 0, 1, 2, Qt::AlignRight);
    grid->setColumnStretch(0, 1);
    connect(reset_, &QPushButton::clicked, this, &PositionStatisticsPanel::resetClicked);
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this,
            &PositionStatisticsPanel::retranslate);
    // Comes last because it writes to the name labels and the button, which must exist by then.
    retranslate();
}

void PositionStatisticsPanel::retranslate() {
    const auto& language = LanguageManager::instance();
    for (int row = 0; row < kRows; ++row) names_[row]->setText(language.string(kNameIds[row]));
    reset_->setText(language.string(568));
    reset_->setToolTip(language.string(559));
    // Until the first restart() the time is invalid and the title shows dashes.
    QString since = since_.isValid() ? since_.time().toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("--:--:--");
    setTitle(QString::fromStdString(TextFormat::format(language.string(560).toStdString(), {since.toStdString()})));
}

void PositionStatisticsPanel::restart(const QDateTime& since) {
    since_ = since;
    // Counts and rate go blank too, until the next display() fills them.
    for (QLabel* value : values_) value->setText(kNone);
    retranslate();
}

// Positions in mm to the micrometre, the deviation in micrometres: the noise a technician
// judges is far below a millimetre.
void PositionStatisticsPanel::display(const PositionStatistics& s) {
    QString mm = QLatin1Char(' ') + LanguageManager::instance().string(141);
    std::array<QString, kRows> texts;
    // Without samples there is no minimum or mean to show, but rate, gaps and invalid samples are
    // still written below.
    if (s.samples() > 0) {
        texts[Minimum] = QString::asprintf("%.3f", s.minimum()) + mm;
        texts[Maximum] = QString::asprintf("%.3f", s.maximum()) + mm;
        texts[Mean] = QString::asprintf("%.3f", s.mean()) + mm;
        // From mm to micrometres: 0.0123 becomes "12.3", with no unit appended.
        texts[Deviation] = QString::asprintf("%.1f", s.standardDeviation() * 1000.0);
    } else {
        texts[Minimum] = texts[Maximum] = texts[Mean] = texts[Deviation] = kNone;
    }
    texts[Rate] = QString::asprintf("%.2f", s.rateHz());
    texts[Gaps] = QString::number(s.gaps());
    texts[Invalid] = QString::number(s.invalid());
    // Setting a text drops what the user has selected with the mouse, so unchanged labels are left
    // alone.
    for (int row = 0; row < kRows; ++row)
        if (values_[row]->text() != texts[row]) values_[row]->setText(texts[row]);
}

QString PositionStatisticsPanel::valueText(Row row) const { return values_[row]->text(); }

}  // namespace veltrano
