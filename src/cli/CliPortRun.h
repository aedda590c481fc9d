#pragma once

#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CliFileNames.h"
#include "CliLinePrefixBuffer.h"
#include "CliOptions.h"
#include "CliSession.h"

namespace veltrano::cli {

// The same commands on several ports at once, as at the stations of a production line: a link
// (a session with its own worker) and a thread for each port, so that a port that fails or
// waits neither stops nor slows the others. Each line a port prints starts with its name; at the
// end a summary gives each port's status. The run's status is the highest of the ports' (a
// signal's 128 + N above every failure, a failure above 0).
class CliPortRun {
public:
    // What one port's run came to: the data of the summary, and of any other report of the run.
    struct Result {
        std::string port;
        int status = 0;
    };

    CliPortRun(const CliOptions& options, std::ostream& out, std::ostream& err);
    ~CliPortRun();
    int run();
    // Stops every port's run: each puts its sensor back as a single run does. Callable from any thread.
    void stop(int signal);
    // What a second signal leaves undone, port by port.
    std::string endingAtOnce(int signal) const;

    const std::vector<Result>& results() const { return results_; }
    size_t portCount() const { return ports_.size(); }
    CliSession& session(size_t port) { return *ports_[port]->session; }
    // A status's meaning, as the summary gives it.
    static std::string meaning(int status);
    static int worst(const std::vector<Result>& results);

private:
    struct Port {
        std::string name;
        std::unique_ptr<CliLinePrefixBuffer> outBuffer, errBuffer;
        std::unique_ptr<std::ostream> out, err;
        std::unique_ptr<CliSession> session;
    };

    std::optional<std::string> sharedDeviceProblem() const;
    std::optional<std::string> sharedFileProblem() const;
    void printSummary() const;
    void printDocument() const;
    int refuse(const std::string& problem);

    CliOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    std::mutex outputLock_;
    std::shared_ptr<CliFileNames> files_;
    std::vector<std::unique_ptr<Port>> ports_;
    std::vector<Result> results_;
};

}  // namespace veltrano::cli
