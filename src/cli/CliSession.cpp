/*
 * Runs a list of commands against one sensor and turns each outcome into an exit status, text and
 * an optional JSON document. The constructor prepares settings, port map, link and request helper;
 * run() then opens and connects the port, executes the steps, closes the port and saves the log.
 * Steps send their requests through requests_, whose await leaves the last reply and the signs of
 * a stop or a lost link for the step to judge. Runs made only of port lists and two-file compares
 * take a separate path that opens nothing. Results build up in requests_ and are moved into
 * commands_ after each step.
 */
#include "CliSession.h"

#include "CliCompare.h"
#include "CliDocument.h"
#include "CliFieldSteps.h"
#include "CliReport.h"
#include "CliMonitor.h"
#include "CliOutputSettings.h"
#include "CliProof.h"
#include "ExitCode.h"

#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>

#include "core/config/RegistryConfig.h"
#include "core/config/IniFile.h"
#include "core/files/AtomicFileWriter.h"
#include "core/files/BackupFile.h"
#include "core/files/FileMessage.h"
#include "core/sequences/TransferSequence.h"
#include "core/sequences/InfoReadSequence.h"
#include "core/fields/FieldCatalogue.h"
#include "core/fields/SensorInfoTable.h"
#include "core/text/ByteText.h"
#include "core/files/StringCatalogue.h"
#include "core/serial/SerialPortLister.h"
#include "core/text/TextFormat.h"

