#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "CliCompletionWaiter.h"
#include "CliHost.h"
#include "CliOptions.h"
#include "core/comm/SensorComm.h"
#include "core/files/TransferSequence.h"
#include "core/serial/SystemPortOpener.h"

namespace veltrano::cli {

// One run of the command-line program: opens the port, connects, runs the steps in order.
class CliSession {
public:
    // Set by Ctrl-C: the monitor ends and puts the sensor back.
    static void requestStop();
    CliSession(CliOptions options, std::ostream& out, std::ostream& err);
    ~CliSession();
    int run();

private:
    bool resolvePort(int* portNumber);
    int openAndConnect(int portNumber);
    int runStep(const CliStep& step);
    int listPorts();
    int readFields(const std::vector<std::string>& fields);
    int writeField(const std::string& field, const std::string& data);
    int store();
    int rawExchange(const std::string& bytes);
    int info();
    int backup(const std::string& path);
    int restore(const std::string& path);
    int runTransfer(TransferSequence& sequence, const char* what);
    static std::string englishText(int id);
    std::string catalogue(int id, const std::vector<FormatArg>& args = {}) const;
    int monitor(const std::vector<std::string>& arguments);
    int startStream(int* configWord, bool* wordChanged);
    int restoreSetUpMode(int configWord);
    bool writeAndWait(char field, const std::string& data);
    std::optional<int> awaitCompletion();
    int saveLog();
    int fail(int code, const std::string& message);
    std::string settingsHint() const;

    CliOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    CliHost host_;
    CliCompletionWaiter waiter_;
    std::unique_ptr<SystemPortOpener> opener_;
    std::unique_ptr<SensorComm> comm_;
};

}  // namespace veltrano::cli
