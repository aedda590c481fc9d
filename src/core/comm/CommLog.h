#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace veltrano {

// The communication log: every frame and every serial failure, oldest first, each with the
// time it was logged. The worker and the window thread both append; every access takes the
// one lock.
class CommLog {
public:
    using Clock = std::chrono::system_clock;
    using Times = std::vector<Clock::time_point>;
    using Lines = std::vector<std::string>;

    void append(std::string line);
    Lines lines() const;
    // Lines from `first` on, for readers that keep their place.
    Lines linesFrom(size_t first) const;
    size_t size() const;
    void clear();
    // Keeps only the newest lines, about `maxLines` of them (at most twice as many), for a log
    // nobody reads in full; 0, the default, keeps every line.
    void setLineLimit(size_t maxLines);
    // Runs `reader` on the lines under the lock, without copying them.
    void read(const std::function<void(const Lines&)>& reader) const;
    // The same with the time of each line, index for index.
    void read(const std::function<void(const Lines&, const Times&)>& reader) const;

    // "2026-05-04 13:02:01.250" in local time: the form a line's time takes in a saved log.
    static std::string dateAndTime(Clock::time_point time);
    // The line as a log file with times holds it: its date and time, a tab, the line.
    static std::string withTime(Clock::time_point time, const std::string& line);

private:
    mutable std::mutex lock_;
    Lines lines_;
    Times times_;  // index for index with lines_
    size_t lineLimit_ = 0;
};

}  // namespace veltrano