namespace veltrano::cli {

namespace {
// The link and the simulated sensors are addressed by port number, so a target the map has no
// number for is entered under this one.
constexpr int kAdHocPortNumber = PortMap::kHighestNumber;
// Without --log nothing reads the communication log: only its tail is kept.
constexpr size_t kUnsavedLogLines = 1000;

// Two files compared with each other, and the port list, need no sensor.
bool needsNoSensor(const CliOptions& options) {
    // A compare with one file needs the sensor as its other side. A single step of that sort sends
    // the whole run, port lists included, down the route that opens the port. An empty list of
    // steps counts as needing no sensor.
    for (const auto& step : options.steps)
        if (step.kind != CliStep::Kind::Ports && !(step.kind == CliStep::Kind::Compare && step.arguments.size() == 2)) return false;
    return true;
}
}  // namespace

// host_ is built on err_, which works because the class declares err_ before it. fail() goes
// through requests_, which is made last, so problems met in here are written to err_ directly or
// kept in portResolved_ until runCommands can report them.
CliSession::CliSession(CliOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err), host_(err_), portName_(CliOptionParser::portName(options_.port)),
      files_(std::make_shared<CliFileNames>()) {
    // This has to come before the map loads, or the ports would be read from the usual settings
    // place and not from the file the user named.
    if (!options_.settingsFile.empty()) RegistryConfig::setSettingsPathOverride(options_.settingsFile);
    PortMap map;
    // Entries that were rejected are only reported; the run goes on with the rest of the map.
    std::string rejected = map.loadFromSettings();
    if (!rejected.empty()) err_ << "veltrano-cli: ignored port map entries in the settings: " << rejected << "\n";
    opener_ = std::make_unique<SystemPortOpener>(std::move(map), options_.simulatedWireTime);
    // Resolved (and a simulated sensor made) before the run, so that what the run talks to can be
    // looked at from another thread while it runs.
    portResolved_ = resolvePort(&portNumber_);
    if (portResolved_) opener_->simulatedSensor(portNumber_);
    comm_ = std::make_unique<SensorComm>(*opener_, host_);
    // Completions reach the waiter only once it is the target, so this comes before the first
    // request: await has nothing else to wait on.
    comm_->setCompletionTarget(&waiter_, WM_COMM_COMPLETE);
    if (options_.logFile.empty()) comm_->getLog()->setLineLimit(kUnsavedLogLines);
    requests_ = std::make_unique<CliRequests>(*comm_, waiter_, host_, err_);
}

// The link goes first, while the opener, host and waiter it was given still exist and the settings
// path it was set up under is still in force. The path override is static and would otherwise
// outlive the session.
CliSession::~CliSession() {
    comm_.reset();
    if (!options_.settingsFile.empty()) RegistryConfig::setSettingsPathOverride(std::string());
}

std::string CliSession::settingsHint() const {
    std::string path = RegistryConfig::settingsPath();
    if (path.empty())
        return "the firmware revision bounds are read from the registry key " + RegistryConfig::settingsLocation() +
               "\\Firmware Rev Bounds";
    // The error code keeps exists() from throwing; a path that cannot be examined is then
    // described as not found.
    std::error_code error;
    bool present = std::filesystem::exists(path, error);
    return "the firmware revision bounds are read from " + path + (present ? "" : " (not found)");
}

// Turns the --port text into the number the link is opened by. "COM7" and "7" both give 7, while a
// device path or a simulated target gets a number through the map. On false the number may still
// have been set, as with "300", so callers go by portResolved_ and not by the number.
bool CliSession::resolvePort(int* portNumber) {
    std::string port = options_.port;
    if (port.size() > 3 && (port.compare(0, 3, "COM") == 0 || port.compare(0, 3, "com") == 0)) port = port.substr(3);
    // At most three digits keeps std::stoi far from overflow. "0" and "300" get in here and fail
    // the range below, whereas "1000" is handed to parseTarget.
    if (!port.empty() && port.find_first_not_of("0123456789") == std::string::npos && port.size() <= 3) {
        *portNumber = std::stoi(port);
        return *portNumber >= 1 && *portNumber <= PortMap::kHighestNumber;
    }
    auto target = PortMap::parseTarget(port);
    if (!target) return false;
    // A device path the map already lists keeps its number there, so path and COM number lead to
    // one entry. Simulated targets are not looked up and take the ad hoc number.
    auto known = target->kind == PortTarget::Kind::Device ? opener_->map().numberOf(target->path) : std::nullopt;
    *portNumber = known.value_or(kAdHocPortNumber);
    // Only a target without a number is entered; an entry found in the map stays untouched.
    if (!known) opener_->map().assign(*portNumber, *target);
    return true;
}

std::string CliSession::device() const {
    if (!portResolved_) return std::string();
    PortTarget target = opener_->map().resolve(portNumber_);
    return target.kind == PortTarget::Kind::Device ? target.path : std::string();
}

// The document is made after runCommands has returned, so its status also covers a log that could
// not be saved. With keepDocument it is still built, for document() to hand out, but not printed.
int CliSession::run() {
    int status = runCommands();
    if (!options_.json) return status;
    makeDocument(status);
    if (printsDocument_) out_ << document_.dump() << "\n" << std::flush;
    return status;
}

void CliSession::makeDocument(int status) {
    document_ = CliDocument::begin();
    if (!needsNoSensor(options_)) document_["port"] = portName_;
    // The sensor part is left out when the run ended before a version or type was settled, for
    // example when the port did not open.
    if (connected_) {
        document_["sensor"]["version"] = comm_->getVersion();
        document_["sensor"]["type"] = typeUnknownWithoutWakeUp_ ? JsonValue() : JsonValue(comm_->getSensorType());
    }
    document_["commands"] = commands_;
    CliDocument::end(document_, status, err_.lastMessage());
}

// Each command's results are kept for the JSON document, also those of one that failed midway.
int CliSession::runStepRecorded(const CliStep& step, const std::function<int()>& run) {
    // The name goes in before the command runs, so a command that returns early on a failure is
    // still labelled in the document.
    requests_->result()["command"] = CliOptionParser::commandName(step.kind);
    int status = run();
    // Taking the result also leaves a fresh object behind; without that the next command would
    // inherit this one's entries.
    JsonValue result = requests_->takeResult();
    result["status"] = status;
    commands_.append(std::move(result));
    return status;
}

// Checks that need no sensor come first, so a wrong option ends the run before the port is opened.
// Once openAndConnect has been called, the code falls through to closePort and saveLog whatever
// happened, because the log is most useful after a failure.
int CliSession::runCommands() {
    int result = kExitOk;
    // Such a run returns before the checks of settings, log and port below, and saves no log.
    if (needsNoSensor(options_)) return runWithoutSensor();
    if (!options_.settingsFile.empty()) {
        // Loaded just to learn whether the file can be read, and then dropped. The constructor has
        // already taken the port map from the settings.
        IniFile settings;
        int error = 0;
        if (!settings.load(options_.settingsFile, &error))
            return fail(kExitFile, FileMessage::of(192, options_.settingsFile, error).format(englishText));
    }
    // The log is saved at the end; a file it cannot go to is better known before the sensor is touched.
    if (!options_.logFile.empty()) {
        if (int status = fileName(options_.logFile, true, &logFile_)) return status;
        if (int error = AtomicFileWriter::checkWritable(logFile_))
            return fail(kExitFile, FileMessage::of(192, logFile_, error).format(englishText));
    }
    if (!portResolved_)
        return fail(kExitUsage, "--port takes a COM number (1-255, or COM1-COM255), a device path or sim[:0|1|2], not \"" + options_.port + "\"");
    // Set before the port is opened, so that the wake-up exchange already meets the fault.
    if (int status = setSimulatedFault(portNumber_)) return status;
    result = openAndConnect(portNumber_);
    size_t run = 0;
    // When openAndConnect fails, goesOn refuses the first step and the loop does nothing. A stop
    // is looked at before each step, so one that arrives during a command keeps the next from
    // starting.
    for (; run < options_.steps.size() && !requests_->stopped() && goesOn(result, options_.steps[run]); ++run) {
        int status = runStepRecorded(options_.steps[run], [&] { return runStep(options_.steps[run]); });
        // With a compare that ends in kExitDiffers followed by a report that ends in 0, the run
        // still ends with kExitDiffers.
        if (result == kExitOk) result = status;  // the first that did not end with 0 is the run's
    }
    // A signal that ended monitor ends the run there: later commands do not run.
    if (result == kExitOk && requests_->stopped() && run < options_.steps.size())
        result = requests_->interrupted("before the remaining commands");
    comm_->closePort();
    int logResult = saveLog();
    // A log that could not be saved decides the status only when the commands themselves went
    // well; otherwise the earlier failure is the one returned.
    return result != kExitOk ? result : logResult;
}

// The first command that does not end with 0 ends the run, except that a report still follows a
// compare that found a field differing, or a proof that found one not held: the report is
// written to record that finding.
bool CliSession::goesOn(int statusSoFar, const CliStep& next) {
    // After a compare that ended with kExitDiffers, "report, backup" runs the report and stops at
    // the backup, because the status so far is still the finding. Other failures, such as a lost
    // link, let no report through.
    if (statusSoFar == kExitOk) return true;
    bool finding = statusSoFar == kExitDiffers || statusSoFar == kExitNotHeld;
    return finding && next.kind == CliStep::Kind::Report;
}

// FAULT or FAULT:N, N counting the answers (or frames) the fault lasts for.
int CliSession::setSimulatedFault(int portNumber) {
    if (options_.simFault.empty()) return kExitOk;
    std::string name = options_.simFault;
    // -1 stands for no count given. The test further down relies on it to insist on a count for
    // the one fault that cannot do without.
    int count = -1;
    if (size_t colon = name.find(':'); colon != std::string::npos) {
        std::string digits = name.substr(colon + 1);
        // The order matters: std::stoi throws on empty or non-numeric text, so it is reached only
        // after those tests, and four digits cannot overflow it. "0" and "0000" are refused by the
        // last test. "unplug-after-frames:3" ends up as that name with count 3.
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos || std::stoi(digits) == 0)
            return fail(kExitUsage, "--sim-fault " + name + ": the count after the colon must be a number from 1 to 9999");
        count = std::stoi(digits);
        name.resize(colon);
    }
    auto fault = simFaultByName(name);
    SimulatedSensor* sensor = opener_->simulatedSensor(portNumber);
    if (!fault) return fail(kExitUsage, "unknown simulated fault: " + name);
    if (!sensor) return fail(kExitUsage, "--sim-fault needs a simulated sensor (--port sim)");
    if (*fault == SimFault::UnplugAfterFrames && count < 0)
        return fail(kExitUsage, "--sim-fault unplug-after-frames needs the number of frames, for example unplug-after-frames:3");
    sensor->setFault(*fault, count);
    return kExitOk;
}

