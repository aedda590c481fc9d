/*
 * Drives a serial display with short commands that it answers with '*'. openLink opens and sets up
 * the port, runs the start-up commands on the caller's thread and then starts a worker. After that
 * the request methods just signal an event; the worker does the transfer and posts 1 or 0 to the
 * completion target. Commands go through sendFrame and answers through receiveFrame, so a port has
 * one user at a time: the caller before the worker starts, the worker afterwards. The destructor
 * asks the worker to quit and joins it before the port is released.
 */
#include "VexalLink.h"

#include <chrono>
#include <system_error>

#include "../config/RegistryConfig.h"
#include "../serial/PortMessage.h"
#include "../files/StringCatalogue.h"
#include "../text/TextFormat.h"

namespace veltrano {

namespace {
constexpr uint8_t kCR = 0x0D;
constexpr size_t kReadBuffer = 16;
// Sent in this order by initDisplay, which stops at the first command that is not acknowledged.
const char* const kStartUp[] = {"WE", "SdP3", "SPUMM", "SXAOFF", "SXE00000000", "SXeFFFFFFFF"};
// Must match the steps in settingsCommand, where any step from 3 upwards gives the resolution
// command.
constexpr int kSettingsSteps = 4;
}  // namespace

VexalLink::VexalLink(PortOpener& opener, CommHost& host) : opener_(opener), host_(host) {
    RegistryConfig config;
    // When the storage cannot be selected, the port name stays empty and the node stays 1.
    if (config.setStorage(RegistryConfig::kProductKey, 0) == 1) {
        portName_ = config.getValue("VexalComport", std::string("COM1"));
        // Just the low byte is kept, so a stored 257 becomes node 1.
        node_ = static_cast<int>(config.getValue("VexalNodeID", 1L) & 0xFF);
    }
}

VexalLink::~VexalLink() {
    if (worker_.joinable()) {
        // Quit is seen only when the worker returns to its wait, so a transfer under way is first
        // given kDestroyWaitMs to finish.
        events_.signal(kQuit);
        std::unique_lock<std::mutex> guard(endLock_);
        bool ended = ended_.wait_for(guard, std::chrono::milliseconds(kDestroyWaitMs), [this] { return !workerRunning_; });
        // The worker needs endLock_ to mark its end, so holding it across join would deadlock
        // after a timeout.
        guard.unlock();
        if (!ended) {  // a transfer hangs: cut it off rather than wait for ever
            // Set before the cancel, so the transfer that is cut off posts no completion to a
            // target that may be going away.
            stopping_ = true;
            if (port_) port_->cancel();
        }
        worker_.join();
    }
    // Released after the join, because the worker uses port_ without a lock.
    port_.reset();
}

// Node 1 with "WE" gives the bytes 24 31 57 45 0D in hex. The node is a single character, so it is
// a digit just for 0 to 9.
std::vector<uint8_t> VexalLink::frame(int node, const std::string& command) {
    std::vector<uint8_t> bytes;
    bytes.reserve(command.size() + 3);
    bytes.push_back('$');
    bytes.push_back(static_cast<uint8_t>('0' + node));
    for (char c : command) bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(kCR);
    return bytes;
}

// With code 'B', 25 data bits and resolution 5 the steps give "WE", "SXTSSIBIN", "SXB25" and
// "SPR0.005"; the last is 5 micrometres written in millimetres.
std::string VexalLink::settingsCommand(int step, uint8_t code, uint8_t dataBits, uint8_t resolution) {
    switch (step) {
    case 0: return "WE";
    case 1: return code == 'B' ? "SXTSSIBIN" : "SXTSSIGRAY";
    case 2: return TextFormat::printf("SXB%d", dataBits);
    default: return TextFormat::printf("SPR%01.03f", resolution * 0.001);
    }
}

std::string VexalLink::catalogueMessage(const CatalogueMessage& message) const {
    // The host's text comes first, then the built-in English one, then a bare "Error %d", so a
    // missing translation still yields a message.
    return message.format([this](int id) {
        std::string pattern = host_.catalogueText(id);
        return pattern.empty() ? StringCatalogue::english().text(id).value_or("Error %d") : pattern;
    });
}

// Transfer failures are shown to the user, from whichever thread runs the transfer; the host
// hands them to the window thread.
void VexalLink::report(const std::string& text) { host_.showMessage(text); }

int VexalLink::openLink() {
    int error = 0;
    port_ = opener_.openByName(portName_, &error);
    if (!port_) {
        report(catalogueMessage(PortMessage::of(101, portName_, error)));
        return status_;
    }
    if ((error = port_->applyLineSettings(LineSettings{19200}))) {
        report(catalogueMessage(PortMessage::of(102, portName_, error)));
        return 0;
    }
    if ((error = port_->applyTimeouts(Timeouts{}))) {
        report(catalogueMessage(PortMessage::of(103, portName_, error)));
        return 0;
    }
    if ((error = port_->setQueueSizes(128, 128))) {
        report(catalogueMessage(PortMessage::of(104, portName_, error)));
        return 0;
    }
    // Runs before the worker exists, so its answers cannot be taken by another reader of the port.
    status_ = initDisplay();
    if (status_ != 1) {
        report(catalogueMessage(CatalogueMessage(247, {portName_, (long long)node_})));
        return status_;
    }
    {
        // Set before the thread starts. Set afterwards, it could overwrite the false of a worker
        // that had already ended, and the destructor would wait its full time for nothing.
        std::lock_guard<std::mutex> guard(endLock_);
        workerRunning_ = true;
    }
    try {
        worker_ = std::thread([this] { workerLoop(); });
    } catch (const std::system_error& failure) {
        // No thread was created, so there is nobody to share the flag with and worker_ stays
        // unjoinable, which the destructor tests.
        workerRunning_ = false;
        status_ = 0;
        report(catalogueMessage(PortMessage::threadFailure(failure.code().value())));
        return 0;
    }
    return status_;
}

// post holds the same lock while it calls the target, so once this returns the old target is no
// longer used. For the same reason a target must not call this from inside postCompletion. Null
// turns completions off.
void VexalLink::setCompletionTarget(CompletionTarget* target, unsigned message) {
    std::lock_guard<std::mutex> guard(targetLock_);
    target_ = target;
    message_ = message;
}

void VexalLink::requestDisplayRead() { events_.signal(kReadDisplay); }

void VexalLink::requestSettings(uint8_t code, uint8_t dataBits, uint8_t resolution) {
    // The values are stored before the signal, so the worker wakes to the new ones.
    code_ = code;
    dataBits_ = dataBits;
    resolution_ = resolution;
    events_.signal(kSendSettings);
}

std::string VexalLink::getDisplayText() const {
    std::lock_guard<std::mutex> guard(textLock_);
    return displayText_;
}

void VexalLink::sendFrame(const std::vector<uint8_t>& bytes) {
    // Leftover bytes of an earlier answer would otherwise be read as the reply to this command. A
    // failed purge is reported, but the write still goes ahead.
    if (int error = port_->purge(kPurgeAll)) report(TextFormat::printf("Error in PurgeComm. Error = %d", error));
    WriteResult result = port_->write(bytes.data(), bytes.size());
    if (result.status == WriteResult::Status::Cancelled) return;
    if (result.status == WriteResult::Status::Failed) {
        report(TextFormat::printf("Error in WriteFile. Error = %d", result.error));
    } else if (result.written != bytes.size()) {
        report(TextFormat::printf("Byte count mismatch in WriteFile. Wrote = %d, Correct = %d,Error = %d",
                                  (int)result.written, (int)bytes.size(), result.error));
    }
}

// Returns what has arrived when a CR comes, the maximum is reached or a read gives no byte. The CR
// is included, and a short or empty result is how callers notice a silent display.
std::vector<uint8_t> VexalLink::receiveFrame(size_t maximum) {
    std::vector<uint8_t> buffer;
    while (buffer.size() < maximum) {
        ReadResult read = port_->readByte();
        if (read.status == ReadResult::Status::Failed) {
            report(TextFormat::printf("Error in ReadFile. Error = %d", read.error));
            break;
        }
        if (read.status != ReadResult::Status::Byte) break;
        buffer.push_back(read.byte);
        if (read.byte == kCR) break;
    }
    return buffer;
}

bool VexalLink::acknowledged(const std::string& command) {
    sendFrame(frame(node_, command));
    // Two bytes are expected, '*' and the one that closes the answer. Silence or a lone byte
    // counts as a refusal.
    std::vector<uint8_t> answer = receiveFrame(2);
    return answer.size() == 2 && answer[0] == '*';
}

int VexalLink::initDisplay() {
    for (const char* command : kStartUp)
        if (!acknowledged(command)) return 0;
    return 1;
}

int VexalLink::applySettings() {
    for (int step = 0; step < kSettingsSteps; ++step)
        if (!acknowledged(settingsCommand(step, code_, dataBits_, resolution_))) return 0;
    return 1;
}

void VexalLink::readDisplay() {
    {
        std::lock_guard<std::mutex> guard(textLock_);
        // Stands until a good answer replaces it, so a failed read does not leave an old position
        // on show. The lock is dropped before the transfer, so getDisplayText does not wait for
        // the port.
        displayText_ = "****";
    }
    sendFrame(frame(node_, "RD"));
    std::vector<uint8_t> answer = receiveFrame(kReadBuffer);
    int result = 0;
    if (answer.size() >= 2 && answer[0] == '*') {
        std::lock_guard<std::mutex> guard(textLock_);
        // Strips the leading '*' and the closing byte: '*', '1', '2', CR gives "12". The size test
        // above keeps this range valid, and an answer of two bytes gives an empty text.
        displayText_.assign(answer.begin() + 1, answer.end() - 1);
        result = 1;
    }
    // Posted after the text is stored and its lock released, so a target can fetch the new text
    // straight away.
    post(result);
}

void VexalLink::post(int result) {
    if (stopping_) return;
    std::lock_guard<std::mutex> guard(targetLock_);
    if (target_) target_->postCompletion(message_, result);
}

void VexalLink::workerLoop() {
    for (;;) {
        int request = events_.waitAny();
        if (request == kQuit) break;
        if (request == kReadDisplay) readDisplay();
        else post(applySettings());
    }
    // The flag changes under the lock the destructor waits with, so the wake-up cannot slip
    // between its test and its wait.
    std::lock_guard<std::mutex> guard(endLock_);
    workerRunning_ = false;
    ended_.notify_all();
}

}  // namespace veltrano
