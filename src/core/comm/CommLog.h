#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LogLines.h"

namespace veltrano {

class CommLogFile;

// The communication log: every frame and every serial failure, oldest first, each with the
// time it was logged. The worker and the window thread both append; every access takes the
// one lock. With a file attached every line also goes to the file as it is appended. Frames are
// kept as their bytes (see LogLines), so that a long session's million lines fit in little memory.
class CommLog {
public:
    CommLog();
    ~CommLog();

    using Clock = std::chrono::system_clock;
    using Times = std::vector<Clock::time_point>;
    using Lines = std::vector<std::string>;

    void append(std::string line);
    // A frame sent (or received), written as FrameText::line writes it.
    void appendFrame(bool sent, const uint8_t* bytes, size_t length);
    Lines lines() const;
    // Lines from `first` on, for readers that keep their place.
    Lines linesFrom(size_t first) const;
    size_t size() const;
    void clear();
    // Keeps only the newest `maxLines` lines in memory (and up to an eighth more, dropped in
    // blocks so that each line is moved only a few times); 0, the default, keeps every line.
    void setLineLimit(size_t maxLines);
    // The lines the limit has dropped since the start or the last clear, oldest first.
    size_t droppedLines() const;
    // Every line appended from now on also goes to `file`, which the log owns from now on. A file
    // that fails to be written is named once in the log, and the log goes on without it.
    void attachFile(std::unique_ptr<CommLogFile> file);
    // The attached file, if any (its path and error may be read from any thread).
    const CommLogFile* file() const { return file_.get(); }
    // Writes out what the attached file has gathered, before the program ends at once.
    void flush();
    // Runs `reader` on the lines as text with the time of each, index for index, under the lock.
    // It makes text of every line at once: for short logs; a page of a long one takes a snapshot.
    void read(const std::function<void(const Lines&, const Times&)>& reader) const;

    // The lines kept as of one moment, and how many the limit had dropped before them.
    struct Snapshot {
        LogLines lines;
        size_t dropped = 0;
    };
    // Costs little however long the log: the copy shares the log's full chunks.
    Snapshot snapshot() const;

    // A moment in local time, with its milliseconds.
    struct LocalTime {
        std::tm fields{};
        long long milliseconds = 0;
    };
    static LocalTime localTime(Clock::time_point time);
    // "2026-05-04 13:02:01.250" in local time: the form a line's time takes in a saved log.
    static std::string dateAndTime(Clock::time_point time);
    // The line as a log file with times holds it: its date and time, a tab, the line.
    static std::string withTime(Clock::time_point time, const std::string& line);

private:
    void afterAppend(Clock::time_point now, int fileError);

    mutable std::mutex lock_;
    LogLines lines_;
    size_t lineLimit_ = 0;
    size_t dropped_ = 0;
    std::unique_ptr<CommLogFile> file_;
};

}  // namespace veltrano
