#pragma once

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

namespace veltrano::cli {

// The output of one port of a run over many: each finished line goes to `target` with the port's
// name in front, whole, under a lock every port's buffers share, so that lines of ports running
// at once never mix inside a line, on standard output and error alike. Unbuffered towards the
// stream that writes into it, so the link's thread and the run's may both write.
class CliLinePrefixBuffer : public std::streambuf {
public:
    CliLinePrefixBuffer(std::ostream& target, std::mutex& targetLock, std::string prefix);
    ~CliLinePrefixBuffer() override;
    // Writes a line left unfinished, ended, so that nothing said is lost.
    void finish();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

private:
    void take(const char* text, size_t count);
    void writeLine(size_t end);

    std::ostream& target_;
    std::mutex& targetLock_;
    std::string prefix_;
    std::mutex pendingLock_;
    std::string pending_;
};

}  // namespace veltrano::cli
