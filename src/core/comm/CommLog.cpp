#include "CommLog.h"

namespace veltrano {

void CommLog::append(std::string line) {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.push_back(std::move(line));
    // Dropped in blocks, so each line is moved at most once on average.
    if (lineLimit_ && lines_.size() >= 2 * lineLimit_) lines_.erase(lines_.begin(), lines_.end() - static_cast<long>(lineLimit_));
}

void CommLog::setLineLimit(size_t maxLines) {
    std::lock_guard<std::mutex> guard(lock_);
    lineLimit_ = maxLines;
}

std::vector<std::string> CommLog::lines() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
}

std::vector<std::string> CommLog::linesFrom(size_t first) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (first >= lines_.size()) return {};
    return std::vector<std::string>(lines_.begin() + static_cast<long>(first), lines_.end());
}

size_t CommLog::size() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lines_.size();
}

void CommLog::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.clear();
}

void CommLog::read(const std::function<void(const std::vector<std::string>&)>& reader) const {
    std::lock_guard<std::mutex> guard(lock_);
    reader(lines_);
}

}  // namespace veltrano
