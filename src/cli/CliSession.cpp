#include "CliSession.h"

#include "ExitCode.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <thread>

#include "core/config/RegistryConfig.h"
#include "core/comm/HexValue.h"
#include "core/fields/FieldCatalogue.h"
#include "core/config/IniFile.h"
#include "core/files/AtomicFileWriter.h"
#include "core/files/BackupFile.h"
#include "core/files/FileMessage.h"
#include "core/files/TransferSequence.h"
#include "core/fields/FieldCodec.h"
#include "core/fields/SensorInfoTable.h"
#include "core/platform/TimeScale.h"
#include "core/text/ByteText.h"
#include "core/text/StringCatalogue.h"
#include "core/serial/SerialPortLister.h"
#include "core/text/TextFormat.h"

namespace veltrano::cli {

namespace {
// Far longer than the slowest request (a connect with two attempts takes about 4 s).
constexpr std::chrono::milliseconds kCompletionTimeout{30000};
constexpr int kAdHocPortNumber = PortMap::kHighestNumber;
std::atomic<bool> g_stopRequested{false};

bool onlyListsPorts(const CliOptions& options) {
    for (const auto& step : options.steps)
        if (step.kind != CliStep::Kind::Ports) return false;
    return true;
}
}  // namespace

CliSession::CliSession(CliOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err), host_(err) {
    if (!options_.settingsFile.empty()) RegistryConfig::setSettingsPathOverride(options_.settingsFile);
    PortMap map;
    std::string rejected = map.loadFromSettings();
    if (!rejected.empty()) err_ << "veltrano-cli: ignored port map entries in the settings: " << rejected << "\n";
    opener_ = std::make_unique<SystemPortOpener>(std::move(map));
    comm_ = std::make_unique<SensorComm>(*opener_, host_);
    comm_->setCompletionTarget(&waiter_, WM_COMM_COMPLETE);
}

CliSession::~CliSession() {
    comm_.reset();
    if (!options_.settingsFile.empty()) RegistryConfig::setSettingsPathOverride(std::string());
}

int CliSession::fail(int code, const std::string& message) {
    err_ << "veltrano-cli: " << message << "\n";
    return code;
}

std::string CliSession::settingsHint() const {
    std::string path = RegistryConfig::settingsPath();
    std::error_code error;
    bool present = std::filesystem::exists(path, error);
    return "the firmware revision bounds are read from " + path + (present ? "" : " (not found)");
}

bool CliSession::resolvePort(int* portNumber) {
    std::string port = options_.port;
    if (port.size() > 3 && (port.compare(0, 3, "COM") == 0 || port.compare(0, 3, "com") == 0)) port = port.substr(3);
    if (!port.empty() && port.find_first_not_of("0123456789") == std::string::npos && port.size() <= 3) {
        *portNumber = std::stoi(port);
        return *portNumber >= 1 && *portNumber <= PortMap::kHighestNumber;
    }
    auto target = PortMap::parseTarget(port);
    if (!target) return false;
    auto known = target->kind == PortTarget::Kind::Device ? opener_->map().numberOf(target->path) : std::nullopt;
    *portNumber = known.value_or(kAdHocPortNumber);
    if (!known) opener_->map().assign(*portNumber, *target);
    return true;
}

int CliSession::run() {
    int result = kExitOk;
    if (onlyListsPorts(options_)) return listPorts();
    if (!options_.settingsFile.empty()) {
        IniFile settings;
        int error = 0;
        if (!settings.load(options_.settingsFile, &error))
            return fail(kExitFile, FileMessage::of(192, options_.settingsFile, error).format(englishText));
    }
    // The log is saved at the end; a file it cannot go to is better known before the sensor is touched.
    if (!options_.logFile.empty()) {
        if (int error = AtomicFileWriter::checkWritable(options_.logFile))
            return fail(kExitFile, FileMessage::of(192, options_.logFile, error).format(englishText));
    }
    int portNumber = 0;
    if (!resolvePort(&portNumber))
        return fail(kExitUsage, "--port takes a COM number (1-255, or COM1-COM255), a device path or sim[:0|1|2], not \"" + options_.port + "\"");
    if (!options_.simFault.empty()) {
        auto fault = simFaultByName(options_.simFault);
        SimulatedSensor* sensor = opener_->simulatedSensor(portNumber);
        if (!fault || !sensor)
            return fail(kExitUsage, !fault ? "unknown simulated fault: " + options_.simFault
                                           : "--sim-fault needs a simulated sensor (--port sim)");
        sensor->setFault(*fault);
    }
    result = openAndConnect(portNumber);
    for (size_t i = 0; result == kExitOk && i < options_.steps.size(); ++i) result = runStep(options_.steps[i]);
    comm_->closePort();
    int logResult = saveLog();
    return result != kExitOk ? result : logResult;
}

int CliSession::openAndConnect(int portNumber) {
    if (comm_->openPort(portNumber, 1) != 1) return kExitPort;  // the message is already shown
    if (!options_.connect) return kExitOk;
    comm_->requestConnect();
    auto result = awaitCompletion();
    if (!result) return fail(kExitSilent, "no answer from the link");
    if (*result == 1) return kExitOk;
    if (host_.linkLost()) return fail(kExitLinkFailed, "the port failed while waking the sensor; is it still connected?");
    if (comm_->getVersion().empty())
        return fail(kExitSilent, "the sensor did not answer the wake-up with a valid version (is it connected and powered "
                                 "through the cable? --log FILE shows what came back)");
    return fail(kExitUnknownType, "sensor version " + comm_->getVersion() + " is of no known type; " + settingsHint());
}

int CliSession::runStep(const CliStep& step) {
    switch (step.kind) {
    case CliStep::Kind::Ports: return listPorts();
    case CliStep::Kind::Connect: {
        out_ << "version " << comm_->getVersion() << "\n" << "type " << comm_->getSensorType() << "\n";
        return kExitOk;
    }
    case CliStep::Kind::Read: return readFields(step.arguments);
    case CliStep::Kind::Write: return writeField(step.arguments[0], step.arguments[1]);
    case CliStep::Kind::Store: return store();
    case CliStep::Kind::Raw: return rawExchange(step.arguments[0]);
    case CliStep::Kind::Info: return info();
    case CliStep::Kind::Monitor: return monitor(step.arguments);
    case CliStep::Kind::Backup: return backup(step.arguments[0]);
    case CliStep::Kind::Restore: return restore(step.arguments[0]);
    }
    return kExitUsage;
}

std::optional<int> CliSession::awaitCompletion() { return waiter_.wait(kCompletionTimeout); }

int CliSession::listPorts() {
    auto ports = SerialPortLister::list(opener_->map());
    if (ports.empty()) out_ << "no serial ports found\n";
    for (const auto& port : ports) {
        std::string number = port.number ? "COM" + std::to_string(port.number) : "-";
        out_ << std::left << std::setw(7) << number << std::setw(32) << port.device << port.description << "\n";
    }
    return kExitOk;
}

int CliSession::readFields(const std::vector<std::string>& fields) {
    for (const auto& field : fields) {
        comm_->requestRead(static_cast<uint8_t>(field[0]));
        auto result = awaitCompletion();
        if (host_.linkLost()) return fail(kExitLinkFailed, "the port failed while reading field " + field);
        if (!result || *result != 1)
            return fail(kExitReadFailed, "reading field " + field + " failed (the communication log says why: --log FILE)");
        out_ << field << " " << comm_->getReply() << "\n";
    }
    return kExitOk;
}

int CliSession::writeField(const std::string& field, const std::string& data) {
    comm_->requestWrite(static_cast<uint8_t>(field[0]), data);
    auto result = awaitCompletion();
    if (host_.linkLost()) return fail(kExitLinkFailed, "the port failed while writing field " + field);
    if (!result || *result != 1) return fail(kExitUsage, "the write of field " + field + " was refused");
    out_ << "wrote " << field << " " << data << "\n";
    return kExitOk;
}

int CliSession::store() {
    int type = comm_->getSensorType();
    if (type == 3) return fail(kExitUnknownType, "the store command of an unknown sensor type is not known");
    std::string command = type == 1 ? "E" : "C";
    comm_->requestWrite(static_cast<uint8_t>(command[0]), "");
    auto result = awaitCompletion();
    if (host_.linkLost()) return fail(kExitLinkFailed, "the port failed while sending the store command");
    if (!result) return fail(kExitLinkFailed, "no answer from the link");
    out_ << "stored (command " << command << ")\n";
    return kExitOk;
}

int CliSession::rawExchange(const std::string& text) {
    comm_->requestRawExchange(ByteText::parse(text).bytes);
    if (!awaitCompletion()) return fail(kExitLinkFailed, "no answer from the link");
    std::vector<uint8_t> reply;
    comm_->getRawReply(reply);
    out_ << (reply.empty() ? "(nothing received)" : ByteText::format(reply)) << "\n";
    return kExitOk;
}

int CliSession::info() {
    auto text = [](int id) { return StringCatalogue::english().text(id).value_or(""); };
    int type = comm_->getSensorType();
    std::map<int, std::string> values;
    const std::string& order = SensorInfoTable::readOrder();
    for (int step = 0; step < SensorInfoTable::readsFor(type); ++step) {
        if (step) std::this_thread::sleep_for(TimeScale::scaledMs(100));  // the sensor's pace between reads
        char field = order[static_cast<size_t>(step)];
        comm_->requestRead(static_cast<uint8_t>(field));
        auto result = awaitCompletion();
        if (host_.linkLost()) return fail(kExitLinkFailed, std::string("the port failed while reading field ") + field);
        if (!result || *result != 1)
            return fail(kExitReadFailed, TextFormat::format(text(123), {static_cast<long long>(field)}));
        for (auto& [row, value] : SensorInfoTable::decode(field, comm_->getReply(), text)) values[row] = value;
    }
    for (int row : SensorInfoTable::absentRows(type)) values[row] = text(152);
    const auto& rows = SensorInfoTable::rows();
    for (int row = 0; row < SensorInfoTable::kRows; ++row) {
        const auto& layout = rows[static_cast<size_t>(row)];
        if (layout.labelId == 0) {
            out_ << "\n";
            continue;
        }
        std::string unit = layout.unitId ? text(layout.unitId) : std::string();
        out_ << std::left << std::setw(28) << text(layout.labelId) << std::setw(unit.empty() ? 0 : 48) << values[row];
        out_ << unit << "\n";
    }
    return kExitOk;
}

void CliSession::requestStop() { g_stopRequested = true; }

std::string CliSession::englishText(int id) { return StringCatalogue::english().text(id).value_or(""); }

std::string CliSession::catalogue(int id, const std::vector<FormatArg>& args) const {
    return TextFormat::format(englishText(id), args);
}

int CliSession::backup(const std::string& path) {
    TransferSequence sequence(TransferSequence::Mode::Backup, comm_->getSensorType());
    if (sequence.fieldCount() == 0) return fail(kExitUnknownType, catalogue(307));
    // A file that cannot be written is found before the sensor is read (a folder, a read-only file).
    if (int error = BackupFile::checkWritable(path)) return fail(kExitFile, FileMessage::of(309, path, error).format(englishText));
    if (int result = runTransfer(sequence, "backup")) return result;
    if (int error = BackupFile::write(path, sequence.values()))
        return fail(kExitFile, FileMessage::of(309, path, error).format(englishText));
    out_ << "backed up " << sequence.fieldCount() << " fields to " << path << "\n";
    return kExitOk;
}

namespace {
// The exit status of a restore file that cannot be used.
int restoreRefusal(const CatalogueMessage& problem) {
    switch (problem.firstId()) {
    case 192: case 345: case 346: return kExitFile;
    case 307: return kExitUnknownType;
    default: return kExitBadRestoreFile;
    }
}
}  // namespace

int CliSession::restore(const std::string& path) {
    BackupFile::Values values;
    if (auto problem = BackupFile::loadForRestore(path, comm_->getSensorType(), &values))
        return fail(restoreRefusal(*problem), problem->format(englishText));
    TransferSequence sequence(TransferSequence::Mode::Restore, comm_->getSensorType(), std::move(values));
    if (int result = runTransfer(sequence, "restore")) return result;
    out_ << "restored " << sequence.fieldCount() << " fields from " << path << "\n";
    return kExitOk;
}

// The same sequence as the window program's progress dialog, with the waits done here.
int CliSession::runTransfer(TransferSequence& sequence, const char* what) {
    using Kind = TransferSequence::Step::Kind;
    bool backup = std::string(what) == "backup";
    for (TransferSequence::Step step = sequence.start();;) {
        if (step.pauseMs > 0) std::this_thread::sleep_for(TimeScale::scaledMs(step.pauseMs));
        if (step.kind == Kind::Finished) return kExitOk;
        if (step.kind == Kind::Failed) {
            int status = host_.linkLost() || !backup ? kExitLinkFailed : kExitReadFailed;
            return fail(status, catalogue(backup ? 123 : 170, {(long long)static_cast<unsigned char>(step.field)}));
        }
        if (sequence.storing()) err_ << what << ": store command " << step.field << "\n";
        else err_ << what << ": field " << step.field << " (" << sequence.fieldsDone() + 1 << "/" << sequence.fieldCount() << ")\n";
        if (step.kind == Kind::Read) comm_->requestRead(static_cast<uint8_t>(step.field));
        else comm_->requestWrite(static_cast<uint8_t>(step.field), step.data);
        auto result = awaitCompletion();
        int succeeded = result == 1 && !host_.linkLost() ? 1 : 0;
        step = sequence.advance(succeeded, comm_->getReply());
    }
}

bool CliSession::writeAndWait(char field, const std::string& data) {
    comm_->requestWrite(static_cast<uint8_t>(field), data);
    auto result = awaitCompletion();
    return result && *result == 1 && !host_.linkLost();
}

// The same steps as the magnet position page: the word with the continuous-output flag,
// stored, the sensor restarted at 38400 baud.
int CliSession::startStream(int* configWord, bool* wordChanged) {
    char store = FieldCatalogue::storeCommand(comm_->getSensorType());
    if (store == 0) return fail(kExitUnknownType, "a sensor of unknown type has no store command: no position stream");
    comm_->requestRead('D');
    if (awaitCompletion() != 1) return fail(kExitReadFailed, "reading field D failed");
    *configWord = static_cast<int>(hexToValue(comm_->getReply()) & 0xFFFFFF);
    if (!writeAndWait('D', TextFormat::printf("%06X", *configWord | 0x40000))) return fail(kExitLinkFailed, "writing field D failed");
    *wordChanged = true;
    std::this_thread::sleep_for(TimeScale::scaledMs(250));
    if (!writeAndWait(store, "")) return fail(kExitLinkFailed, "the store command failed");
    std::this_thread::sleep_for(TimeScale::scaledMs(2000));
    comm_->requestRead('A');
    if (awaitCompletion() != 1) return fail(kExitReadFailed, "reading field A failed");
    int resolution = static_cast<int>(FieldCodec::atoi(comm_->getReply()));
    comm_->setRts(0);
    comm_->setLinkSpeed(1, *configWord, resolution);
    std::this_thread::sleep_for(TimeScale::scaledMs(2500));
    comm_->setRts(1);
    return kExitOk;
}

int CliSession::restoreSetUpMode(int configWord) {
    comm_->setRts(0);
    comm_->setLinkSpeed(0, 0, 0);
    std::this_thread::sleep_for(TimeScale::scaledMs(1000));
    bool connected = false;
    for (int attempt = 0; attempt < 3 && !connected; ++attempt) {
        if (attempt) std::this_thread::sleep_for(TimeScale::scaledMs(500));
        comm_->requestConnect();
        connected = awaitCompletion() == 1;
    }
    char store = FieldCatalogue::storeCommand(comm_->getSensorType());
    if (!connected || !writeAndWait('D', TextFormat::printf("%06X", configWord)) || !writeAndWait(store, ""))
        return fail(kExitLinkFailed, TextFormat::printf("the sensor could not be returned to set-up mode: write D %06X "
                                                        "and the store command by hand", configWord));
    std::this_thread::sleep_for(TimeScale::scaledMs(2500));
    return kExitOk;
}

int CliSession::monitor(const std::vector<std::string>& arguments) {
    long rate = arguments.size() > 0 ? std::min(100L, std::stol(arguments[0])) : 3;
    long samples = arguments.size() > 1 ? std::stol(arguments[1]) : -1;
    int configWord = 0;
    bool wordChanged = false;
    g_stopRequested = false;
    int started = startStream(&configWord, &wordChanged);
    if (started != kExitOk) {
        // A word that was changed is put back; an unread word was never changed.
        if (wordChanged) restoreSetUpMode(configWord);
        return started;
    }
    auto period = std::chrono::microseconds(1000000 / rate);
    auto next = std::chrono::steady_clock::now();
    for (long taken = 0; !g_stopRequested && (samples < 0 || taken < samples);) {
        comm_->requestPosition();
        auto result = awaitCompletion();
        if (result == 1) {
            out_ << TextFormat::printf("%.3f mm", comm_->getPosition()) << std::endl;
            ++taken;
        } else if (host_.linkLost()) {
            break;
        }
        next += period;
        std::this_thread::sleep_until(next);
    }
    int restored = restoreSetUpMode(configWord);
    if (host_.linkLost()) return fail(kExitLinkFailed, "the port failed while monitoring");
    return restored;
}

int CliSession::saveLog() {
    if (options_.logFile.empty()) return kExitOk;
    std::string content;
    comm_->getLog()->read([&](const std::vector<std::string>& lines) {
        for (const auto& line : lines) content.append(line).append("\r\n");
    });
    if (int error = AtomicFileWriter::write(options_.logFile, content))
        return fail(kExitFile, FileMessage::of(192, options_.logFile, error).format(englishText));
    return kExitOk;
}

}  // namespace veltrano::cli
