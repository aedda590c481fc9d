#pragma once

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "PeriodicTimer.h"

namespace veltrano {

// The communication log as it happens, in a file of its own for each run of the program, so
// that it outlives the program and the machine. Lines are gathered in memory and written in
// batches: when enough have gathered, every second, at once for a line that is not a frame (an
// error or a note, which someone may want to read after a crash), and when the file closes.
// What was written survives the process being killed; only the last second's frames may not.
class CommLogFile {
public:
    using Clock = std::chrono::system_clock;

    // Lines gathered before they are written without waiting for the next second.
    static constexpr size_t kBatchLines = 256;
    // Runs whose files are kept in the folder, this one included.
    static constexpr size_t kKeptRuns = 10;

    CommLogFile() = default;
    ~CommLogFile();
    CommLogFile(const CommLogFile&) = delete;
    CommLogFile& operator=(const CommLogFile&) = delete;

    // The user's folder for files a program keeps between runs: $XDG_STATE_HOME/veltrano, else
    // ~/.local/state/veltrano; on Windows the local application data folder's Veltrano\Logs.
    // Empty when the environment names no home.
    static std::string defaultFolder();

    // Creates the folder if need be and a new file in it named after the moment and the process,
    // and removes this program's older files beyond the newest `keptRuns`. `flushPeriod` zero
    // writes only by batch, for a line that is not a frame, and on close. 0 or the system error.
    int open(const std::string& folder, size_t keptRuns = kKeptRuns,
             std::chrono::milliseconds flushPeriod = std::chrono::seconds(1));
    // Adds a line with its time. 0, or once, the error with which writing the file failed (the
    // file is not written after that).
    int append(Clock::time_point time, const std::string& line);
    // Writes out what has gathered; 0 or the error that stopped the file.
    int flush();

    const std::string& folder() const { return folder_; }
    const std::string& path() const { return path_; }
    // 0 while the file is written; else why it could not be opened or written.
    int error() const { return error_.load(); }

private:
    int writeGathered();
    void fail(int error);
    void removeOldRuns(size_t keptRuns) const;

    std::string folder_;
    std::string path_;
    std::ofstream out_;
    std::string gathered_;
    size_t gatheredLines_ = 0;
    std::atomic<int> error_{0};
    bool errorToTell_ = false;
    std::mutex lock_;
    PeriodicTimer flushTimer_;
};

}  // namespace veltrano
