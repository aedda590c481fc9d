/*
 * A monitoring run switches the sensor to streaming, samples its position at a fixed rate and then
 * puts the configuration word back. stream_ decides each step, perform() turns it into calls on
 * the link, and the start and put-back loops return the outcome through advance().
 * stream_.restorePending() tells whether the word still has to be put back; the at-risk text set
 * during the start is cleared only after that has succeeded. Each sample goes to the statistics,
 * to the CSV file if one is open, and to the output.
 */
#include "CliMonitor.h"

#include "core/platform/SystemError.h"

#include <algorithm>
#include <chrono>

#include "ExitCode.h"
#include "core/text/CNumberFormat.h"
#include "core/platform/SystemError.h"
#include "core/platform/TimeScale.h"
#include "core/text/TextFormat.h"

namespace veltrano::cli {

int CliMonitor::run(long rate, long samples) {
    // Opened before the first request, so that a path that cannot be written ends the run with the
    // sensor unchanged.
    if (!csvPath_.empty()) {
        if (csv_.open(csvPath_) != 0)
            return requests_.fail(kExitFile,
                                  "the CSV file " + csvPath_ + " cannot be written; nothing was sent to the sensor");
    }
    int status = startStream();
    // startStream() also returns kExitOk when a stop cut it short, so the phase is what tells
    // whether there is a stream to sample.
    if (status == kExitOk && stream_.phase() == StreamSequence::Phase::Streaming) status = takeSamples(rate, samples);
    // An unread word was never changed; a port that has gone cannot take the word back.
    if (!stream_.restorePending()) return status;
    if (requests_.linkLost())
        return handBackHint(kExitLinkFailed, "the port failed while monitoring", stream_.word());
    int restored = restoreSetUpMode();
    if (restored == kExitOk) requests_.setAtRisk(std::string());
    // A failed put-back outranks the sampling status: if sampling ended with kExitReadFailed and
    // the put-back with kExitLinkFailed, the run returns kExitLinkFailed and the at-risk text
    // stays set.
    return restored != kExitOk ? restored : status;
}

// The magnet position page's steps. A signal ends the start at the next step; from the write of
// the flag on, the word is put back whatever happens. A request under way is always waited for.
int CliMonitor::startStream() {
    using Kind = StreamSequence::Step::Kind;
    for (StreamSequence::Step step = stream_.start(comm_.getSensorType());;) {
        if (step.kind == Kind::Failed) return startFailed(step);
        if (step.kind == Kind::Streaming) return kExitOk;
        // A stop is no failure of the start; run() still checks afterwards whether the word must
        // be put back.
        if (!requests_.pause(step.pauseMs)) return kExitOk;
        std::optional<int> result = perform(step, CliRequests::Wait::Interruptible);
        // Asked after each step and before the stop test, so a stop that arrives during the write
        // does not skip the warning.
        if (stream_.restorePending()) requests_.setAtRisk(handBackText(stream_.word()));
        if (requests_.stopped()) return kExitOk;
        step = stream_.advance(result.value_or(0), requests_.reply(), comm_.getVersion());
    }
}

// One step on the link: reads as asked, writes and stores always to their end.
std::optional<int> CliMonitor::perform(const StreamSequence::Step& step, CliRequests::Wait readWait) {
    using Kind = StreamSequence::Step::Kind;
    using Wait = CliRequests::Wait;
    switch (step.kind) {
    // Reads alone follow the caller's choice of wait: interruptible during the start, to the end
    // during the put-back.
    case Kind::Read: return requests_.await(comm_.requestRead(static_cast<uint8_t>(step.field)), readWait);
    case Kind::Write: return requests_.succeeded(comm_.requestWrite(static_cast<uint8_t>(step.field), step.data), Wait::ToTheEnd);
    case Kind::Store: return requests_.succeeded(comm_.requestWrite(static_cast<uint8_t>(step.field), ""), Wait::ToTheEnd);
    case Kind::Connect: return requests_.await(comm_.requestConnect(), Wait::ToTheEnd);
    // Speed and RTS changes send no request, so there is no completion to wait for and they report
    // 1 at once. RTS is set to 0 before either speed change and goes back to 1 in the separate
    // SensorOn step.
    case Kind::SetUpSpeed:
        comm_.setRts(0);
        comm_.setLinkSpeed(0, 0, 0);
        return 1;
    case Kind::StreamSpeed:
        comm_.setRts(0);
        comm_.setLinkSpeed(1, step.word, step.resolution);
        return 1;
    case Kind::SensorOn: comm_.setRts(1); return 1;
    default: return 0;
    }
}

int CliMonitor::startFailed(const StreamSequence::Step& step) {
    using Kind = StreamSequence::Step::Kind;
    // Tested before the failed kind, because this failure concerns the sensor's type and not a
    // single field.
    if (step.messageId == 305)
        return requests_.fail(kExitUnknownType, "a sensor of unknown type has no store command: no position stream");
    switch (step.failedKind) {
    case Kind::Read:
        return requests_.fail(requests_.linkLost() ? kExitLinkFailed : kExitReadFailed,
                              TextFormat::printf("reading field %c failed", step.field));
    case Kind::Store: return requests_.fail(kExitLinkFailed, "the store command failed");
    default: return requests_.fail(kExitLinkFailed, TextFormat::printf("writing field %c failed", step.field));
    }
}

int CliMonitor::takeSamples(long rate, long samples) {
    if (requests_.stopped()) return kExitOk;
    // The rate must be at least 1. The division is whole-numbered: 300 samples a second give a
    // period of 3333 microseconds.
    auto period = std::chrono::microseconds(1000000 / rate);
    statistics_ = PositionStatistics(1.0 / static_cast<double>(rate));
    auto giveUp = TimeScale::scaledMs(kGiveUpMs);
    auto start = Clock::now();
    auto lastValid = start;
    auto next = start;
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(duration_));
    int status = kExitOk;
    long taken = 0;
    // A negative count means no limit, and so does a duration of 0 or less. Only valid samples
    // count: asking for 10 with 2 invalid ones in between takes 12 requests.
    while ((samples < 0 || taken < samples) && (duration_ <= 0 || Clock::now() < end)) {
        auto result = requests_.await(comm_.requestPosition());
        if (requests_.stopped()) break;  // a signal is how a monitor without a count ends
        // Just the status is set here; run() words the message when it finds the link lost with
        // the word still to be put back.
        if (requests_.linkLost()) {
            status = kExitLinkFailed;
            break;
        }
        auto now = Clock::now();
        double seconds = std::chrono::duration<double>(now - start).count();
        int csvError = record(seconds, result == 1);
        printSample(seconds, result == 1);
        // Looked at after the printing, so the sample that did not reach the file is still shown.
        if (csvError) {
            // A full disk or a vanished drive: a recording with holes in it would mislead.
            status = requests_.fail(kExitFile, "the CSV file " + csvPath_ + " could not be written further (" +
                                                   SystemError::text(csvError) + "): sampling stopped; the file holds the samples before");
            break;
        }
        if (result == 1) {
            ++taken;
            // Each valid sample restarts the give-up time, which therefore measures the silence
            // since the last one and not the length of the run.
            lastValid = now;
        } else if (now - lastValid >= giveUp) {
            status = requests_.fail(kExitReadFailed, TextFormat::printf("no valid position sample for %ld s: the sensor does not stream "
                                                                        "(a pseudo-terminal or a cable without RTS cannot restart it)",
                                                                        kGiveUpMs / 1000));
            break;
        }
        next = nextSampleTime(next, now, period);
        if (!requests_.pauseUntil(next)) break;
    }
    // A run shorter than the give-up time that ended by its duration without one position is no
    // success either; a Ctrl-C is the user's own end, at any time.
    if (status == kExitOk && taken == 0 && !requests_.stopped())
        status = requests_.fail(kExitReadFailed, TextFormat::printf("no valid position sample in %.1f s: the sensor does not stream "
                                                                    "(a pseudo-terminal or a cable without RTS cannot restart it)",
                                                                    std::chrono::duration<double>(Clock::now() - start).count()));
    // Reached from every way out of the loop, so a run that was stopped or failed also sums up
    // what it had.
    printSummary();
    return status;
}