int CliSession::openAndConnect(int portNumber) {
    if (comm_->openPort(portNumber, 1) != 1) return kExitPort;  // the message is already shown
    if (!options_.connect) return learnTypeWithoutWakeUp();
    // An empty result means either a stop or no completion in time, so the stop is asked about
    // first; otherwise an interrupted run would be reported as a silent link.
    auto result = requests_->await(comm_->requestConnect());
    if (requests_->stopped()) return requests_->interrupted("while waking the sensor");
    if (!result) return fail(kExitSilent, "no answer from the link");
    if (*result == 1) {
        connected_ = true;
        return kExitOk;
    }
    // From here the wake-up completed without success, and the cause is narrowed down in order: a
    // lost port, then a sensor that gave no valid version, then a version that was read but
    // matches no known type.
    if (host_.linkLost()) return fail(kExitLinkFailed, "the port failed while waking the sensor; is it still connected?");
    if (comm_->getVersion().empty())
        return fail(kExitSilent, "the sensor did not answer the wake-up with a valid version (is it connected and powered "
                                 "through the cable? --log FILE shows what came back)");
    return fail(kExitUnknownType, "sensor version " + comm_->getVersion() + " is of no known type; " + settingsHint());
}

// Without the wake-up the sensor may still answer (it is awake already): its version tells its
// type. A type assumed instead would have a restore skip fields and store with the wrong command.
int CliSession::learnTypeWithoutWakeUp() {
    // A type given with --type is taken as it is, with no exchange to check it against the sensor.
    if (options_.sensorType >= 0) {
        comm_->setSensorType(options_.sensorType);
        connected_ = true;
        return kExitOk;
    }
    // A provisional type outside the 0, 1 and 2 that --type takes. detectSensorType replaces it
    // once the version has been read; otherwise it stays for the run, and requireKnownType keeps
    // commands from building on it.
    comm_->setSensorType(3);
    auto result = requests_->await(comm_->requestRead('V'));
    if (requests_->stopped()) return requests_->interrupted("while reading the sensor's version");
    if (host_.linkLost()) return fail(kExitLinkFailed, "the port failed while reading the sensor's version");
    // An empty optional does not equal 1, so a timeout takes the same way as a failed read: the
    // type stays unknown.
    if (result == 1) {
        comm_->setVersion(requests_->reply());
        comm_->detectSensorType();
        connected_ = true;
        return kExitOk;
    }
    typeUnknownWithoutWakeUp_ = true;
    err_ << "veltrano-cli: without the wake-up the sensor did not tell its version, so its type is not known; "
            "commands that need it refuse (--type N gives it)\n";
    // Not a failure: reading, writing and raw exchanges work without the type, so the run goes on
    // to them.
    return kExitOk;
}

