#pragma once

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

namespace veltrano::cli {

// Standard error as the run writes to it, passed on at once, with the last message that said
// why something failed ("veltrano-cli: ...") kept: --json puts it into its document as the
// error, whichever part of the program said it. The link's thread writes here too.
class CliMessageStream : public std::ostream {
public:
    explicit CliMessageStream(std::ostream& target);
    // The last line that began with "veltrano-cli: ", without that beginning; "" when none.
    std::string lastMessage() const;

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(std::ostream& target) : target_(target) {}
        std::string lastMessage() const;

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

    private:
        void take(char c);
        std::ostream& target_;
        mutable std::mutex lock_;
        std::string line_, lastMessage_;
    };
    Buffer buffer_;
};

}  // namespace veltrano::cli
