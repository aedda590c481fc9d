#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "CliRequests.h"
#include "core/files/PositionCsvWriter.h"
#include "core/sequences/HeldPutBackWords.h"
#include "core/sequences/StreamSequence.h"
#include "core/stats/PositionStatistics.h"

namespace veltrano::cli {

// `monitor`: the magnet position page's steps done on the command line. The sensor is switched
// to its position stream, sampled at the rate asked, and put back into set-up mode with its
// configuration word when the samples are taken, a signal ends the run, or no valid sample has
// come for a while (a stream that never starts, a cable without RTS).
class CliMonitor {
public:
    CliMonitor(CliRequests& requests, std::ostream& out)
        : requests_(requests), comm_(requests.comm()), out_(out), stream_(putBacks_) {}
    // `samples` < 0 samples until a signal (or the duration). The exit status.
    int run(long rate, long samples);
    // Each sample also into a CSV file; checked before the sensor is touched.
    void recordTo(const std::string& csvPath) { csvPath_ = csvPath; }
    // Samples for this many seconds of the clock (not shortened in tests); 0: no limit.
    void sampleFor(double seconds) { duration_ = seconds; }
    // --json: each sample a JSON line on `out` naming its port, the summary into the command's result.
    void writeJson(bool json, std::string port) {
        json_ = json;
        port_ = std::move(port);
    }

    static constexpr long kGiveUpMs = 5000;

    using Clock = std::chrono::steady_clock;
    // When the sample after one that was due at `due` and came at `now` is taken: a period
    // after it was due, but never less than half a period after it came, so a late sample is
    // not made up for by the next one at once.
    static Clock::time_point nextSampleTime(Clock::time_point due, Clock::time_point now, Clock::duration period);

private:
    int startStream();
    std::optional<int> perform(const StreamSequence::Step& step, CliRequests::Wait readWait);
    int startFailed(const StreamSequence::Step& step);
    int takeSamples(long rate, long samples);
    int record(double seconds, bool valid);
    void printSummary() const;
    void printSample(double seconds, bool valid) const;
    int restoreSetUpMode();
    static std::string handBackText(int configWord);
    int handBackHint(int status, const std::string& why, int configWord);

    CliRequests& requests_;
    SensorComm& comm_;
    std::ostream& out_;
    HeldPutBackWords putBacks_;  // the run's own: the word read before the flag went out
    StreamSequence stream_;
    std::string csvPath_;
    PositionCsvWriter csv_;
    double duration_ = 0;
    bool json_ = false;
    std::string port_;
    PositionStatistics statistics_;
};

}  // namespace veltrano::cli