int CliSession::requireKnownType(const std::string& command) {
    if (!typeUnknownWithoutWakeUp_) return kExitOk;
    return fail(kExitUsage, command + " needs the sensor's type: with --no-connect its version could not be read; "
                                      "give the type with --type 0, 1 or 2, or leave out --no-connect");
}

// Only builds the text. It reads nothing but the guarded at-risk note, so it can be called from
// another thread while the run is inside a step.
std::string CliSession::endingAtOnce(int signal) const {
    std::string undone = requests_->atRisk();
    return "veltrano-cli: ended at once by a second signal " + std::to_string(signal) +
           (undone.empty() ? std::string() : ": " + undone) + "\n";
}

// Commands are split by what they depend on. Those in the first switch run even when the type is
// unknown; the rest go through requireKnownType first.
int CliSession::runStep(const CliStep& step) {
    switch (step.kind) {
    case CliStep::Kind::Ports: return listPorts();
    case CliStep::Kind::Connect: {
        text() << "version " << comm_->getVersion() << "\n" << "type " << comm_->getSensorType() << "\n";
        requests_->result()["version"] = comm_->getVersion();
        requests_->result()["type"] = comm_->getSensorType();
        return kExitOk;
    }
    case CliStep::Kind::Read: return readFields(step.arguments);
    case CliStep::Kind::Write: return writeField(step.arguments[0], step.arguments[1]);
    case CliStep::Kind::Raw: return rawExchange(step.arguments[0]);
    default: break;
    }
    // Asked before the file names are resolved, so a refused command neither reads the factory
    // text nor claims a file.
    if (int status = requireKnownType(CliOptionParser::commandName(step.kind))) return status;
    std::vector<std::string> files;
    if (int status = stepFiles(step, &files)) return status;
    switch (step.kind) {
    case CliStep::Kind::Store: return store();
    case CliStep::Kind::Info: return info();
    case CliStep::Kind::Monitor: return monitor(step.arguments);
    case CliStep::Kind::Backup: return backup(files[0]);
    case CliStep::Kind::Restore: return restore(files[0]);
    case CliStep::Kind::Get: return CliOutputSettings(*requests_, text(), err_).get();
    case CliStep::Kind::Set: return CliOutputSettings(*requests_, text(), err_).set(step.arguments, options_.verify);
    case CliStep::Kind::Compare: return CliCompare(text(), err_, requests_->result()).compareWithSensor(*requests_, files[0]);
    case CliStep::Kind::Apply: return CliCompare(text(), err_, requests_->result()).apply(*requests_, files[0], options_.verify);
    case CliStep::Kind::Report: return CliReport(*requests_, text()).write(files[0], portName_);
    default: break;
    }
    // Reached by a kind that neither switch handles.
    return kExitUsage;
}

