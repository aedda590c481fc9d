#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "CliCompletionWaiter.h"
#include "CliFileNames.h"
#include "CliHost.h"
#include "CliMessageStream.h"
#include "CliOptions.h"
#include "CliRequests.h"
#include "core/comm/SensorComm.h"
#include "core/sequences/TransferSequence.h"
#include "core/ports/SystemPortOpener.h"

namespace veltrano::cli {

// One run of the command-line program: opens the port, connects, runs the steps in order.
class CliSession {
public:
    CliSession(CliOptions options, std::ostream& out, std::ostream& err);
    ~CliSession();
    // The exit status; with --json the document is written to `out` before it returns.
    int run();
    // With several ports at once: the --json document is kept for the run's own, not written.
    void keepDocument() { printsDocument_ = false; }
    const JsonValue& document() const { return document_; }
    // With several ports at once: the file names every port's session fills in and keeps apart.
    void shareFileNames(std::shared_ptr<CliFileNames> files) { files_ = std::move(files); }
    // A signal ends the run: the command under way stops (monitor puts the sensor back first)
    // and no later command runs. Callable from any thread.
    void stop(int signal) { waiter_.stop(signal); }
    // The simulated sensor the run talked to (nullptr for a device); it outlives the run, so
    // what it stored can be looked at afterwards.
    SimulatedSensor* simulatedSensor() const { return portResolved_ ? opener_->simulatedSensor(portNumber_) : nullptr; }
    // The device the run's port leads to (a COM number and a path may name the same one); empty
    // for a simulated sensor or a port that names nothing.
    std::string device() const;
    // What to say when a second signal ends the run at once: what that leaves undone.
    std::string endingAtOnce(int signal) const;

private:
    int runCommands();
    int runStepRecorded(const CliStep& step, const std::function<int()>& run);
    static bool goesOn(int statusSoFar, const CliStep& next);
    int runStepWithoutSensor(const CliStep& step);
    void makeDocument(int status);
    // Where a command's text goes: nowhere with --json, whose document carries the results.
    std::ostream& text() { return options_.json ? discarded_ : out_; }
    bool resolvePort(int* portNumber);
    int openAndConnect(int portNumber);
    int setSimulatedFault(int portNumber);
    int learnTypeWithoutWakeUp();
    int requireKnownType(const std::string& command);
    int runStep(const CliStep& step);
    int stepFiles(const CliStep& step, std::vector<std::string>* files);
    int runWithoutSensor();
    int listPorts();
    int readFields(const std::vector<std::string>& fields);
    int writeField(const std::string& field, const std::string& data);
    int store();
    int rawExchange(const std::string& bytes);
    int info();
    int backup(const std::string& path);
    int restore(const std::string& path);
    int runTransfer(TransferSequence& sequence, const char* what);
    int transferFailed(const TransferSequence& sequence, char field);
    static std::string englishText(int id);
    std::string catalogue(int id, const std::vector<FormatArg>& args = {}) const;
    int monitor(const std::vector<std::string>& arguments);
    int saveLog();
    int fileName(const std::string& pattern, bool written, std::string* name);
    int fail(int code, const std::string& message) { return requests_->fail(code, message); }
    std::string settingsHint() const;

    CliOptions options_;
    std::ostream& out_;
    CliMessageStream err_;
    std::ostream discarded_{nullptr};
    CliHost host_;
    CliCompletionWaiter waiter_;
    std::unique_ptr<SystemPortOpener> opener_;
    std::unique_ptr<SensorComm> comm_;
    std::unique_ptr<CliRequests> requests_;
    bool typeUnknownWithoutWakeUp_ = false;
    bool portResolved_ = false;
    int portNumber_ = 0;
    bool connected_ = false;  // the sensor's version and type are known
    JsonValue commands_ = JsonValue::array();
    JsonValue document_;
    bool printsDocument_ = true;
    std::string portName_;  // as messages and file names call it
    std::shared_ptr<CliFileNames> files_;
    std::optional<std::string> factoryText_;  // read when a file name first needs it
    std::string logFile_;
};

}  // namespace veltrano::cli
