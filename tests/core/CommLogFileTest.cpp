/*
 * Checks when logged lines reach the disk and which log files stay there. A CommLog keeps its
 * lines in memory and passes them to the CommLogFile attached to it, which must be opened first
 * and is then owned by the log. The tests read the file back while the log is still open, so they
 * see what has been written at that moment and not just the end result. The others cover the
 * removal of old runs, a folder that cannot be created and the choice of the default folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/comm/CommLog.h"
#include "core/comm/CommLogFile.h"
#include "support/ScratchFolder.h"

namespace veltrano {

namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;
// Given to open() throughout these tests: a write set off by time would make the check for a still
// empty file depend on the speed of the machine.
constexpr std::chrono::milliseconds kNoTimer{0};

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The lines of a log file without their times, each checked to carry one.
std::vector<std::string> linesOf(const std::string& path) {
    std::vector<std::string> lines;
    std::string content = contentOf(path);
    // The pattern wants the time, a tab, the text and one CR. The dot does not match a CR, so a
    // doubled one fails.
    std::regex timed(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\t(.*)\r$)");
    size_t start = 0;
    for (size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = content.substr(start, end - start);
        std::smatch match;
        EXPECT_TRUE(std::regex_match(line, match, timed)) << line;
        // After a failed match there are no groups, and the raw line is kept so that the
        // comparison shows it.
        lines.push_back(match.size() > 1 ? match[1].str() : line);
    }
    // start stands just behind the last line feed, so it equals the size unless a line was written
    // in part.
    EXPECT_EQ(start, content.size()) << "a line without its end";
    return lines;
}

// The environment variable set for one test, put back afterwards.
class ScopedEnvironment {
public:
    // The name is kept as a pointer and must outlive the object, as a literal does. The old value
    // is copied before the change, because setting a variable can invalidate what getenv returned.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~ScopedEnvironment() { set(old_ ? old_->c_str() : nullptr); }

private:
    void set(const char* value) {
#ifdef _WIN32
        // An empty value removes the variable here, so null and "" have the same effect on
        // Windows.
        _putenv_s(name_, value ? value : "");
#else
        if (value)
            ::setenv(name_, value, 1);
        else
            ::unsetenv(name_);
#endif
    }
    const char* name_;
    // Empty optional for a variable that was not set, which is different from one set to an empty
    // string.
    std::optional<std::string> old_;
};

}  // namespace

TEST(CommLogFile, FramesGoOutInBatchesAnythingElseAtOnceAndTheRestOnClose) {
    ScratchFolder folder;
    std::string path;
    {
        CommLog log;
        auto file = std::make_unique<CommLogFile>();
        ASSERT_EQ(file->open(folder / "logs", CommLogFile::kKeptRuns, kNoTimer), 0);
        // The path is taken now, as the next line moves the file object into the log.
        path = file->path();
        log.attachFile(std::move(file));
        log.append("TX: [56][Get][TERM]");
        EXPECT_EQ(contentOf(path), "") << "a frame waits for its batch";
        // A line that is not a frame is written at once and takes the waiting frame with it, in
        // order.
        log.append("Error in ReadFile. Error = 5");
        EXPECT_EQ(linesOf(path), (std::vector<std::string>{"TX: [56][Get][TERM]", "Error in ReadFile. Error = 5"}));
        // The error line emptied the batch, so counting starts again and exactly kBatchLines
        // frames fill the next one.
        for (size_t i = 0; i < CommLogFile::kBatchLines; ++i) log.append("RX: " + std::to_string(i));
        std::vector<std::string> batch = linesOf(path);
        ASSERT_EQ(batch.size(), 2 + CommLogFile::kBatchLines) << "a full batch is written";
        EXPECT_EQ(batch.back(), "RX: " + std::to_string(CommLogFile::kBatchLines - 1));
        log.append("TX: last");
        log.flush();
        EXPECT_EQ(linesOf(path).back(), "TX: last");
        log.append("TX: on close");
    }
    EXPECT_EQ(linesOf(path).back(), "TX: on close");
    // Two lines up to the error, the full batch, the flushed line and the one written on close.
    EXPECT_EQ(linesOf(path).size(), 2 + CommLogFile::kBatchLines + 2);
}

#ifndef _WIN32
// A program that is killed cannot write anything more: what it logged up to its last error
// line must already be in the file.
TEST(CommLogFile, AKilledProcessLeavesEverythingUpToItsLastErrorLineReadable) {
    ScratchFolder folder;
    std::string logs = folder / "state";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CommLog log;
        auto file = std::make_unique<CommLogFile>();
        // _exit skips the exit handlers and stream buffers the child inherited from the test
        // program. Codes 3 and 4 tell a failed open from a child that outlived its signal.
        if (file->open(logs, CommLogFile::kKeptRuns, kNoTimer) != 0) ::_exit(3);
        log.attachFile(std::move(file));
        log.append("TX: [56][Get][TERM]");
        log.append("RX: [31][32][TERM]");
        log.append("Port hang-up while idle. Error = 5");
        // This frame is still waiting for its batch when the process dies, so the expected lines
        // below end before it.
        log.append("TX: [56][Get][TERM]");
        ::raise(SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    std::vector<fs::path> files{fs::directory_iterator(logs), fs::directory_iterator()};
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(linesOf(files[0].string()), (std::vector<std::string>{"TX: [56][Get][TERM]", "RX: [31][32][TERM]",
                                                                    "Port hang-up while idle. Error = 5"}));
}
#endif

TEST(CommLogFile, KeepsTheNewestRunsAndLeavesOtherFilesAlone) {
    ScratchFolder folder;
    fs::create_directories(folder / "logs");
    // Twelve old runs, days 10 to 21. With the new file there are thirteen, and a limit of ten
    // removes days 10, 11 and 12.
    for (int day = 10; day < 22; ++day)
        std::ofstream(folder / "logs" + "/veltrano-202601" + std::to_string(day) + "-120000-000-100.log") << "old\n";
    std::ofstream(folder / "logs" + "/notes.txt") << "mine\n";
    CommLogFile file;
    ASSERT_EQ(file.open(folder / "logs", 10, kNoTimer), 0);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "logs")) names.push_back(entry.path().filename().string());
    // The numbers in the names have a fixed width down to the milliseconds, so sorting by name
    // sorts by time, with notes.txt ahead of the logs. Ten logs and the note make eleven names.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names.front(), "notes.txt");
    EXPECT_EQ(names[1], "veltrano-20260113-120000-000-100.log") << "the three oldest runs go";
    EXPECT_TRUE(std::regex_match(names.back(), std::regex(R"(veltrano-\d{8}-\d{6}-\d{3}-\d+\.log)"))) << names.back();
    EXPECT_EQ(fs::path(file.path()).filename().string(), names.back());
}

// Without a file the log goes on in memory: nothing is lost and nothing fails.
TEST(CommLogFile, AFolderThatCannotBeMadeLeavesTheLogInMemoryOnly) {
    ScratchFolder folder;
    // A plain file in the place of the parent folder makes the creation of logs below it fail.
    std::ofstream(folder / "plain") << "a file where the folder would be\n";
    CommLog log;
    auto file = std::make_unique<CommLogFile>();
    EXPECT_NE(file->open(folder / "plain" + "/logs", CommLogFile::kKeptRuns, kNoTimer), 0);
    EXPECT_NE(file->error(), 0);
    // A file object whose open() failed may still be attached; the log then works without it.
    log.attachFile(std::move(file));
    log.append("TX: [56][Get][TERM]");
    log.append("Error in ReadFile. Error = 5");
    log.flush();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"TX: [56][Get][TERM]", "Error in ReadFile. Error = 5"}));
}

TEST(CommLogFile, TheFolderFollowsTheStateHome) {
#ifdef _WIN32
    ScopedEnvironment local("LOCALAPPDATA", "C:\\Users\\tech\\AppData\\Local");
    EXPECT_EQ(CommLogFile::defaultFolder(), "C:\\Users\\tech\\AppData\\Local\\Veltrano\\Logs");
#else
    // HOME is fixed so that the fallback path does not depend on who runs the test.
    ScopedEnvironment home("HOME", "/home/tech");
    struct Case {
        const char* stateHome;
        const char* folder;
    } cases[] = {
        {"/var/state", "/var/state/veltrano"},
        {"relative/state", "/home/tech/.local/state/veltrano"},  // not absolute: ignored
        {"", "/home/tech/.local/state/veltrano"},
        {nullptr, "/home/tech/.local/state/veltrano"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment state("XDG_STATE_HOME", c.stateHome);
        // A null pointer must not be streamed as text, hence the replacement in the message.
        EXPECT_EQ(CommLogFile::defaultFolder(), c.folder) << (c.stateHome ? c.stateHome : "(unset)");
    }
#endif
}

}  // namespace veltrano
