#include "SensorComm.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "../config/RegistryConfig.h"
#include "../fields/FieldCatalogue.h"
#include "../platform/SystemError.h"
#include "../serial/PortMessage.h"
#include "../platform/TimeScale.h"
#include "../files/StringCatalogue.h"
#include "../text/HexValue.h"

namespace veltrano {

namespace {

constexpr uint8_t kCR = 0x0D;
constexpr uint8_t kWakeUpFrame[] = {'P', 'R', 'O', 'G', kCR};
constexpr int kWakeUpRepeats = 100;
constexpr int kConnectAttempts = 2;
constexpr long kPowerOffMs = 500;
constexpr long kKeepAlivePeriodMs = 50;
constexpr size_t kReplyBuffer = 10;
constexpr size_t kSampleLength = 9;

bool isPrintable(char c) { return c >= 0x20 && c <= 0x7E; }

bool isHexText(const std::string& text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

SensorComm::SensorComm(PortOpener& opener, CommHost& host) : opener_(opener), host_(host) {}

SensorComm::~SensorComm() {
    closePort();
    log_.clear();
}

// ---------------------------------------------------------------- opening and closing

std::string SensorComm::catalogueMessage(const CatalogueMessage& message, const std::string& separator) const {
    return message.format(
        [this](int id) {
            std::string pattern = host_.catalogueText(id);
            return pattern.empty() ? StringCatalogue::english().text(id).value_or("Error %d") : pattern;
        },
        separator);
}

int SensorComm::failOpen(const CatalogueMessage& message) {
    log_.append(catalogueMessage(message, " "));
    host_.showMessage(catalogueMessage(message));
    return 0;
}

// The worker opens and sets up the port. A port that could not be set up is closed again, and
// the worker ends with it: the next open (a reconnect's) sets it up anew instead of taking a
// half-set-up port for a working one.
int SensorComm::openPort(int portNumber, int reportOpenFailure) {
    if (portOpen_) {
        commError_ = 0;
        return 1;
    }
    int threadError = 0;
    if (!startWorker(&threadError)) return failOpen(PortMessage::threadFailure(threadError));
    int openError = 0;
    std::optional<CatalogueMessage> setUpFailure;
    bool opened = onWorker([&] { return openAndSetUp(portNumber, &openError, &setUpFailure) ? 1 : 0; }, 0) == 1;
    if (!opened) {
        stopWorker();
        if (setUpFailure) return failOpen(*setUpFailure);
        // Not logged: the reconnect logic tries every 500 ms and would flood the log.
        if (reportOpenFailure == 1)
            host_.showMessage(catalogueMessage(PortMessage::of(101, opener_.deviceName(portNumber), openError)));
        return 0;
    }
    portNumber_ = portNumber;
    commError_ = 0;
    return 1;
}

// On the worker: the port is the worker's from its opening to its closing.
bool SensorComm::openAndSetUp(int portNumber, int* openError, std::optional<CatalogueMessage>* setUpFailure) {
    std::string device = opener_.deviceName(portNumber);
    std::unique_ptr<SerialPort> port = opener_.open(portNumber, openError);
    if (!port) return false;
    if (int e = port->applyLineSettings(LineSettings{4800})) *setUpFailure = PortMessage::of(102, device, e);
    else if (int e = port->applyTimeouts(Timeouts{})) *setUpFailure = PortMessage::of(103, device, e);
    else if (int e = port->setQueueSizes(128, 128)) *setUpFailure = PortMessage::of(104, device, e);
    if (*setUpFailure) return false;  // the port closes here, on the worker
    {
        std::lock_guard<std::mutex> guard(servingLock_);
        port_ = std::move(port);
    }
    portOpen_ = true;
    askForLowLatency(device);
    return true;
}

// Saves most of the time a USB adapter would hold each reply; the link works without it, so a
// refusal is only logged, and a device without such a mode is not mentioned at all.
void SensorComm::askForLowLatency(const std::string& device) {
    int error = port_->enableLowLatency();
    if (error == 0) {
        log_.append(catalogueMessage(CatalogueMessage(358, {device})));
    } else if (error != SerialPort::kNoLowLatencyMode) {
        CatalogueMessage message(359, {device, (long long)error});
        log_.append(catalogueMessage(SystemError::addTo(message, error), " "));
    }
}

bool SensorComm::startWorker(int* error) {
    stopping_ = false;
    cancelling_ = false;
    {
        std::lock_guard<std::mutex> guard(endLock_);
        workerRunning_ = true;
    }
    try {
        worker_ = std::thread([this] { workerLoop(); });
    } catch (const std::system_error& failure) {
        std::lock_guard<std::mutex> guard(endLock_);
        workerRunning_ = false;
        *error = failure.code().value();
        return false;
    }
    return true;
}

// The worker notices the quit event only between requests, and a connect lasts well over a
// second; so the stop flag and the port's cancel end the running request at its next step or
// blocked call, and the port is closed only after the thread has been joined.
void SensorComm::stopWorker() {
    {
        std::lock_guard<std::mutex> guard(endLock_);
        stopping_ = true;
    }
    workerEnded_.notify_all();  // ends a pause in progress
    events_.signal(kQuit);
    {
        std::lock_guard<std::mutex> guard(servingLock_);  // the worker may be closing the port
        if (port_) port_->cancel();
    }
    std::unique_lock<std::mutex> guard(endLock_);
    bool ended = workerEnded_.wait_for(guard, std::chrono::milliseconds(kCloseWaitMs), [this] { return !workerRunning_; });
    guard.unlock();
    if (!ended)
        log_.append(TextFormat::printf("Communications thread still busy after %d ms; waiting for it to end", kCloseWaitMs));
    worker_.join();
}

// The worker closes the port as it ends.
void SensorComm::closePort() {
    setKeepAlive(0);
    if (worker_.joinable()) stopWorker();
    failUnserved();
}

int SensorComm::onWorker(std::function<int()> operation, int withoutWorker) {
    if (!worker_.joinable()) return withoutWorker;
    std::unique_lock<std::mutex> guard(operationLock_);
    operation_ = std::move(operation);
    operationFinished_ = false;
    guard.unlock();
    events_.signal(kPortOperation);
    guard.lock();
    operationDone_.wait(guard, [this] { return operationFinished_; });
    return operationResult_;
}

void SensorComm::runPortOperation() {
    std::function<int()> operation;
    {
        std::lock_guard<std::mutex> guard(operationLock_);
        operation = std::move(operation_);
    }
    int result = operation ? operation() : 0;
    {
        std::lock_guard<std::mutex> guard(operationLock_);
        operationResult_ = result;
        operationFinished_ = true;
    }
    operationDone_.notify_all();
}

// What the closed link will never serve fails now, in the order it was asked for.
void SensorComm::failUnserved() {
    events_.clear();
    std::vector<RequestTicket> failed;
    if (RequestTicket ticket = cutOffTicket_.exchange(0)) failed.push_back(ticket);
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        for (auto& pending : pending_)
            if (RequestTicket ticket = std::exchange(pending, PendingRequest{}).ticket) failed.push_back(ticket);
    }
    std::sort(failed.begin(), failed.end());
    for (RequestTicket ticket : failed) postCompletion(0, ticket);
}

void SensorComm::setLinkSpeed(int fast, int bitCount, int resolution) {
    int baudRate = fast == 1 ? 38400 : 4800;
    bitCount_ = fast == 1 ? (bitCount & 0xFF) : 0;
    positionScale_ = fast == 1 ? resolution * 0.001 : 0.0;
    int error = onWorker(
        [this, baudRate] {
            if (!port_) return EBADF;
            port_->drain();  // what was written at the old speed must leave first
            int failed = port_->applyLineSettings(LineSettings{baudRate});
            port_->purge(kPurgeRxClear);
            return failed;
        },
        EBADF);
    if (error) log_.append(catalogueMessage(PortMessage::of(102, opener_.deviceName(portNumber_), error), " "));
}

void SensorComm::setKeepAlive(int on) {
    if (on == 1) {
        auto period = std::max(TimeScale::scaledMs(kKeepAlivePeriodMs), std::chrono::microseconds(1000));
        keepAlive_.start(period, [this] { events_.signal(kWakeUp); });
    } else {
        keepAlive_.stop();
    }
}

void SensorComm::setCompletionTarget(CompletionTarget* target, unsigned message) {
    std::lock_guard<std::mutex> guard(targetLock_);
    target_ = target;
    completionMessage_ = message;
}

void SensorComm::setVersion(const std::string& text) {
    std::lock_guard<std::mutex> guard(versionLock_);
    version_ = text;
}

std::string SensorComm::getVersion() const {
    std::lock_guard<std::mutex> guard(versionLock_);
    return version_;
}

// ---------------------------------------------------------------- requests

RequestTicket SensorComm::issue(int request, PendingRequest carried) {
    RequestTicket ticket = ++lastTicket_;
    if (!worker_.joinable()) {
        postCompletion(0, ticket);  // no worker would ever serve it
        return ticket;
    }
    carried.ticket = ticket;
    RequestTicket replaced = 0;
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        replaced = std::exchange(pending_[static_cast<size_t>(request)], std::move(carried)).ticket;
    }
    if (replaced) postCompletion(0, replaced);  // never taken: nothing of it was sent
    events_.signal(request);
    return ticket;
}

RequestTicket SensorComm::requestConnect() { return issue(kConnect, {}); }

RequestTicket SensorComm::requestRead(uint8_t fieldId) { return issue(kReadField, {0, fieldId, {}, {}}); }

RequestTicket SensorComm::requestWrite(uint8_t fieldId, const std::string& data) {
    return issue(kWriteField, {0, fieldId, data, {}});
}

RequestTicket SensorComm::requestRawExchange(const std::vector<uint8_t>& bytes) {
    return issue(kRawExchange, {0, 0, {}, bytes});
}

RequestTicket SensorComm::requestPosition() { return issue(kPositionSample, {}); }

void SensorComm::cancelRequest(RequestTicket ticket) {
    if (ticket == 0) return;
    bool waiting = false;
    {
        std::lock_guard<std::mutex> pendingGuard(pendingLock_);
        for (auto& pending : pending_) {
            if (pending.ticket != ticket) continue;
            pending = PendingRequest{};
            waiting = true;
        }
        if (!waiting) {
            std::lock_guard<std::mutex> servingGuard(servingLock_);
            if (serving_ != ticket) return;  // it has completed meanwhile; its completion is on its way
            cancelling_ = true;
            {
                std::lock_guard<std::mutex> guard(endLock_);
            }
            workerEnded_.notify_all();  // ends a pause in progress
            port_->cancel();            // ends a blocked read or write: the one call meant for any thread
        }
    }
    log_.append(TextFormat::printf("Request %llu cancelled", static_cast<unsigned long long>(ticket)));
    if (waiting) postCompletion(0, ticket);  // never taken: nothing of it was sent
}

// ---------------------------------------------------------------- worker

void SensorComm::workerLoop() {
    auto period = std::max(TimeScale::scaledMs(kHangUpCheckMs), std::chrono::microseconds(10000));
    auto lastCheck = std::chrono::steady_clock::now();
    for (;;) {
        int request = events_.waitAnyFor(period);
        if (request == kQuit) break;
        if (std::chrono::steady_clock::now() - lastCheck >= period) {
            watchForHangUp();
            lastCheck = std::chrono::steady_clock::now();
        }
        if (request < 0) continue;
        if (request == kPortOperation) {
            runPortOperation();
            continue;
        }
        if (stopping_) continue;  // the link is closing: closePort fails what still waits
        if (request == kWakeUp) {
            serve(request, {});
            continue;
        }
        PendingRequest taken = take(request);
        if (taken.ticket == 0) continue;  // cancelled before it was taken
        RequestCompletion completion = serve(request, taken);
        if (endServing(taken.ticket)) completion = RequestCompletion::of(taken.ticket, 0);
        // A request cut short by closePort fails there, once the worker has ended.
        if (stopping_) cutOffTicket_ = taken.ticket;
        else postCompletion(std::move(completion));
    }
    {
        std::lock_guard<std::mutex> servingGuard(servingLock_);
        port_.reset();  // closed by the thread that used it
    }
    portOpen_ = false;
    std::lock_guard<std::mutex> guard(endLock_);
    workerRunning_ = false;
    workerEnded_.notify_all();
}

// Taking a request and marking it served happen under one lock, so a cancel finds it in one
// place or the other.
SensorComm::PendingRequest SensorComm::take(int request) {
    std::lock_guard<std::mutex> guard(pendingLock_);
    PendingRequest taken = std::exchange(pending_[static_cast<size_t>(request)], PendingRequest{});
    std::lock_guard<std::mutex> servingGuard(servingLock_);
    serving_ = taken.ticket;
    return taken;
}

// True when the request was cancelled; the port then serves the next request again.
bool SensorComm::endServing(RequestTicket ticket) {
    {
        std::lock_guard<std::mutex> guard(servingLock_);
        serving_ = 0;
        if (!cancelling_.exchange(false)) return false;
        if (!stopping_) port_->resume();
    }
    log_.append(TextFormat::printf("Request %llu ended by its cancel", static_cast<unsigned long long>(ticket)));
    return true;
}

RequestCompletion SensorComm::serve(int request, const PendingRequest& taken) {
    RequestCompletion done;
    done.ticket = taken.ticket;
    switch (request) {
    case kConnect: done.result = connectSensor(); break;
    case kReadField: done.result = readField(taken.fieldId, &done.reply); break;
    case kWriteField: done.result = writeField(taken.fieldId, taken.data); break;
    case kWakeUp: sendFrame(kWakeUpFrame, sizeof kWakeUpFrame, false); break;
    case kRawExchange: done.result = rawExchange(taken.bytes, &done.rawBytes); break;
    case kPositionSample: done.result = readPosition(&done); break;
    default: break;
    }
    return done;
}

void SensorComm::postCompletion(RequestCompletion completion) {
    std::lock_guard<std::mutex> guard(targetLock_);
    if (target_) target_->postRequestCompletion(completionMessage_, completion);
}

void SensorComm::postCompletion(int result, RequestTicket ticket) { postCompletion(RequestCompletion::of(ticket, result)); }

// An idle port that was unplugged shows nothing until the next request; the worker looks
// at it between requests and reports the loss as a failed write would.
void SensorComm::watchForHangUp() {
    if (!port_ || stopping_ || commError_ == 1) return;
    if (int error = port_->hangUpError()) {
        log_.append(TextFormat::printf("Port hang-up while idle. Error = %d", error));
        commError_ = 1;
        host_.postCommLost();
    }
}

bool SensorComm::pause(long milliseconds) {
    std::unique_lock<std::mutex> guard(endLock_);
    return !workerEnded_.wait_for(guard, TimeScale::scaledMs(milliseconds), [this] { return interrupted(); });
}

void SensorComm::reportLinkFailure(const char* operation, int error) {
    log_.append(TextFormat::printf("Error in %s. Error = %d", operation, error));
    commError_ = 1;  // set before the main window can look at it
    host_.postCommLost();
}

// The frame goes out even after a failed purge, as it always has; it then counts as not delivered.
bool SensorComm::sendFrame(const uint8_t* bytes, size_t length, bool purge) {
    bool purged = true;
    if (purge) {
        if (int error = port_->purge(kPurgeAll)) {
            if (!interrupted()) reportLinkFailure("PurgeComm", error);
            purged = false;
        }
    }
    WriteResult result = port_->write(bytes, length);
    if (result.status == WriteResult::Status::Cancelled) return false;
    if (result.status == WriteResult::Status::Failed) {
        reportLinkFailure("WriteFile", result.error);
        return false;
    }
    if (result.written != length) {
        log_.append(TextFormat::printf("Byte count mismatch in WriteFile. Wrote = %d, Correct = %d,Error = %d",
                                       (int)result.written, (int)length, result.error));
        return false;
    }
    logFrame(true, bytes, length);
    return purged;
}

// A write into the port's buffer proves nothing: the bytes may still sit there when the cable
// comes out or the program ends. A frame counts as delivered once it has left the port and the
// port was still there afterwards.
bool SensorComm::deliverFrame(const uint8_t* bytes, size_t length) {
    if (!sendFrame(bytes, length, true)) return false;
    if (int error = port_->drain()) {
        if (!interrupted()) reportLinkFailure("FlushFileBuffers", error);
        return false;
    }
    return portStillThere("a write");
}

bool SensorComm::portStillThere(const char* after) {
    if (interrupted()) return false;
    if (int error = port_->hangUpError()) {
        log_.append(TextFormat::printf("Port hang-up after %s. Error = %d", after, error));
        commError_ = 1;
        host_.postCommLost();
        return false;
    }
    return true;
}

std::vector<uint8_t> SensorComm::receiveFrame(size_t maxCount) {
    std::vector<uint8_t> buffer;
    while (buffer.size() < maxCount) {
        ReadResult read = port_->readByte();
        if (read.status == ReadResult::Status::Failed) {
            // A read fails only when the device has gone: the link is lost as after a failed write.
            if (!interrupted()) reportLinkFailure("ReadFile", read.error);
            break;
        }
        if (read.status != ReadResult::Status::Byte) break;
        buffer.push_back(read.byte);
        if (read.byte == kCR) break;
    }
    if (!interrupted()) logFrame(false, buffer.data(), buffer.size());
    return buffer;
}

void SensorComm::logFrame(bool transmit, const uint8_t* bytes, size_t length) {
    if (transmit && length >= 2 && bytes[0] == 'P' && bytes[1] == 'R') return;  // wake-up frames
    log_.appendFrame(transmit, bytes, length);
}

int SensorComm::readField(uint8_t fieldId, std::string* reply) {
    reply->clear();
    const uint8_t request[] = {fieldId, 'A', kCR};
    sendFrame(request, sizeof request, true);
    std::vector<uint8_t> received = receiveFrame(kReplyBuffer);
    if (interrupted()) return 0;
    size_t n = received.size();
    if (n >= 7 && n <= 9) {
        if (received[n - 1] == kCR) {
            std::string text(received.begin(), received.end() - 1);
            // A stray byte must not turn into a value: a reply not of its field's form is no reply.
            if (!FieldCatalogue::hasFieldForm(static_cast<char>(fieldId), text)) {
                log_.append(TextFormat::printf("Reply of field $%02X refused: it is not of the field's form", fieldId));
                return 0;
            }
            *reply = std::move(text);
            return 1;
        }
        log_.append(TextFormat::printf("Invalid message terminator received ($%02X)", received[n - 1]));
        return 0;
    }
    log_.append(TextFormat::printf("Invalid input byte count of %d", (int)n));
    return 0;
}

// The frame holds at most 8 data characters, and a CR inside the data would end it early
// and turn the rest into a frame of its own: such data is refused, with a completion of 0.
int SensorComm::writeField(uint8_t fieldId, const std::string& data) {
    if (data.size() > static_cast<size_t>(kMaxWriteData)) {
        log_.append(TextFormat::printf("Write of field $%02X refused: %d data characters, at most %d allowed",
                                       fieldId, (int)data.size(), kMaxWriteData));
        return 0;
    }
    for (char c : data) {
        if (!isPrintable(c)) {
            log_.append(TextFormat::printf("Write of field $%02X refused: data byte $%02X is not a printable character",
                                           fieldId, static_cast<uint8_t>(c)));
            return 0;
        }
    }
    std::vector<uint8_t> frame{fieldId, 'N'};
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(kCR);
    if (!deliverFrame(frame.data(), frame.size())) return 0;
    if (!isStoreCommand(fieldId, data)) return 1;
    // The sensor takes this long to keep its values, and the cable powers it: a store counts
    // only when the port was still there at the end of it.
    if (!pause(kStoreTimeMs)) return 0;
    return portStillThere("a store command") ? 1 : 0;
}

bool SensorComm::isStoreCommand(uint8_t fieldId, const std::string& data) {
    return data.empty() && (fieldId == 'C' || fieldId == 'E');
}

// The type follows from the version: until a connect has read it, neither is known, so no page
// takes the sensor now on the port for the one connected before.
int SensorComm::connectSensor() {
    setVersion({});
    sensorType_ = 3;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        bool switchedOff = switchRts(0);
        if (!pause(kPowerOffMs)) return 0;
        connectCycledPower_ = switchRts(1) && switchedOff;
        sendFrame(kWakeUpFrame, sizeof kWakeUpFrame, true);
        for (int i = 0; i < kWakeUpRepeats && !interrupted(); ++i) sendFrame(kWakeUpFrame, sizeof kWakeUpFrame, false);
        if (interrupted()) return 0;
        std::string version;
        if (readField('V', &version) == 1) {
            setVersion(version);
            return version.size() >= 2 ? detectSensorType() : 0;
        }
    }
    return 0;
}

