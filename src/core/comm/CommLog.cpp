/*
 * Stamps each line and passes it under one lock to the attached file, then to the lines in memory.
 * Both append paths end in afterAppend, which records a file failure and trims the oldest lines.
 * Readers get copies made under the same lock, except in read, whose callback runs while the lock
 * is held. The time helpers at the end turn a time point into local-time text and touch no shared
 * state.
 */
#include "CommLog.h"

#include <algorithm>
#include <ctime>

#include "CommLogFile.h"
#include "FrameText.h"
#include "../text/TextFormat.h"

namespace veltrano {

CommLog::CommLog() = default;

CommLog::~CommLog() = default;

void CommLog::append(std::string line) {
    // Taken before the lock, so the time leaves out any wait for it; lines from two threads may
    // therefore be stored slightly out of time order.
    Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> guard(lock_);
    int fileError = file_ ? file_->append(now, line) : 0;
    lines_.appendText(now, line);
    afterAppend(now, fileError);
}

void CommLog::appendFrame(bool sent, const uint8_t* bytes, size_t length) {
    Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> guard(lock_);
    int fileError = 0;
    if (file_) {
        std::string_view frame(reinterpret_cast<const char*>(bytes), length);
        fileError = file_->append(now, FrameText::line(sent, frame));
    }
    lines_.appendFrame(now, sent ? LogLines::Kind::Sent : LogLines::Kind::Received, bytes, length);
    afterAppend(now, fileError);
}

// Under the lock, after a line went in: names a file that failed, and keeps to the limit.
void CommLog::afterAppend(Clock::time_point now, int fileError) {
    // The note goes straight to lines_: append would lock the mutex already held here, and the
    // failed file takes no more lines.
    if (fileError)
        lines_.appendText(now, TextFormat::printf("Error in writing the log file %s. Error = %d", file_->path().c_str(),
                                                  fileError));
    // With a limit of 800, trimming starts at 901 lines and drops 101 at once, back to 800. A
    // limit below 8 still gets one line of slack.
    if (lineLimit_ && lines_.size() > lineLimit_ + std::max<size_t>(1, lineLimit_ / 8)) {
        size_t drop = lines_.size() - lineLimit_;
        lines_.dropFront(drop);
        dropped_ += drop;
    }
}

size_t CommLog::droppedLines() const {
    std::lock_guard<std::mutex> guard(lock_);
    return dropped_;
}

void CommLog::attachFile(std::unique_ptr<CommLogFile> file) {
    std::lock_guard<std::mutex> guard(lock_);
    file_ = std::move(file);
}

void CommLog::flush() {
    std::lock_guard<std::mutex> guard(lock_);
    if (file_) file_->flush();
}

void CommLog::setLineLimit(size_t maxLines) {
    std::lock_guard<std::mutex> guard(lock_);
    // Nothing is trimmed here; a lower limit takes effect with the next line appended.
    lineLimit_ = maxLines;
}

CommLog::Lines CommLog::lines() const { return linesFrom(0); }

// `first` counts from the oldest line still kept, so a reader's place moves down by as much as
// droppedLines grows. A place past the end gives an empty list.
CommLog::Lines CommLog::linesFrom(size_t first) const {
    std::lock_guard<std::mutex> guard(lock_);
    Lines lines;
    for (size_t i = first; i < lines_.size(); ++i) lines.push_back(lines_.text(i));
    return lines;
}

size_t CommLog::size() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lines_.size();
}

void CommLog::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.clear();
    dropped_ = 0;
}

void CommLog::read(const std::function<void(const Lines&, const Times&)>& reader) const {
    std::lock_guard<std::mutex> guard(lock_);
    Lines lines;
    Times times;
    lines.reserve(lines_.size());
    times.reserve(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
        lines.push_back(lines_.text(i));
        times.push_back(lines_.at(i).time);
    }
    // The reader must not call back into this log's locking methods: lock_ is not recursive and is
    // still held.
    reader(lines, times);
}

CommLog::Snapshot CommLog::snapshot() const {
    std::lock_guard<std::mutex> guard(lock_);
    return Snapshot{lines_, dropped_};
}

CommLog::LocalTime CommLog::localTime(Clock::time_point time) {
    std::time_t seconds = Clock::to_time_t(time);
    LocalTime local;
#ifdef _WIN32
    localtime_s(&local.fields, &seconds);
#else
    localtime_r(&seconds, &local.fields);
#endif
    auto sinceSecond = time - Clock::from_time_t(seconds);
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count();
    local.milliseconds = std::clamp<long long>(ms, 0, 999);  // a clock before 1970 rounds the other way
    return local;
}

std::string CommLog::dateAndTime(Clock::time_point time) {
    LocalTime local = localTime(time);
    const std::tm& at = local.fields;
    return TextFormat::printf("%04d-%02d-%02d %02d:%02d:%02d.%03lld", at.tm_year + 1900, at.tm_mon + 1, at.tm_mday,
                              at.tm_hour, at.tm_min, at.tm_sec, local.milliseconds);
}

std::string CommLog::withTime(Clock::time_point time, const std::string& line) {
    return dateAndTime(time) + '\t' + line;
}

}  // namespace veltrano
