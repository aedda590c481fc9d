#pragma once

#include <QTimer>
#include <chrono>
#include <optional>
#include <string>

#include "gui/link/PutBackLedger.h"
#include "SensorPage.h"
#include "core/files/PositionCsvWriter.h"
#include "core/sequences/StreamSequence.h"
#include "core/stats/PositionStatistics.h"
#include "core/stats/StreamHealth.h"

class QPlainTextEdit;
class QLabel;

namespace veltrano {

class ColorableTextBox;
class CatalogueMessage;
class PositionStatisticsPanel;
class PositionTrend;
class PositionTrendControls;
class Prompter;

// The live magnet position. Showing the page stores the continuous-output flag in the sensor,
// restarts it streaming at 38400 baud and samples the stream three times a second; leaving
// restarts it into set-up mode and writes its configuration word back as it was read. Both
// run as timed sequences that say in the status bar what they are doing. The word put back
// never carries the flag: it is entered in the put-back ledger before the flag goes out, kept
// there through failed starts, refreshes, a lost cable and the end of the program until it is
// stored again, and it is written only to the sensor it came from (its 'F' and 'V').
// Beside the value the page measures the stream (statistics since the start or a reset), says
// when it has stopped delivering, records the samples to a CSV file and exports the trend shown.
class MagnetPositionPage : public SensorPage {
    Q_OBJECT
public:
    MagnetPositionPage(Prompter& prompter, PutBackLedger& putBacks);
    // A fault for the tests' own controls: the page restarts the sensor into set-up mode but never
    // writes its word back, as if it had forgotten it. A check that cannot see this proves nothing.
    static void setForgetsPutBackForTests(bool on) { StreamSequence::setForgetsPutBackForTests(on); }

    void getCurrentValues() override;
    void setNewValues() override;
    void onCommComplete(const RequestCompletion& completion) override;
    void setupTranslationMap() override;
    bool leaving() const override { return phase_ == Phase::Leaving; }

    QString displayedText() const;
    QString displayedUnit() const;
    // The store of the word with the flag is out.
    bool storingFlag() const { return phase_ == Phase::Starting && stream_.storingFlag() && requestPending(); }
    bool streaming() const { return phase_ == Phase::Streaming; }
    bool starting() const { return phase_ == Phase::Starting; }
    bool requestPending() const;
    // The sensor's word carries the continuous-output flag this page put there: leaving puts
    // the held word back.
    bool restorePending() const { return stream_.restorePending(); }
    PositionTrend* trend() const { return trend_; }
    // The widget the number is painted in (benchmarks time the sample's way to its paint).
    QWidget* positionDisplay() const;
    PositionTrendControls* trendControls() const { return controls_; }
    PositionStatisticsPanel* statisticsPanel() const { return statisticsPanel_; }
    const PositionStatistics& statistics() const { return statistics_; }
    // What the page says about a stream that delivers no valid samples; empty while it does.
    QString healthText() const;
    bool recording() const { return recorder_.isOpen(); }
    void resetStatistics();
    void toggleRecording();
    void exportTrend();
    // One tick of the sampling timer.
    void sampleTick();
    // How long the last sample took from its arrival to the display, for benchmarks.
    std::chrono::microseconds lastDisplayLatency() const { return lastLatency_; }
    // When the last sample shown arrived from the port (steady clock).
    std::chrono::steady_clock::time_point lastSampleArrival() const { return lastArrival_; }
    long samplesShown() const { return samplesShown_; }

signals:
    // A sample reached the display (for benchmarks and tests).
    void positionShown();

private:
    // The page's own phase: a leave lasts until its last pause is over.
    enum class Phase { Idle, Starting, Streaming, Leaving };

    void perform(const StreamSequence::Step& step);
    void send(const StreamSequence::Step& step);
    void showPosition(const RequestCompletion& sample);
    void sampleFailed();
    void measure(const PositionSample& sample);
    void showHealth();
    void stopRecording();
    void showRecordingNote();
    void showFileProblem(const CatalogueMessage& message);
    double secondsSinceStart() const;
    QString chooseCsvFile();
    void startFailed(const StreamSequence::Step& step);
    void beginStreaming(const StreamSequence::Step& step);
    void finishLeaving(int messageId);
    void status(int stringId);

    Prompter& prompter_;
    StreamSequence stream_;
    Phase phase_ = Phase::Idle;
    ColorableTextBox* positionBox_;
    ColorableTextBox* unitBox_;
    QLabel* caption_;
    QPlainTextEdit* note_;
    PositionTrend* trend_;
    PositionTrendControls* controls_;
    PositionStatisticsPanel* statisticsPanel_;
    QLabel* healthNote_;
    QLabel* recordingNote_;
    std::chrono::steady_clock::time_point start_;
    PositionStatistics statistics_;
    StreamHealth health_;
    StreamHealth::State healthShown_ = StreamHealth::State::Delivering;
    PositionCsvWriter recorder_;
    QString recordingPath_;
    QTimer sampleTimer_;
    QTimer restoreBound_;
    QString lastPositionText_;
    std::chrono::microseconds lastLatency_{0};
    std::chrono::steady_clock::time_point lastArrival_{};
    long samplesShown_ = 0;
};

}  // namespace veltrano