// A sensor that never falls silent (the position stream) would keep this collecting for
// ever: it stops at a byte limit or a time limit, and says so in the log.
int SensorComm::rawExchange(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* collected) {
    collected->clear();
    for (uint8_t byte : bytes) {
        WriteResult written = port_->write(&byte, 1);
        if (written.status == WriteResult::Status::Failed) {
            reportLinkFailure("WriteFile", written.error);  // the port has gone: nothing more goes out
            return 1;
        }
        if (written.status == WriteResult::Status::Cancelled) break;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRawExchangeTimeLimitMs);
    for (;;) {
        if (collected->size() >= kRawExchangeByteLimit || std::chrono::steady_clock::now() >= deadline) {
            log_.append(TextFormat::printf("Raw exchange stopped after %d bytes: the sensor did not fall silent",
                                           (int)collected->size()));
            break;
        }
        ReadResult read = port_->readByte();
        if (read.status == ReadResult::Status::Failed && !interrupted()) reportLinkFailure("ReadFile", read.error);
        if (read.status != ReadResult::Status::Byte) break;
        collected->push_back(read.byte);
    }
    return 1;
}

int SensorComm::readPosition(RequestCompletion* sample) {
    if (int error = port_->purge(kPurgeRxClear)) {
        if (!interrupted()) reportLinkFailure("PurgeComm", error);
        return 0;
    }
    std::vector<uint8_t> frame = receiveFrame(kSampleLength);
    // The purge lands anywhere in a stream that never pauses: the tail of a cut sample ends
    // in CR too soon, and the next sample is whole.
    if (!frame.empty() && frame.size() < kSampleLength && frame.back() == kCR)
        frame = receiveFrame(kSampleLength);
    if (frame.size() != kSampleLength || frame[8] != kCR) return 0;
    std::string digits(frame.begin(), frame.begin() + 8);
    if (!isHexText(digits)) return 0;  // a garbled sample is no position
    sample->positionWord = hexToValue(digits);
    int32_t value = static_cast<int32_t>(sample->positionWord);
    int bits = bitCount_;
    for (int shift = 0; bits < 32 && shift < 32 - bits; ++shift) value >>= 1;  // keeps the sign
    sample->position = value * positionScale_.load();
    sample->positionTime = std::chrono::steady_clock::now();
    return 1;
}

