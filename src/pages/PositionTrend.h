#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <deque>

namespace veltrano {

// The magnet position over the last seconds as a line: a technician adjusting a magnet sees
// where it goes at a glance.
class PositionTrend : public QWidget {
    Q_OBJECT
public:
    explicit PositionTrend(QWidget* parent = nullptr, int spanMs = 10000);
    void addSample(double millimetres);
    void clear();
    size_t sampleCount() const { return samples_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Sample {
        qint64 atMs;
        double position;
    };
    int spanMs_;
    QElapsedTimer clock_;
    std::deque<Sample> samples_;
};

}  // namespace veltrano
