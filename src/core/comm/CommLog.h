#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace veltrano {

// The communication log: every frame and every serial failure, oldest first. The worker and
// the window thread both append; every access takes the one lock.
class CommLog {
public:
    void append(std::string line);
    std::vector<std::string> lines() const;
    // Lines from `first` on, for readers that keep their place.
    std::vector<std::string> linesFrom(size_t first) const;
    size_t size() const;
    void clear();
    // Keeps only the newest lines, about `maxLines` of them (at most twice as many), for a log
    // nobody reads in full; 0, the default, keeps every line.
    void setLineLimit(size_t maxLines);
    // Runs `reader` on the lines under the lock, without copying them.
    void read(const std::function<void(const std::vector<std::string>&)>& reader) const;

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
    size_t lineLimit_ = 0;
};

}  // namespace veltrano
