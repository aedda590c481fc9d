/*
 * Opens a log file for the run, gathers stamped lines in a buffer and hands them to the stream in
 * batches. append, flush and the timer's callback meet in writeGathered, which relies on its
 * caller holding lock_. The first failed write closes the file for good; its code stays in error_,
 * and append reports it once. open has to come before the first append, since it sets the path and
 * the stream without taking the lock.
 */
#include "CommLogFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "../text/TextFormat.h"
#include "CommLog.h"

namespace veltrano {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "veltrano-";
constexpr const char* kSuffix = ".log";

long processId() {
#ifdef _WIN32
    return static_cast<long>(::_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

// "veltrano-20260504-130201-250-4711.log": names sort as the runs began.
std::string runFileName(CommLogFile::Clock::time_point now) {
    CommLog::LocalTime local = CommLog::localTime(now);
    const std::tm& at = local.fields;
    return TextFormat::printf("%s%04d%02d%02d-%02d%02d%02d-%03lld-%ld%s", kPrefix, at.tm_year + 1900, at.tm_mon + 1,
                              at.tm_mday, at.tm_hour, at.tm_min, at.tm_sec, local.milliseconds, processId(), kSuffix);
}

bool isRunFile(const std::string& name) {
    // 13 is the 9 characters of the prefix plus the 4 of the suffix, so a name needs at least one
    // character between them.
    return name.size() > 13 && name.rfind(kPrefix, 0) == 0 && name.compare(name.size() - 4, 4, kSuffix) == 0;
}

// A frame line ("TX: ...", "RX: ...") can wait for its batch; any other line says something went wrong.
bool isFrameLine(const std::string& line) { return line.rfind("TX: ", 0) == 0 || line.rfind("RX: ", 0) == 0; }

// A stream may fail without setting errno; the fallback keeps such a failure from being returned
// as 0, which means success.
int errorOr(int error, int fallback) { return error ? error : fallback; }

}  // namespace

CommLogFile::~CommLogFile() {
    // The timer is stopped before the last flush because its callback uses this object; the flush
    // then writes the last incomplete batch.
    flushTimer_.stop();
    flush();
}

std::string CommLogFile::defaultFolder() {
#ifdef _WIN32
    const char* local = std::getenv("LOCALAPPDATA");
    if (!local || !*local) return {};
    return (fs::path(local) / "Veltrano" / "Logs").string();
#else
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative path there is ignored, as the desktop's base-directory rules say.
    if (state && *state == '/') return (fs::path(state) / "veltrano").string();
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    return (fs::path(home) / ".local" / "state" / "veltrano").string();
#endif
}

int CommLogFile::open(const std::string& folder, size_t keptRuns, std::chrono::milliseconds flushPeriod) {
    folder_ = folder;
    if (folder.empty()) {
        error_ = ENOENT;
        return ENOENT;
    }
    std::error_code made;
    fs::create_directories(fs::path(folder), made);
    if (made) {
        error_ = errorOr(made.value(), EACCES);
        return error_;
    }
    path_ = (fs::path(folder) / runFileName(Clock::now())).string();
    errno = 0;
    out_.open(fs::path(path_), std::ios::binary | std::ios::app);
    if (!out_) {
        error_ = errorOr(errno, EACCES);
        return error_;
    }
    removeOldRuns(keptRuns);
    // Started last, so that no callback runs while out_ is being opened or for a file that failed
    // to open.
    if (flushPeriod.count() > 0) flushTimer_.start(flushPeriod, [this] { flush(); });
    return 0;
}

int CommLogFile::append(Clock::time_point time, const std::string& line) {
    std::lock_guard<std::mutex> guard(lock_);
    if (error_) {
        // The flag is set when a flush, perhaps the timer's, met the failure: the next append
        // returns the error and later ones return 0. A failure in open leaves it unset, so append
        // then stays silent.
        if (!errorToTell_) return 0;
        errorToTell_ = false;
        return error_;
    }
    if (!out_.is_open()) return 0;
    gathered_.append(CommLog::withTime(time, line)).append("\r\n");
    ++gatheredLines_;
    if (gatheredLines_ >= kBatchLines || !isFrameLine(line)) {
        if (int error = writeGathered()) {
            // fail has just set the flag, but this return already tells the caller.
            errorToTell_ = false;
            return error;
        }
    }
    return 0;
}

int CommLogFile::flush() {
    std::lock_guard<std::mutex> guard(lock_);
    if (error_ || !out_.is_open()) return error_;
    return writeGathered();
}

// Handing the bytes to the system is enough for them to outlive the process.
int CommLogFile::writeGathered() {
    if (gathered_.empty()) return 0;
    errno = 0;
    out_.write(gathered_.data(), static_cast<std::streamsize>(gathered_.size()));
    out_.flush();
    // Cleared whether or not the write worked: a failed batch is given up, not tried again.
    gathered_.clear();
    gatheredLines_ = 0;
    if (!out_) {
        fail(errorOr(errno, EIO));
        return error_;
    }
    return 0;
}

void CommLogFile::fail(int error) {
    error_ = error;
    errorToTell_ = true;  // the next line appended learns of it, the one after does not
    out_.close();
}

void CommLogFile::removeOldRuns(size_t keptRuns) const {
    std::vector<fs::path> runs;
    std::error_code listing;
    for (fs::directory_iterator it(fs::path(folder_), listing), end; !listing && it != end; it.increment(listing)) {
        std::string name = it->path().filename().string();
        if (isRunFile(name) && it->path() != fs::path(path_)) runs.push_back(it->path());
    }
    std::sort(runs.begin(), runs.end());
    size_t older = keptRuns > 0 ? keptRuns - 1 : 0;  // this run's file is one of those kept
    // With keptRuns 10, older is 9, so of 12 earlier files the loop removes indices 0 to 2. Adding
    // on the left matters: runs.size() - older would wrap round when fewer files exist.
    for (size_t i = 0; i + older < runs.size(); ++i) {
        std::error_code ignored;  // a file another run still writes on Windows stays; it goes next time
        fs::remove(runs[i], ignored);
    }
}

}  // namespace veltrano