// The files a step names, with their placeholders filled in as the step starts.
int CliSession::stepFiles(const CliStep& step, std::vector<std::string>* files) {
    using Kind = CliStep::Kind;
    // Other commands have arguments too, such as the rate for monitor or the settings for set, and
    // these must not be treated as file names.
    if (step.kind != Kind::Backup && step.kind != Kind::Restore && step.kind != Kind::Compare && step.kind != Kind::Apply &&
        step.kind != Kind::Report)
        return kExitOk;
    // Only files to be written are claimed for this port. Several ports may read the same file,
    // for example to restore one backup to each.
    bool writes = step.kind == Kind::Backup || step.kind == Kind::Report;
    for (const auto& pattern : step.arguments)
        if (int status = fileName(pattern, writes, &files->emplace_back())) return status;
    return kExitOk;
}

// needsNoSensor has let through only port lists and compares with two arguments, so both file
// indexes exist. The names are resolved but not claimed, since the files are only read.
int CliSession::runStepWithoutSensor(const CliStep& step) {
    if (step.kind == CliStep::Kind::Ports) return listPorts();
    // Without a sensor there is no factory text to fill in: {factory} stays as written.
    auto file = [&](size_t i) { return files_->resolve(step.arguments[i], portName_, std::nullopt); };
    return CliCompare(text(), err_, requests_->result()).compareFiles(file(0), file(1));
}

// Every step in order; the first that does not end with 0 ends the run (10, files that differ, too).
int CliSession::runWithoutSensor() {
    for (const auto& step : options_.steps)
        if (int status = runStepRecorded(step, [&] { return runStepWithoutSensor(step); })) return status;
    return kExitOk;
}

int CliSession::listPorts() {
    auto ports = SerialPortLister::list(opener_->map());
    if (ports.empty()) text() << "no serial ports found\n";
    // Made before the loop, so that a machine without ports yields an empty array in the document
    // and not an absent entry.
    JsonValue& listed = requests_->result()["ports"] = JsonValue::array();
    for (const auto& port : ports) {
        // Number 0 marks a port without a COM number: "-" in the text, and a null name in the
        // document.
        std::string number = port.number ? "COM" + std::to_string(port.number) : "-";
        text() << std::left << std::setw(7) << number << std::setw(32) << port.device << port.description << "\n";
        JsonValue& entry = listed.append(JsonValue::object());
        entry["name"] = port.number ? JsonValue(number) : JsonValue();
        entry["device"] = port.device;
        entry["description"] = port.description;
    }
    return kExitOk;
}

// Reads the fields in the order given and stops at the first failure; those read before it stay in
// the recorded result. Only the first character of a name is sent, so names must not be empty.
int CliSession::readFields(const std::vector<std::string>& fields) {
    for (const auto& field : fields) {
        auto result = requests_->await(comm_->requestRead(static_cast<uint8_t>(field[0])));
        // The causes are tested from the most specific to the most general, because a stop or a
        // lost link also leaves no good result and would otherwise be reported as a failed read.
        if (requests_->stopped()) return requests_->interrupted("while reading field " + field);
        if (host_.linkLost()) return fail(kExitLinkFailed, "the port failed while reading field " + field);
        if (!result || *result != 1)
            return fail(kExitReadFailed, "reading field " + field + " failed (the communication log says why: --log FILE)");
        text() << field << " " << requests_->reply() << "\n";
        requests_->result()["fields"][field] = requests_->reply();
    }
    return kExitOk;
}

// Success means that the request completed with 1 on a link that still stands. Nothing is read
// back, and the verify option is not consulted here.
int CliSession::writeField(const std::string& field, const std::string& data) {
    auto result = requests_->await(comm_->requestWrite(static_cast<uint8_t>(field[0]), data));
    if (requests_->stopped()) return requests_->interrupted("while writing field " + field);
    if (host_.linkLost())
        return fail(kExitLinkFailed, "the port failed while writing field " + field + ": it may not have reached the sensor");
    if (!result || *result != 1) return fail(kExitUsage, "the write of field " + field + " was refused");
    text() << "wrote " << field << " " << data << "\n";
    requests_->result()["field"] = field;
    requests_->result()["data"] = data;
    return kExitOk;
}

