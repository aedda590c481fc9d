#pragma once

#include <QTimer>
#include <chrono>

#include "SensorPage.h"

class QPlainTextEdit;
class QLabel;

namespace veltrano {

class ColorableTextBox;
class PositionTrend;
class Prompter;

// The live magnet position. Showing the page stores the continuous-output flag in the sensor,
// restarts it streaming at 38400 baud and samples the stream three times a second; leaving
// restarts it into set-up mode and writes its configuration word back as it was read.
class MagnetPositionPage : public SensorPage {
    Q_OBJECT
public:
    explicit MagnetPositionPage(Prompter& prompter);

    void getCurrentValues() override;
    void setNewValues() override;
    void onCommComplete(int result) override;
    void setupTranslationMap() override;

    QString displayedText() const;
    int step() const { return step_; }
    bool streaming() const { return streaming_; }
    bool requestPending() const { return requestPending_ != 0; }
    PositionTrend* trend() const { return trend_; }
    // One tick of the sampling timer.
    void sampleTick();
    // How long the last sample took from its arrival to the display, for benchmarks.
    std::chrono::microseconds lastDisplayLatency() const { return lastLatency_; }
    long samplesShown() const { return samplesShown_; }

signals:
    // A sample reached the display (for benchmarks and tests).
    void positionShown();

private:
    void showPosition();
    void restoreSensor();
    void wait(unsigned long milliseconds);

    Prompter& prompter_;
    int step_ = 0;
    ColorableTextBox* positionBox_;
    QLabel* caption_;
    QPlainTextEdit* note_;
    PositionTrend* trend_;
    QTimer sampleTimer_;
    QString lastPositionText_;
    int configWord_ = 0;
    bool configWordRead_ = false;
    bool streamingWordWritten_ = false;  // the sensor's word holds the flag: leaving must restore it
    bool starting_ = false;
    bool streaming_ = false;
    int resolution_ = 0;
    int restoreAttempts_ = 0;
    int requestPending_ = 0;
    int restoreDone_ = 0;
    bool restoreFailed_ = false;
    std::chrono::microseconds lastLatency_{0};
    long samplesShown_ = 0;
};

}  // namespace veltrano
