#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano {

// The lines of the communication log, kept compactly for logs of a million lines: a frame as
// its direction and its bytes, any other line as its text, each with its time, packed into
// chunks of a fixed number of lines. A line becomes text only when someone asks for it.
//
// A copy shares the chunks that are full (they never change again), so a copy of a million
// lines costs a few thousand pointers; the chunk still being filled is copied before the next
// append changes it. Not thread-safe by itself: the log guards it with its lock, and a copy
// may be read on another thread without one.
class LogLines {
public:
    using Clock = std::chrono::system_clock;
    enum class Kind : uint8_t { Text = 0, Sent = 1, Received = 2 };

    // One line as stored: a view into its chunk, valid while the lines it came from live.
    struct Line {
        Kind kind = Kind::Text;
        Clock::time_point time;
        std::string_view bytes;  // the frame's bytes, or the text
        bool isFrame() const { return kind != Kind::Text; }
    };

    static constexpr size_t kChunkLines = 1024;

    LogLines() = default;
    LogLines(const LogLines& other);
    LogLines& operator=(const LogLines& other);
    LogLines(LogLines&& other) noexcept;
    LogLines& operator=(LogLines&& other) noexcept;

    void appendText(Clock::time_point time, std::string_view text);
    void appendFrame(Clock::time_point time, Kind direction, const uint8_t* bytes, size_t length);
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // `index` counts from the oldest line kept.
    Line at(size_t index) const;
    // The line as the log shows and saves it: "TX: [44][Get][TERM]", or the text.
    std::string text(size_t index) const;
    // Forgets the oldest `count` lines (all of them when there are fewer).
    void dropFront(size_t count);
    void clear();
    // The bytes the lines take in memory, chunks and index together.
    size_t memoryBytes() const;

private:
    struct Chunk {
        std::vector<uint8_t> bytes;    // per line: kind, time, length (varint), then its bytes
        std::vector<uint32_t> starts;  // where each line begins in `bytes`
    };
    void append(Clock::time_point time, Kind kind, const uint8_t* bytes, size_t length);
    Chunk& writableLast();

    std::deque<std::shared_ptr<Chunk>> chunks_;
    size_t first_ = 0;  // the lines of the first chunk already dropped
    size_t size_ = 0;
};

}  // namespace veltrano
