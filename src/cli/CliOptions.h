#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrano::cli {

// One step of a run: the steps run in order on one connection, so that writes and the
// store command that keeps them share the sensor's power-up.
struct CliStep {
    enum class Kind { Ports, Connect, Read, Write, Store, Raw, Info, Monitor, Backup, Restore, Get, Set, Compare, Apply, Report };
    Kind kind;
    std::vector<std::string> arguments;
};

struct CliOptions {
    std::string port = "1";         // the port this run talks to
    std::vector<std::string> ports;  // every --port and --ports in order: more than one runs them all at once
    std::map<std::string, std::string> portFaults;  // --sim-fault PORT=FAULT, by port name
    std::string settingsFile;
    std::string logFile;
    std::string simFault;
    bool connect = true;
    int sensorType = -1;  // --type: the type to assume without the wake-up; -1 when not given
    bool help = false;
    bool version = false;
    bool logTimes = false;  // each log line with its date and time in front
    std::string monitorCsv;       // monitor: each sample also into this CSV file
    double monitorDuration = 0;   // monitor: seconds to sample; 0 until the count or a signal
    bool json = false;      // stdout gets one JSON document (monitor: a line a sample first)
    bool verify = true;     // a restore or set is proven: power cycle, wake-up, every field read back
    bool simulatedWireTime = false;  // simulated sensors take each byte's time on the wire (benchmarks)
    std::vector<CliStep> steps;
};

class CliOptionParser {
public:
    // nullopt with a message in `error` for arguments that make no sense.
    static std::optional<CliOptions> parse(const std::vector<std::string>& arguments, std::string* error);
    static std::string usage();
    static bool isFieldId(const std::string& text);
    static std::string commandName(CliStep::Kind kind);
    static bool isWriteData(const std::string& text);
    // The name a port goes by in messages and file names: "COM33" for 33 or com33, else as given.
    static std::string portName(const std::string& port);
    // The options of one port of a run over many: its port, and its own simulated fault.
    static CliOptions forPort(const CliOptions& options, const std::string& port);

private:
    static bool takeOption(const std::vector<std::string>& args, size_t& i, CliOptions& options, std::string* error);
    static bool takeDuration(const std::vector<std::string>& args, size_t& i, CliOptions& options, std::string* error);
    static bool takePorts(const std::vector<std::string>& args, size_t& i, CliOptions& options, std::string* error);
    static bool takeSimFault(const std::vector<std::string>& args, size_t& i, CliOptions& options, std::string* error);
    static bool checkPorts(CliOptions& options, std::string* error);
    static bool checkFileNames(const CliOptions& options, std::string* error);
    static bool takeType(const std::vector<std::string>& args, size_t& i, CliOptions& options, std::string* error);
    static bool checkStep(const CliStep& step, const std::string& command, std::string* error);
};

}  // namespace veltrano::cli