// 0, or the system's error when the sample did not reach the CSV file.
int CliMonitor::record(double seconds, bool valid) {
    PositionSample sample{seconds, 0.0, 0, valid};
    if (valid) {
        // The completion is that of the request just awaited, so record() and printSample() must
        // both run before the next request.
        sample.millimetres = requests_.completion().position;
        sample.raw = requests_.completion().positionWord;
        statistics_.addValid(seconds, sample.millimetres);
    } else {
        statistics_.addInvalid(seconds);
    }
    // The statistics have the sample by now, so the summary includes it even if the append fails.
    return csv_.isOpen() ? csv_.append(sample) : 0;
}

// Text shows valid samples only; a JSON line for every sample, so that gaps can be seen.
void CliMonitor::printSample(double seconds, bool valid) const {
    if (!json_) {
        if (valid) out_ << TextFormat::printf("%.3f mm", requests_.completion().position) << std::endl;
        return;
    }
    JsonValue sample = JsonValue::object();
    sample["port"] = port_;
    sample["seconds"] = seconds;
    sample["position_mm"] = valid ? JsonValue(requests_.completion().position) : JsonValue();
    // Eight digits with leading zeros: a word of 0x1A2B is given as 00001A2B.
    sample["raw"] = valid ? JsonValue(TextFormat::printf("%08X", static_cast<unsigned>(requests_.completion().positionWord))) : JsonValue();
    sample["valid"] = valid;
    out_ << sample.dump(-1) << std::endl;
}

