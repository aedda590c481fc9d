/*
 * Collects port events beside the communication log and weaves the two together on demand. Raw
 * bytes gather in rawLine_ until the direction changes, another event arrives or someone ends the
 * line; only then do they become an event. begin() marks a start in both sequences and take()
 * merges from there, with one mutex guarding the state.
 */
#include "WireRecorder.h"

#include "core/comm/CommLog.h"
#include "core/text/TextFormat.h"

namespace veltrano::test {

void WireRecorder::attachLog(const CommLog* log) {
    std::lock_guard<std::mutex> guard(lock_);
    log_ = log;
}

size_t WireRecorder::logSize() const { return log_ ? log_->size() : 0; }

void WireRecorder::portEvent(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock_);
    endRawLocked();
    events_.emplace_back(logSize(), text);
}

void WireRecorder::rawByte(Direction direction, uint8_t byte) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!rawLine_.empty() && direction != rawDirection_) endRawLocked();
    if (rawLine_.empty()) {
        rawDirection_ = direction;
        // The tag is taken at the first byte, so the line is placed where the exchange began, even
        // if the log grows before it ends.
        rawTag_ = logSize();
        rawLine_ = direction == Direction::Transmit ? "RAW TX: " : "RAW RX: ";
    }
    rawLine_ += TextFormat::printf("[%02X]", byte);
}

void WireRecorder::endRaw() {
    std::lock_guard<std::mutex> guard(lock_);
    endRawLocked();
}

bool WireRecorder::inRaw() const {
    std::lock_guard<std::mutex> guard(lock_);
    return !rawLine_.empty();
}

void WireRecorder::endRawLocked() {
    if (rawLine_.empty()) return;
    events_.emplace_back(rawTag_, std::move(rawLine_));
    // A moved-from string has no specified content, and an empty rawLine_ is what marks that no
    // raw exchange is open.
    rawLine_.clear();
}

void WireRecorder::begin() {
    std::lock_guard<std::mutex> guard(lock_);
    endRawLocked();
    firstLogLine_ = logSize();
    firstEvent_ = events_.size();
}

// Removes nothing, so a second call without begin() returns the same lines and any newer ones.
std::vector<std::string> WireRecorder::take() {
    std::lock_guard<std::mutex> guard(lock_);
    endRawLocked();
    CommLog::Lines lines = log_ ? log_->linesFrom(firstLogLine_) : CommLog::Lines{};
    std::vector<std::string> merged;
    size_t event = firstEvent_;
    for (size_t i = 0; i <= lines.size(); ++i) {
        for (; event < events_.size() && events_[event].first <= firstLogLine_ + i; ++event)
            merged.push_back(events_[event].second);
        if (i == lines.size()) break;
        const std::string& line = lines[i];
        if (line.rfind("TX: ", 0) == 0 || line.rfind("RX: ", 0) == 0) merged.push_back(line);
    }
    // Events tagged past the last copied line still come out, as when the log was detached
    // meanwhile.
    for (; event < events_.size(); ++event) merged.push_back(events_[event].second);
    return merged;
}

}  // namespace veltrano::test