// Waited for to the end: a store cut short may leave the sensor with half its values kept.
int CliSession::store() {
    // The store command differs by sensor type, and 0 means there is none for this type.
    char command = FieldCatalogue::storeCommand(comm_->getSensorType());
    if (command == 0) return fail(kExitUnknownType, "the store command of an unknown sensor type is not known");
    // Set before the request goes out and cleared once the wait is over, so a second signal in
    // between can tell the user what was left undone.
    requests_->setAtRisk(std::string("the store command ") + command +
                         " may not have completed: read the sensor's fields back before you rely on them");
    auto result = requests_->await(comm_->requestWrite(static_cast<uint8_t>(command), ""), CliRequests::Wait::ToTheEnd);
    requests_->setAtRisk(std::string());
    // There is no test for a stop here, since the store is waited for regardless and its outcome
    // reported. A signal that came meanwhile takes effect in runCommands, before the next command;
    // if the store was the last one, its own status stands.
    if (!result || *result != 1 || host_.linkLost()) return fail(kExitLinkFailed, catalogue(362));
    text() << "stored (command " << command << ")\n";
    requests_->result()["stored"] = std::string(1, command);
    return kExitOk;
}

// The value of the result is not looked at, only whether one came: the bytes received are the
// answer, and judging them is left to the user.
int CliSession::rawExchange(const std::string& bytes) {
    auto result = requests_->await(comm_->requestRawExchange(ByteText::parse(bytes).bytes));
    if (requests_->stopped()) return requests_->interrupted("during the raw exchange");
    if (!result) return fail(kExitLinkFailed, "no answer from the link");
    // What came back before the port failed is shown all the same: it may be the answer.
    const std::vector<uint8_t>& reply = requests_->completion().rawBytes;
    // "(nothing received)" is said only while the link stands; on a lost port the failure message
    // alone explains the silence.
    if (!reply.empty() || !host_.linkLost()) text() << (reply.empty() ? "(nothing received)" : ByteText::format(reply)) << "\n";
    requests_->result()["received"] = ByteText::format(reply);
    if (host_.linkLost()) return fail(kExitLinkFailed, "the port failed during the raw exchange; is it still connected?");
    return kExitOk;
}

int CliSession::info() {
    // This local name hides the member text(), which is why the output stream is written as
    // this->text() below.
    auto text = [](int id) { return StringCatalogue::english().text(id).value_or(""); };
    InfoReadSequence reads(comm_->getSensorType());
    if (int status = CliFieldSteps(*requests_, this->text()).readInfo(&reads)) return status;
    std::map<int, std::string> values = reads.values(text, text(152));
    const auto& rows = SensorInfoTable::rows();
    JsonValue& listed = requests_->result()["rows"] = JsonValue::array();
    for (int row = 0; row < SensorInfoTable::kRows; ++row) {
        const auto& layout = rows[static_cast<size_t>(row)];
        // A row without a label is a spacer: a blank line in the text and nothing in the document.
        if (layout.labelId == 0) {
            this->text() << "\n";
            continue;
        }
        int unitId = SensorInfoTable::unitId(row, comm_->getSensorType());
        std::string unit = unitId ? text(unitId) : std::string();
        // The value is padded only when a unit follows, which avoids trailing blanks. With a label
        // of up to 28 and a value of up to 48 characters, units line up after 76. A row without a
        // value comes out empty, because the map's operator[] adds an empty string.
        this->text() << std::left << std::setw(28) << text(layout.labelId) << std::setw(unit.empty() ? 0 : 48) << values[row];
        this->text() << unit << "\n";
        JsonValue& entry = listed.append(JsonValue::object());
        entry["field"] = std::string(1, layout.field);
        entry["label"] = text(layout.labelId);
        entry["value"] = JsonValue::numberOrText(values[row]);
        entry["unit"] = unit.empty() ? JsonValue() : JsonValue(unit);
    }
    return kExitOk;
}

// An id the catalogue does not have gives an empty text and no error. Being static, it can be
// handed to FileMessage::format as the lookup.
std::string CliSession::englishText(int id) { return StringCatalogue::english().text(id).value_or(""); }

std::string CliSession::catalogue(int id, const std::vector<FormatArg>& args) const {
    return TextFormat::format(englishText(id), args);
}

