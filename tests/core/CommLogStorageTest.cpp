/*
 * Checks how log lines are stored, shared between threads, interpreted and filtered. LogLines
 * keeps them in chunks, and the storage tests fill it with lines computed from their number, so
 * that a line can be checked again after others were dropped or the log was copied. CommLog hands
 * out snapshots of such lines while threads go on appending. FrameMeaning explains a frame with
 * the help of the frame before it, and LogFilter returns the indexes of the lines to show.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/comm/CommLog.h"
#include "core/comm/FrameMeaning.h"
#include "core/comm/LogFilter.h"
#include "core/comm/LogLines.h"

namespace veltrano {

namespace {

using Kind = LogLines::Kind;
using Action = FrameMeaning::Action;

// Builds a time straight from clock ticks, without a unit conversion, so stored times can be
// compared exactly.
LogLines::Clock::time_point at(long long ticks) {
    return LogLines::Clock::time_point(LogLines::Clock::duration(ticks));
}

// The bytes go in with their length, so an empty frame and control characters pass unchanged. The
// ticks matter just to the tests that read times back.
void add(LogLines& lines, Kind kind, const std::string& bytes, long long ticks = 0) {
    if (kind == Kind::Text) lines.appendText(at(ticks), bytes);
    else lines.appendFrame(at(ticks), kind, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The line a test expects at index `i` of a log filled by `fill`.
struct Expected {
    Kind kind;
    std::string bytes;
    std::string text;
};

Expected lineNumber(size_t i) {
    switch (i % 5) {
    case 0: return {Kind::Sent, "DA\r", "TX: [44][Get][TERM]"};
    case 1: return {Kind::Received, "0A\r\r", "RX: [30][Get][TERM][TERM]"};
    case 2: return {Kind::Received, "", "RX: "};
    case 3: return {Kind::Text, "line " + std::to_string(i), "line " + std::to_string(i)};
    default: {
        std::string longText(200 + i % 40000, 'x');  // lengths of two and three bytes
        return {Kind::Text, longText, longText};
    }
    }
}

void fill(LogLines& lines, size_t count) {
    // The times begin below zero, at -7 ticks, and go on with 999996: neither the start nor the
    // steps are round numbers.
    for (size_t i = 0; i < count; ++i) add(lines, lineNumber(i).kind, lineNumber(i).bytes, 1000003LL * i - 7);
}

// index is the line's present place and number its place when it was filled in; the two differ
// once lines were dropped from the front.
void expectLine(const LogLines& lines, size_t index, size_t number) {
    Expected expected = lineNumber(number);
    LogLines::Line line = lines.at(index);
    EXPECT_EQ(line.kind, expected.kind) << number;
    EXPECT_EQ(std::string(line.bytes), expected.bytes) << number;
    EXPECT_EQ(line.time, at(1000003LL * number - 7)) << number;
    EXPECT_EQ(lines.text(index), expected.text) << number;
}

}  // namespace

TEST(LogLines, KeepsEveryLineWithItsTimeAcrossChunksAndDropsTheOldest) {
    LogLines lines;
    // Three full chunks and a fourth with 17 lines.
    const size_t count = 3 * LogLines::kChunkLines + 17;
    fill(lines, count);
    ASSERT_EQ(lines.size(), count);
    for (size_t i = 0; i < count; ++i) expectLine(lines, i, i);
    // Dropped within a chunk, then past the end of one, then everything.
    for (size_t drop : {size_t(5), LogLines::kChunkLines, LogLines::kChunkLines + 300}) {
        size_t before = lines.size();
        // The number of the oldest line still kept: after the first drop of 5 lines it is 5. The
        // three drops together leave kChunkLines - 288 lines.
        size_t firstNumber = count - before;
        lines.dropFront(drop);
        ASSERT_EQ(lines.size(), before - drop);
        expectLine(lines, 0, firstNumber + drop);
        expectLine(lines, lines.size() - 1, count - 1);
    }
    // Asking for more lines than there are empties the log and is no error.
    lines.dropFront(lines.size() + 1);
    EXPECT_TRUE(lines.empty());
    fill(lines, 3);  // a log emptied goes on as a new one
    expectLine(lines, 2, 2);
}

// A copy shares the full chunks; the chunk still being filled must not be shared, or each
// side's next line would land among the other's.
TEST(LogLines, ACopyAndItsOriginalGoOnEachOnItsOwn) {
    LogLines original;
    // One full chunk, which the copy can share, and ten lines in a chunk still being filled.
    fill(original, LogLines::kChunkLines + 10);
    LogLines copy = original;
    add(copy, Kind::Text, "the copy's");
    add(original, Kind::Text, "the original's");
    add(original, Kind::Text, "the original's second");
    ASSERT_EQ(copy.size(), LogLines::kChunkLines + 11);
    ASSERT_EQ(original.size(), LogLines::kChunkLines + 12);
    EXPECT_EQ(copy.text(copy.size() - 1), "the copy's");
    EXPECT_EQ(original.text(original.size() - 2), "the original's");
    EXPECT_EQ(original.text(original.size() - 1), "the original's second");
    // Clearing the original must not take the shared chunk away from the copy, whose first line
    // lies in it.
    original.clear();
    expectLine(copy, LogLines::kChunkLines + 9, LogLines::kChunkLines + 9);
    expectLine(copy, 0, 0);
}

// The worker and the window thread append at once while the page takes snapshots: every
// snapshot is one moment of the log, each thread's lines in their order, none lost.
TEST(CommLog, SnapshotsWhileTwoThreadsAppendAreWholeAndInOrder) {
    CommLog log;
    // The limit is far below the 40000 lines appended, so old lines are dropped while snapshots
    // are taken.
    log.setLineLimit(3000);
    constexpr int kEach = 20000;
    std::atomic<int> finished{0};
    auto frames = std::thread([&] {
        for (int i = 0; i < kEach; ++i) {
            // The counter is the content of the frame; std::stol later stops at the CR.
            std::string digits = std::to_string(i) + "\r";
            log.appendFrame(false, reinterpret_cast<const uint8_t*>(digits.data()), digits.size());
        }
        ++finished;
    });
    auto texts = std::thread([&] {
        for (int i = 0; i < kEach; ++i) log.append("note " + std::to_string(i));
        ++finished;
    });
    // Within one snapshot the numbers of each thread must rise by one. The first number found is
    // accepted as it is, since older lines may have been dropped, and -1 stands for none found
    // yet. For "note 17" the number begins after five characters.
    auto check = [](const CommLog::Snapshot& snapshot) {
        long lastFrame = -1, lastText = -1;
        for (size_t i = 0; i < snapshot.lines.size(); ++i) {
            LogLines::Line line = snapshot.lines.at(i);
            std::string bytes(line.bytes);
            long number = std::stol(line.isFrame() ? bytes : bytes.substr(5));
            long& last = line.isFrame() ? lastFrame : lastText;
            if (last >= 0) {
                ASSERT_EQ(number, last + 1) << (line.isFrame() ? "frames" : "texts");
            }
            last = number;
        }
    };
    size_t seen = 0;
    do {
        CommLog::Snapshot snapshot = log.snapshot();
        // Nothing is lost: what is kept and what was dropped add up to what went in, never less.
        size_t now = snapshot.dropped + snapshot.lines.size();
        if (now < seen) {
            // The loop is left with break and not with a return: both threads must be joined, as
            // destroying a running std::thread ends the program.
            ADD_FAILURE() << now << " lines in and dropped after " << seen;
            break;
        }
        seen = now;
        check(snapshot);
        // ASSERT inside the lambda leaves the lambda alone, so the loop has to ask for the
        // failure.
        if (HasFatalFailure()) break;
    } while (finished < 2);
    frames.join();
    texts.join();
    CommLog::Snapshot last = log.snapshot();
    // With both threads joined the sum is exact: 40000 lines, kept or dropped.
    EXPECT_EQ(last.dropped + last.lines.size(), 2u * kEach);
    check(last);
    EXPECT_EQ(log.lines().size(), last.lines.size());
}

TEST(FrameMeaning, NamesRequestsRepliesAndSamples) {
    struct Case {
        const char* what;
        Kind previousKind;  // Text: no frame before
        std::string previous;
        Kind kind;
        std::string bytes;
        Action action;
        unsigned char field;
        std::string data;
        bool fault;
    };
    // A received frame takes its field from the read sent before it: 000819 after DA is the reply
    // for D. After another received frame, after a write or with nothing before, it is a sample
    // with field 0. An empty frame is a missing reply or a missing sample, and a fault in both
    // cases. The literal with \x01 is split because the digits after it would otherwise be read as
    // part of the escape.
    const Case cases[] = {
        {"a read", Kind::Text, "", Kind::Sent, "DA\r", Action::Read, 'D', "", false},
        {"a write", Kind::Text, "", Kind::Sent, "AN00000005\r", Action::Write, 'A', "00000005", false},
        {"a store command", Kind::Received, "0A\r", Kind::Sent, "CN\r", Action::Write, 'C', "", false},
        {"a frame no request", Kind::Text, "", Kind::Sent, "\x1b", Action::None, 0, "", false},
        {"the reply to a read", Kind::Sent, "DA\r", Kind::Received, "000819\r", Action::Reply, 'D', "000819", false},
        {"bytes shown as dots", Kind::Sent, "FA\r", Kind::Received,
         "KS\x01"
         "2540\r",
         Action::Reply, 'F', "KS.2540", true},
        {"a reply not of the field's form", Kind::Sent, "DA\r", Kind::Received, "00081Z\r", Action::Reply, 'D',
         "00081Z", true},
        {"a reply cut short", Kind::Sent, "DA\r", Kind::Received, "0008", Action::Reply, 'D', "0008", true},
        {"no reply", Kind::Sent, "VA\r", Kind::Received, "", Action::NoReply, 'V', "", true},
        {"a stream sample", Kind::Received, "0001F3A2\r", Kind::Received, "0001F3A3\r", Action::Sample, 0, "0001F3A3",
         false},
        {"a sample after a write", Kind::Sent, "DN040819\r", Kind::Received, "0001F3A2\r", Action::Sample, 0,
         "0001F3A2", false},
        {"a sample with nothing before", Kind::Text, "", Kind::Received, "0001F3A2\r", Action::Sample, 0, "0001F3A2",
         false},
        {"a sample that did not come", Kind::Received, "0001F3A2\r", Kind::Received, "", Action::NoReply, 0, "", true},
        {"a failure", Kind::Text, "", Kind::Text, "Error in ReadFile. Error = 5", Action::None, 0, "", true},
        {"an unknown type", Kind::Text, "", Kind::Text, "SSY Type: Unknown", Action::None, 0, "", true},
        {"the type recognised", Kind::Text, "", Kind::Text, "SSI Type: 2", Action::None, 0, "", false},
    };
    for (const Case& c : cases) {
        LogLines lines;
        if (c.previousKind != Kind::Text) add(lines, c.previousKind, c.previous);
        add(lines, Kind::Text, "Error in PurgeComm. Error = 5");  // a line between them does not count
        add(lines, c.kind, c.bytes);
        FrameMeaning meaning = FrameMeaning::at(lines, lines.size() - 1);
        EXPECT_EQ(meaning.action, c.action) << c.what;
        EXPECT_EQ(meaning.field, c.field) << c.what;
        EXPECT_EQ(meaning.data, c.data) << c.what;
        // The fault is judged from the line and its meaning together, since a text line has no
        // action and can still report a failure.
        EXPECT_EQ(FrameMeaning::isFault(lines.at(lines.size() - 1), meaning), c.fault) << c.what;
    }
    // A letter is its own name; a control character is shown as a dollar sign and its hexadecimal
    // code.
    EXPECT_EQ(FrameMeaning::fieldName('D'), "D");
    EXPECT_EQ(FrameMeaning::fieldName(0x1B), "$1B");
}

TEST(LogFilter, ShowsOneFieldOneDirectionOrTheFaults) {
    LogLines lines;
    add(lines, Kind::Sent, "VA\r");          // 0
    add(lines, Kind::Received, "0A1819\r");  // 1
    add(lines, Kind::Sent, "DA\r");          // 2
    add(lines, Kind::Text, "Error in ReadFile. Error = 5");  // 3
    add(lines, Kind::Received, "");          // 4: D did not reply
    add(lines, Kind::Sent, "DN040819\r");    // 5
    add(lines, Kind::Sent, "AA\r");          // 6
    add(lines, Kind::Received, "00000002\r");  // 7
    add(lines, Kind::Received, "0001F3A2\r");  // 8: a sample
    using Direction = LogFilter::Direction;
    struct Case {
        const char* what;
        LogFilter filter;
        std::vector<uint32_t> shown;
    };
    const Case cases[] = {
        {"everything", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"field D", {'D', Direction::Both, false}, {2, 4, 5}},
        {"field V", {'V', Direction::Both, false}, {0, 1}},
        {"sent", {0, Direction::Sent, false}, {0, 2, 5, 6}},
        {"received", {0, Direction::Received, false}, {1, 4, 7, 8}},
        {"faults", {0, Direction::Both, true}, {3, 4}},
        {"D received", {'D', Direction::Received, false}, {4}},
        {"A faults", {'A', Direction::Both, true}, {}},
        {"a field no line has", {'Q', Direction::Both, false}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.filter.apply(lines), c.shown) << c.what;
}

}  // namespace veltrano
