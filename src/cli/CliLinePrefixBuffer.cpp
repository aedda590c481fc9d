/*
 * Bytes are gathered in a pending string and leave it line by line, each line with the prefix in
 * front and flushed at once. Both stream entry points end in take(), which holds the buffer's own
 * lock while it appends and cuts. writeLine() expects that lock to be held and takes the shared
 * target lock inside it; the order must stay the same on every path.
 */
#include "CliLinePrefixBuffer.h"

namespace veltrano::cli {

CliLinePrefixBuffer::CliLinePrefixBuffer(std::ostream& target, std::mutex& targetLock, std::string prefix)
    : target_(target), targetLock_(targetLock), prefix_(std::move(prefix)) {}

CliLinePrefixBuffer::~CliLinePrefixBuffer() { finish(); }

void CliLinePrefixBuffer::finish() {
    std::lock_guard<std::mutex> guard(pendingLock_);
    if (pending_.empty()) return;
    pending_ += '\n';
    writeLine(pending_.size());
}

CliLinePrefixBuffer::int_type CliLinePrefixBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char byte = traits_type::to_char_type(c);
    take(&byte, 1);
    return c;
}

std::streamsize CliLinePrefixBuffer::xsputn(const char* text, std::streamsize count) {
    take(text, static_cast<size_t>(count));
    return count;
}

void CliLinePrefixBuffer::take(const char* text, size_t count) {
    std::lock_guard<std::mutex> guard(pendingLock_);
    pending_.append(text, count);
    // "ab\ncd" writes "ab" as a line and leaves "cd" pending.
    for (size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) writeLine(end + 1);
}

// The first `end` characters of what is pending, as one write of a whole line.
void CliLinePrefixBuffer::writeLine(size_t end) {
    std::string line = prefix_ + pending_.substr(0, end);
    pending_.erase(0, end);
    std::lock_guard<std::mutex> guard(targetLock_);
    target_ << line << std::flush;
}

}  // namespace veltrano::cli