// The values are collected in the sequence, and the file is written only after the transfer has
// finished, so a failed or interrupted backup never reaches the write and an older file stays as
// it was.
int CliSession::backup(const std::string& path) {
    TransferSequence sequence(TransferSequence::Mode::Backup, comm_->getSensorType());
    if (sequence.fieldCount() == 0) return fail(kExitUnknownType, catalogue(307));
    // A file that cannot be written is found before the sensor is read (a folder, a read-only file).
    if (int error = BackupFile::checkWritable(path)) return fail(kExitFile, FileMessage::of(309, path, error).format(englishText));
    if (int result = runTransfer(sequence, "backup")) return result;
    if (int error = BackupFile::write(path, sequence.values()))
        return fail(kExitFile, FileMessage::of(309, path, error).format(englishText));
    text() << "backed up " << sequence.fieldCount() << " fields to " << path << "\n";
    requests_->result()["file"] = path;
    JsonValue& fields = requests_->result()["fields"] = JsonValue::object();
    // Follows the backup's field order and leaves out fields that have no value. The cast keeps a
    // character above 127 from becoming a negative key where char is signed.
    for (char field : BackupFile::fieldOrder())
        if (auto value = sequence.values().find(static_cast<unsigned char>(field)); value != sequence.values().end())
            fields[std::string(1, field)] = value->second;
    return kExitOk;
}

// The file is loaded and checked against the sensor's type before anything is sent, so a refused
// file leaves the sensor untouched.
int CliSession::restore(const std::string& path) {
    BackupFile::Values values;
    if (auto problem = BackupFile::loadForRestore(path, comm_->getSensorType(), &values))
        return fail(exitStatusOfRefusedFile(problem->firstId()), problem->format(englishText));
    TransferSequence sequence(TransferSequence::Mode::Restore, comm_->getSensorType(), values);
    if (int result = runTransfer(sequence, "restore")) return result;
    text() << "restored " << sequence.fieldCount() << " fields from " << path << "\n";
    requests_->result()["file"] = path;
    requests_->result()["written"] = JsonValue::letters(sequence.fieldsWritten());
    requests_->result()["stored"] = std::string(1, FieldCatalogue::storeCommand(comm_->getSensorType()));
    // With verify the proof's status becomes the command's: a restore that wrote and stored
    // everything can still end with another status than 0.
    return options_.verify ? CliProof(*requests_, text()).run(comm_->getSensorType(), values) : kExitOk;
}

// The same sequence as the window program's progress dialog, with the waits done here.
int CliSession::runTransfer(TransferSequence& sequence, const char* what) {
    using Kind = TransferSequence::Step::Kind;
    // The word serves both the messages and this choice; anything but "backup" gets the wording
    // for a restore.
    bool backup = std::string(what) == "backup";
    std::string stopped = backup ? "during the backup; no file was written"
                                 : "during the restore; nothing was stored, so the sensor starts with its stored values again";
    // The sequence decides what comes next and this loop carries it out: pause, send, wait, then
    // hand the outcome to advance(), which returns the next step. The loop is left only by a
    // return. Progress goes to err_, so it shows with --json too without mixing into the document.
    for (TransferSequence::Step step = sequence.start();;) {
        // A stop during the pause before Finished is let pass: the transfer is complete by then,
        // and calling it interrupted would be untrue.
        if (step.pauseMs > 0 && !requests_->pause(step.pauseMs) && step.kind != Kind::Finished) return requests_->interrupted(stopped);
        if (step.kind == Kind::Finished) return kExitOk;
        if (step.kind == Kind::Failed) return transferFailed(sequence, step.field);
        // Only the store command is marked as at risk. Field writes before it are not, because
        // without the store the sensor goes back to its stored values.
        if (sequence.storing()) {
            err_ << what << ": store command " << step.field << "\n";
            requests_->setAtRisk("the restore's store command may not have completed: back the sensor up and compare "
                                 "before you rely on it");
        }
        else err_ << what << ": field " << step.field << " (" << sequence.fieldsDone() + 1 << "/" << sequence.fieldCount() << ")\n";
        RequestTicket ticket = step.kind == Kind::Read ? comm_->requestRead(static_cast<uint8_t>(step.field))
                                                       : comm_->requestWrite(static_cast<uint8_t>(step.field), step.data);
        // The store command that ends a restore is waited for even when a signal comes meanwhile.
        auto result = requests_->await(ticket, sequence.storing() ? CliRequests::Wait::ToTheEnd : CliRequests::Wait::Interruptible);
        // While storing, a stop must not hide the outcome: the step is judged by its result, and
        // the run ends later.
        if (!sequence.storing() && requests_->stopped()) return requests_->interrupted(stopped);
        requests_->setAtRisk(std::string());
        // A result of 1 does not count when the link has been lost meanwhile; advance() is then
        // told of a failure.
        int succeeded = result == 1 && !host_.linkLost() ? 1 : 0;
        step = sequence.advance(succeeded, requests_->reply());
    }
}

