#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace veltrano {

// What the user does with the magnet page's trend and samples: the span the trend shows,
// pausing it, recording the samples to a file and exporting the trend shown.
class PositionTrendControls : public QWidget {
    Q_OBJECT
public:
    explicit PositionTrendControls(QWidget* parent = nullptr);
    int spanSeconds() const;
    void selectSpan(int seconds);
    bool paused() const { return paused_; }
    void setPaused(bool paused);
    void setRecording(bool recording);
    QPushButton* pauseButton() const { return pause_; }
    QPushButton* recordButton() const { return record_; }
    QPushButton* exportButton() const { return export_; }

signals:
    void spanChanged(int seconds);
    void pauseChanged(bool paused);
    void recordClicked();
    void exportClicked();

private:
    void retranslate();

    QLabel* spanLabel_;
    QComboBox* span_;
    QPushButton* pause_;
    QPushButton* record_;
    QPushButton* export_;
    bool paused_ = false;
    bool recording_ = false;
};

}  // namespace veltrano
