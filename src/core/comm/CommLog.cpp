#include "CommLog.h"

#include <ctime>

#include "../text/TextFormat.h"

namespace veltrano {

void CommLog::append(std::string line) {
    Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> guard(lock_);
    lines_.push_back(std::move(line));
    times_.push_back(now);
    // Dropped in blocks, so each line is moved at most once on average.
    if (lineLimit_ && lines_.size() >= 2 * lineLimit_) {
        lines_.erase(lines_.begin(), lines_.end() - static_cast<long>(lineLimit_));
        times_.erase(times_.begin(), times_.end() - static_cast<long>(lineLimit_));
    }
}

void CommLog::setLineLimit(size_t maxLines) {
    std::lock_guard<std::mutex> guard(lock_);
    lineLimit_ = maxLines;
}

CommLog::Lines CommLog::lines() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
}

CommLog::Lines CommLog::linesFrom(size_t first) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (first >= lines_.size()) return {};
    return Lines(lines_.begin() + static_cast<long>(first), lines_.end());
}

size_t CommLog::size() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lines_.size();
}

void CommLog::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.clear();
    times_.clear();
}

void CommLog::read(const std::function<void(const Lines&)>& reader) const {
    std::lock_guard<std::mutex> guard(lock_);
    reader(lines_);
}

void CommLog::read(const std::function<void(const Lines&, const Times&)>& reader) const {
    std::lock_guard<std::mutex> guard(lock_);
    reader(lines_, times_);
}

std::string CommLog::dateAndTime(Clock::time_point time) {
    std::time_t seconds = Clock::to_time_t(time);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    auto sinceSecond = time - Clock::from_time_t(seconds);
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count();
    if (ms < 0) ms = 0;  // a clock before 1970 rounds the other way
    return TextFormat::printf("%04d-%02d-%02d %02d:%02d:%02d.%03lld", local.tm_year + 1900, local.tm_mon + 1,
                              local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ms % 1000);
}

std::string CommLog::withTime(Clock::time_point time, const std::string& line) {
    return dateAndTime(time) + '\t' + line;
}

}  // namespace veltrano