bool SensorComm::setRts(int release) {
    int error = onWorker([this, release] { return switchRts(release) ? 0 : 1; }, -1);
    if (error < 0) logRtsFailure(release, EBADF);
    return error == 0;
}

bool SensorComm::switchRts(int release) {
    int error = port_ ? port_->setRts(release != 1) : EBADF;
    if (error) logRtsFailure(release, error);
    return error == 0;
}

void SensorComm::logRtsFailure(int release, int error) {
    log_.append(TextFormat::printf("Error in EscapeCommFunction %s. Error = %d", release == 1 ? "CLRRTS" : "SETRTS", error));
}

// ---------------------------------------------------------------- type detection

int SensorComm::detectSensorType() {
    int type = 3;
    int revision = static_cast<int>(hexToValue(getVersion().substr(0, 2)) & 0xFF);
    int low[3] = {0, 0, 0};
    int high[3] = {0, 0, 0};
    RegistryConfig config;
    std::string key = std::string(RegistryConfig::kProductKey) + "\\Firmware Rev Bounds";
    if (config.setStorage(key.c_str(), 0) == 1) {
        for (int i = 0; i < 3; ++i) {
            low[i] = static_cast<int>(config.getValue(TextFormat::printf("Type%dLow", i).c_str(), 0L) & 0xFF);
            high[i] = static_cast<int>(config.getValue(TextFormat::printf("Type%dHigh", i).c_str(), 0L) & 0xFF);
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (low[i] <= revision && revision <= high[i]) {
            type = i;
            break;
        }
    }
    sensorType_ = type;
    if (type != 3) {
        log_.append(TextFormat::printf("SSI Type: %d", type));
        return 1;
    }
    log_.append("SSY Type: Unknown");
    return 0;
}

}  // namespace veltrano
