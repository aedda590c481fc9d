/*
 * Each byte is passed to the target and also gathered into a line, so that the last message can be
 * picked out. One lock covers both steps, which keeps the noted text in the order of the written
 * one.
 */
#include "CliMessageStream.h"

namespace veltrano::cli {

namespace {
const std::string kPrefix = "veltrano-cli: ";
}

// The base class is built before buffer_, so it starts without a buffer; rdbuf() then attaches it
// and clears the error state a null buffer sets.
CliMessageStream::CliMessageStream(std::ostream& target) : std::ostream(nullptr), buffer_(target) { rdbuf(&buffer_); }

std::string CliMessageStream::lastMessage() const { return buffer_.lastMessage(); }

std::string CliMessageStream::Buffer::lastMessage() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lastMessage_;
}

void CliMessageStream::Buffer::take(char c) {
    if (c != '\n') {
        line_ += c;
        return;
    }
    // Judged at the line's end, so an unfinished message does not count yet.
    if (line_.compare(0, kPrefix.size(), kPrefix) == 0) lastMessage_ = line_.substr(kPrefix.size());
    line_.clear();
}

CliMessageStream::Buffer::int_type CliMessageStream::Buffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize CliMessageStream::Buffer::xsputn(const char* text, std::streamsize count) {
    std::lock_guard<std::mutex> guard(lock_);
    for (std::streamsize i = 0; i < count; ++i) take(text[i]);
    target_.write(text, count);
    return target_ ? count : 0;
}

int CliMessageStream::Buffer::sync() {
    std::lock_guard<std::mutex> guard(lock_);
    target_.flush();
    return target_ ? 0 : -1;
}

}  // namespace veltrano::cli
