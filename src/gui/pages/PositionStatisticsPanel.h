#pragma once

#include <QDateTime>
#include <QGroupBox>
#include <array>

class QLabel;
class QPushButton;

namespace veltrano {

class PositionStatistics;

// The statistics of the position stream beside the live value: minimum, maximum, mean,
// standard deviation, sample rate, gaps and invalid samples, since the time in its title.
class PositionStatisticsPanel : public QGroupBox {
    Q_OBJECT
public:
    enum Row { Minimum, Maximum, Mean, Deviation, Rate, Gaps, Invalid, kRows };

    explicit PositionStatisticsPanel(QWidget* parent = nullptr);
    void display(const PositionStatistics& statistics);
    // The statistics start anew at `since` (the start of the stream, or a reset).
    void restart(const QDateTime& since);
    QString valueText(Row row) const;
    QPushButton* resetButton() const { return reset_; }

signals:
    void resetClicked();

private:
    void retranslate();

    std::array<QLabel*, kRows> names_{};
    std::array<QLabel*, kRows> values_{};
    QPushButton* reset_;
    QDateTime since_;
};

}  // namespace veltrano
