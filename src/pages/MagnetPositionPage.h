#pragma once

#include <QTimer>
#include <chrono>
#include <optional>
#include <string>

#include "PutBackLedger.h"
#include "SensorPage.h"

class QPlainTextEdit;
class QLabel;

namespace veltrano {

class ColorableTextBox;
class PositionTrend;
class Prompter;

// The live magnet position. Showing the page stores the continuous-output flag in the sensor,
// restarts it streaming at 38400 baud and samples the stream three times a second; leaving
// restarts it into set-up mode and writes its configuration word back as it was read. Both
// run as timed sequences that say in the status bar what they are doing. The word put back
// never carries the flag: it is entered in the put-back ledger before the flag goes out, kept
// there through failed starts, refreshes, a lost cable and the end of the program until it is
// stored again, and it is written only to the sensor it came from (its 'F' and 'V').
class MagnetPositionPage : public SensorPage {
    Q_OBJECT
public:
    MagnetPositionPage(Prompter& prompter, PutBackLedger& putBacks);
    // A fault for the tests' own controls: the page restarts the sensor into set-up mode but never
    // writes its word back, as if it had forgotten it. A check that cannot see this proves nothing.
    static void setForgetsPutBackForTests(bool on) { forgetsPutBackForTests_ = on; }

    void getCurrentValues() override;
    void setNewValues() override;
    void onCommComplete(int result) override;
    void setupTranslationMap() override;
    bool leaving() const override { return phase_ == Phase::Leaving; }

    QString displayedText() const;
    QString displayedUnit() const;
    int step() const { return step_; }
    bool streaming() const { return phase_ == Phase::Streaming; }
    bool starting() const { return phase_ == Phase::Starting; }
    bool requestPending() const;
    // The sensor's word carries the continuous-output flag this page put there: leaving puts
    // the held word back.
    bool restorePending() const { return flagWritten_ && heldWord_.has_value(); }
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
    enum class Phase { Idle, Starting, Streaming, Leaving };
    // The configuration word to put back, and the sensor it was read from.
    struct HeldWord {
        int word = 0;
        PutBackLedger::Sensor sensor;
    };

    void showPosition();
    void holdWord(int word);
    void writeFlag();
    void putBackIfSameSensor(const std::string& factoryText);
    void startStep(int result);
    void startFailed();
    void beginStreaming();
    void restoreStep(int result);
    void finishLeaving(int messageId);
    void status(int stringId);

    static inline bool forgetsPutBackForTests_ = false;
    Prompter& prompter_;
    PutBackLedger& putBacks_;
    Phase phase_ = Phase::Idle;
    int step_ = 0;
    ColorableTextBox* positionBox_;
    ColorableTextBox* unitBox_;
    QLabel* caption_;
    QPlainTextEdit* note_;
    PositionTrend* trend_;
    QTimer sampleTimer_;
    QTimer restoreBound_;
    QString lastPositionText_;
    std::optional<HeldWord> heldWord_;
    PutBackLedger::Sensor shownSensor_;  // the sensor the page was shown with
    bool flagWritten_ = false;
    int resolution_ = 0;
    int restoreAttempts_ = 0;
    std::chrono::microseconds lastLatency_{0};
    long samplesShown_ = 0;
};

}  // namespace veltrano