void CliMonitor::printSummary() const {
    const PositionStatistics& s = statistics_;
    if (json_) {
        JsonValue& summary = requests_.result()["summary"];
        summary["samples"] = s.samples();
        summary["rate_hz"] = s.rateHz();
        summary["gaps"] = s.gaps();
        summary["invalid"] = s.invalid();
        // Without samples the keys below stay in the document but hold an empty JsonValue, so a
        // missing position cannot be read as 0 mm.
        bool any = s.samples() > 0;
        summary["minimum_mm"] = any ? JsonValue(s.minimum()) : JsonValue();
        summary["maximum_mm"] = any ? JsonValue(s.maximum()) : JsonValue();
        summary["mean_mm"] = any ? JsonValue(s.mean()) : JsonValue();
        summary["standard_deviation_mm"] = any ? JsonValue(s.standardDeviation()) : JsonValue();
        return;
    }
    CNumberFormat pointAsSeparator;
    out_ << TextFormat::printf("samples %ld, rate %.2f Hz, gaps %ld, invalid %ld\n", s.samples(), s.rateHz(), s.gaps(), s.invalid());
    if (s.samples() > 0)
        out_ << TextFormat::printf("position min %.3f mm, max %.3f mm, mean %.4f mm, standard deviation %.4f mm\n", s.minimum(),
                                   s.maximum(), s.mean(), s.standardDeviation());
}

// Counting from the due time keeps small delays from adding up. With a period of 100 ms and a
// sample due at 1000, finishing at 1030 leaves 70 ms, so the next is due at 1100. Finishing at
// 1060 would leave 40 ms, less than half a period, so the schedule restarts from now at 1160 and
// no burst of late requests follows.
CliMonitor::Clock::time_point CliMonitor::nextSampleTime(Clock::time_point due, Clock::time_point now, Clock::duration period) {
    Clock::time_point next = due + period;
    return next - now < period / 2 ? now + period : next;
}

// Every step to its end: a signal does not cut a put-back short.
int CliMonitor::restoreSetUpMode() {
    using Kind = StreamSequence::Step::Kind;
    for (StreamSequence::Step step = stream_.leave();;) {
        if (step.kind == Kind::Finished) {
            requests_.pause(step.pauseMs, CliRequests::Wait::ToTheEnd);
            return kExitOk;
        }
        if (step.kind == Kind::Failed) {
            // Both cases end with the same status; the text tells a different sensor on the port
            // from one that did not take the word back.
            const char* why = step.messageId == 441
                                  ? "another sensor answers on the port now (its factory text differs): nothing was written to it"
                                  : "the sensor could not be returned to set-up mode";
            return handBackHint(kExitLinkFailed, why, stream_.word());
        }
        // Asked before each step, so that nothing more is sent once the port has gone.
        if (requests_.linkLost()) return handBackHint(kExitLinkFailed, "the sensor could not be returned to set-up mode", stream_.word());
        requests_.pause(step.pauseMs, CliRequests::Wait::ToTheEnd);
        std::optional<int> result = perform(step, CliRequests::Wait::ToTheEnd);
        step = stream_.advance(result.value_or(0), requests_.reply(), comm_.getVersion());
    }
}

int CliMonitor::handBackHint(int status, const std::string& why, int configWord) {
    return requests_.fail(status, why + ": " + handBackText(configWord));
}

// Used both as the standing at-risk text and as the end of failure messages, so the user gets the
// same instruction either way. The word is padded to six digits: 0x1A2B is shown as 001A2B.
std::string CliMonitor::handBackText(int configWord) {
    return TextFormat::printf("its configuration word may still carry the continuous-output flag, so it streams after "
                              "its next power-up; write D %06X and the store command once it answers again",
                              configWord);
}

}  // namespace veltrano::cli