// A failed backup tells a lost port from a sensor that answered badly, whereas a failed restore
// ends with kExitLinkFailed in both cases. A failure at the store command has its own message; one
// before it lists which fields were written and which were not.
int CliSession::transferFailed(const TransferSequence& sequence, char field) {
    if (sequence.mode() == TransferSequence::Mode::Backup) {
        int status = host_.linkLost() ? kExitLinkFailed : kExitReadFailed;
        // Going through unsigned char keeps a field above 127 from turning into a negative number
        // on the way to long long.
        return fail(status, catalogue(123, {(long long)static_cast<unsigned char>(field)}) + " No file was written.");
    }
    if (sequence.storing()) return fail(kExitLinkFailed, catalogue(361));
    std::string written = sequence.fieldsWritten();
    return fail(kExitLinkFailed, catalogue(170, {(long long)static_cast<unsigned char>(field)}) + " " +
                                     catalogue(360, {written.empty() ? std::string("none") : written, sequence.fieldsNotWritten()}));
}

int CliSession::monitor(const std::vector<std::string>& arguments) {
    // Without arguments the rate is 3; a larger request is cut down, so 250 becomes 100. std::stol
    // throws on text that is not a number, so the arguments must have been checked before they get
    // here.
    long rate = arguments.size() > 0 ? std::min(100L, std::stol(arguments[0])) : 3;
    long samples = arguments.size() > 1 ? std::stol(arguments[1]) : -1;
    // Gets out_ itself and not text(), since with --json the monitor still has output of its own
    // to write; writeJson tells it which form to use.
    CliMonitor monitor(*requests_, out_);
    monitor.writeJson(options_.json, portName_);
    if (!options_.monitorCsv.empty()) {
        std::string csv;
        // Claimed as a written file, so two ports of one run cannot record to the same CSV.
        if (int status = fileName(options_.monitorCsv, true, &csv)) return status;
        monitor.recordTo(csv);
    }
    monitor.sampleFor(options_.monitorDuration);
    return monitor.run(rate, samples);
}

// Relies on logFile_, which runCommands resolved, claimed and tested before the port was opened.
int CliSession::saveLog() {
    if (options_.logFile.empty()) return kExitOk;
    // A log is replaced only by a log: a run that exchanged nothing leaves an older one alone.
    if (comm_->getLog()->size() == 0) {
        err_ << "veltrano-cli: nothing was exchanged with the sensor, so no log was saved to " << logFile_ << "\n";
        return kExitOk;
    }
    std::string content;
    // Lines and times run in parallel, one time for each line. The text is put together inside the
    // callback and written to disk after it, in one piece.
    comm_->getLog()->read([&](const CommLog::Lines& lines, const CommLog::Times& times) {
        for (size_t i = 0; i < lines.size(); ++i)
            content.append(options_.logTimes ? CommLog::withTime(times[i], lines[i]) : lines[i]).append("\r\n");
    });
    if (int error = AtomicFileWriter::write(logFile_, content))
        return fail(kExitFile, FileMessage::of(192, logFile_, error).format(englishText));
    return kExitOk;
}

// A file name with its placeholders filled in; the factory text is read from the sensor the first
// time a name needs it. A file written is kept to this port: another port of the run that has
// it already refuses this one.
int CliSession::fileName(const std::string& pattern, bool written, std::string* name) {
    // A successful read happens once in a session, and an empty answer counts as read because the
    // optional is then set. A failed read leaves it unset, so the next name that needs the text
    // asks the sensor again.
    if (!factoryText_ && CliFileNames::mentions(pattern, "factory")) {
        auto result = requests_->await(comm_->requestRead('F'));
        if (requests_->stopped()) return requests_->interrupted("while reading the sensor's factory text");
        if (host_.linkLost() || result != 1) return fail(host_.linkLost() ? kExitLinkFailed : kExitReadFailed, catalogue(611, {pattern}));
        factoryText_ = requests_->reply();
    }
    *name = files_->resolve(pattern, portName_, factoryText_);
    if (!written) return kExitOk;
    // Works between ports only when their sessions share one CliFileNames. A pattern without
    // placeholders gives the same name for each port, so the first to claim it keeps it and the
    // others end with kExitFile.
    if (auto owner = files_->claim(*name, portName_)) return fail(kExitFile, catalogue(612, {*name, *owner}));
    return kExitOk;
}

}  // namespace veltrano::cli
