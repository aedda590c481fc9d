/*
 * Packs log lines into chunks of 1024 records and unpacks them on demand. `append` writes kind,
 * clock ticks, length and payload to the last chunk and notes where the record starts; `at` reads
 * them back in the same order, so the two must change together. Places are counted from the start
 * of the first chunk, with `first_` covering the lines already dropped there. Copies share full
 * chunks, which relies on `append` never touching a chunk once it is full.
 */
#include "LogLines.h"

#include <cstring>
#include <utility>

#include "FrameText.h"

namespace veltrano {

namespace {

using Rep = LogLines::Clock::duration::rep;

// Seven bits go into each byte, lowest first, with the top bit set while more follow: 300 becomes
// AC 02, and a length below 128 takes one byte.
void putVarint(std::vector<uint8_t>& out, size_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

size_t getVarint(const uint8_t*& in) {
    size_t value = 0;
    for (int shift = 0;; shift += 7) {
        uint8_t byte = *in++;
        value |= static_cast<size_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return value;
    }
}

}  // namespace

LogLines::LogLines(const LogLines& other) { *this = other; }

LogLines::LogLines(LogLines&& other) noexcept { *this = std::move(other); }

LogLines& LogLines::operator=(LogLines&& other) noexcept {
    if (this == &other) return *this;
    chunks_ = std::move(other.chunks_);
    // The counters are reset along with the chunks, so the log moved from is empty and can be
    // appended to again.
    first_ = std::exchange(other.first_, 0);
    size_ = std::exchange(other.size_, 0);
    other.chunks_.clear();
    return *this;
}

// The chunk still being filled is the one part that changes: a copy takes its own.
LogLines& LogLines::operator=(const LogLines& other) {
    if (this == &other) return *this;
    chunks_ = other.chunks_;
    if (!chunks_.empty() && chunks_.back()->starts.size() < kChunkLines)
        chunks_.back() = std::make_shared<Chunk>(*chunks_.back());
    first_ = other.first_;
    size_ = other.size_;
    return *this;
}

void LogLines::appendText(Clock::time_point time, std::string_view text) {
    append(time, Kind::Text, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void LogLines::appendFrame(Clock::time_point time, Kind direction, const uint8_t* bytes, size_t length) {
    append(time, direction, bytes, length);
}

void LogLines::append(Clock::time_point time, Kind kind, const uint8_t* bytes, size_t length) {
    if (chunks_.empty() || chunks_.back()->starts.size() == kChunkLines) {
        auto chunk = std::make_shared<Chunk>();
        chunk->starts.reserve(kChunkLines);
        chunks_.push_back(std::move(chunk));
    }
    Chunk& chunk = *chunks_.back();
    chunk.starts.push_back(static_cast<uint32_t>(chunk.bytes.size()));
    chunk.bytes.push_back(static_cast<uint8_t>(kind));
    Rep ticks = time.time_since_epoch().count();
    const auto* tickBytes = reinterpret_cast<const uint8_t*>(&ticks);
    chunk.bytes.insert(chunk.bytes.end(), tickBytes, tickBytes + sizeof ticks);
    putVarint(chunk.bytes, length);
    chunk.bytes.insert(chunk.bytes.end(), bytes, bytes + length);
    if (chunk.starts.size() == kChunkLines) chunk.bytes.shrink_to_fit();  // full: copies may share it from now on
    ++size_;
}

LogLines::Line LogLines::at(size_t index) const {
    size_t place = first_ + index;
    const Chunk& chunk = *chunks_[place / kChunkLines];
    const uint8_t* at = chunk.bytes.data() + chunk.starts[place % kChunkLines];
    Line line;
    line.kind = static_cast<Kind>(*at++);
    Rep ticks;
    // The ticks follow a single kind byte and may be unaligned, so they are copied out instead of
    // read in place.
    std::memcpy(&ticks, at, sizeof ticks);
    at += sizeof ticks;
    line.time = Clock::time_point(Clock::duration(ticks));
    size_t length = getVarint(at);
    line.bytes = std::string_view(reinterpret_cast<const char*>(at), length);
    return line;
}

std::string LogLines::text(size_t index) const {
    Line line = at(index);
    if (!line.isFrame()) return std::string(line.bytes);
    return FrameText::line(line.kind == Kind::Sent, line.bytes);
}

void LogLines::dropFront(size_t count) {
    if (count >= size_) {
        clear();
        return;
    }
    size_ -= count;
    first_ += count;
    // Only whole chunks are released; other dropped lines are just skipped. Dropping 100 lines
    // with `first_` at 1000 gives 1100, so one chunk goes and `first_` becomes 76.
    size_t whole = first_ / kChunkLines;
    chunks_.erase(chunks_.begin(), chunks_.begin() + static_cast<long>(whole));
    first_ -= whole * kChunkLines;
}

void LogLines::clear() {
    chunks_.clear();
    first_ = 0;
    size_ = 0;
}

size_t LogLines::memoryBytes() const {
    size_t bytes = 0;
    for (const auto& chunk : chunks_)
        bytes += sizeof(Chunk) + chunk->bytes.capacity() + chunk->starts.capacity() * sizeof(uint32_t);
    return bytes;
}

}  // namespace veltrano
