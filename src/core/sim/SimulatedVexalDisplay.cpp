/*
 * Plays a display at the far end of a serial line, in memory and under one mutex. Bytes from the
 * host gather in input_ until a carriage return; the finished frame is carried out at once and its
 * answer waits in output_ until the host takes it byte by byte. A reader that finds nothing hands
 * the version from takeByte to waitForOutput, which wakes once that version has moved on. The
 * silent, refusing and wrong-node faults act while a frame is handled, so answers already queued
 * stay.
 */
#include "SimulatedVexalDisplay.h"

#include <cmath>
#include <cstdio>

#include "../platform/SystemError.h"
#include "../text/NumberText.h"
#include "../text/TextFormat.h"
#include "SimulatedDevicePort.h"

namespace veltrano {

namespace {
constexpr int kDisplayBaud = 19200;
constexpr size_t kMaxFrame = 32;
}  // namespace

SimulatedVexalDisplay::SimulatedVexalDisplay(int node) : node_(node) {
    // Swings between 50 and 950 around 500, there and back in about 12.6 seconds (4π).
    position_ = [this] {
        double seconds = std::chrono::duration<double>(Clock::now() - epoch_).count();
        return 500.0 + 450.0 * std::sin(seconds / 2.0);
    };
}

std::unique_ptr<SerialPort> SimulatedVexalDisplay::openPort(int* error) {
    std::lock_guard<std::mutex> guard(lock_);
    if (portOpen_) {
        *error = SystemError::kPortHeld;
        return nullptr;
    }
    portOpen_ = true;
    *error = 0;
    return std::make_unique<SimulatedDevicePort>(this);
}

void SimulatedVexalDisplay::releasePort() {
    std::lock_guard<std::mutex> guard(lock_);
    portOpen_ = false;
}

void SimulatedVexalDisplay::setPositionSource(std::function<double()> source) {
    std::lock_guard<std::mutex> guard(lock_);
    // handleFrame calls the source with lock_ held, so a source must not call back into this
    // object: the mutex is not recursive.
    position_ = std::move(source);
}

void SimulatedVexalDisplay::setFault(Fault fault) {
    std::lock_guard<std::mutex> guard(lock_);
    fault_ = fault;
}

bool SimulatedVexalDisplay::vanished() const {
    std::lock_guard<std::mutex> guard(lock_);
    return fault_ == Fault::Vanish;
}

void SimulatedVexalDisplay::acknowledgeOnly(int count) {
    std::lock_guard<std::mutex> guard(lock_);
    // Compared with the count of all commands so far: 2 refuses the third command, a negative
    // value lifts the limit.
    acknowledgeLimit_ = count;
}

std::string SimulatedVexalDisplay::code() const {
    std::lock_guard<std::mutex> guard(lock_);
    return code_;
}

int SimulatedVexalDisplay::dataBits() const {
    std::lock_guard<std::mutex> guard(lock_);
    return dataBits_;
}

std::string SimulatedVexalDisplay::resolution() const {
    std::lock_guard<std::mutex> guard(lock_);
    return resolution_;
}

int SimulatedVexalDisplay::commandsReceived() const {
    std::lock_guard<std::mutex> guard(lock_);
    return commands_;
}

int SimulatedVexalDisplay::readsAnswered() const {
    std::lock_guard<std::mutex> guard(lock_);
    return reads_;
}

void SimulatedVexalDisplay::receive(const uint8_t* bytes, size_t length, int hostBaud) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (hostBaud != kDisplayBaud) {
            input_.clear();  // not understood at another speed
            return;
        }
        for (size_t i = 0; i < length; ++i) {
            if (bytes[i] != '\r') {
                input_ += static_cast<char>(bytes[i]);
                // The 33rd character without a carriage return empties the buffer, and gathering
                // starts anew with the next one.
                if (input_.size() > kMaxFrame) input_.clear();
                continue;
            }
            handleFrame(input_);
            input_.clear();
        }
        ++version_;
    }
    changed_.notify_all();
}

void SimulatedVexalDisplay::handleFrame(const std::string& frame) {
    // With WrongNode, node 1 listens for "$2", so a frame for "$1" is dropped unanswered and
    // uncounted.
    int node = fault_ == Fault::WrongNode ? node_ + 1 : node_;
    if (frame.size() < 3 || frame[0] != '$' || frame[1] != static_cast<char>('0' + node)) return;
    std::string command = frame.substr(2);
    // Counted before the fault checks, so silent and refused commands count too.
    ++commands_;
    if (fault_ == Fault::Silent) return;
    bool acknowledged = fault_ != Fault::NoAcknowledge && (acknowledgeLimit_ < 0 || commands_ <= acknowledgeLimit_);
    if (!acknowledged) {
        answer("?");
        return;
    }
    if (command == "RD") {
        std::string text = TextFormat::printf("%.1f", position_());
        ++reads_;
        answer("*" + text);
        return;
    }
    // "SXTSSIGRAY" stores "GRAY" and "SXB25" stores 25; a command with none of these prefixes
    // changes nothing but is still acknowledged.
    if (command.rfind("SXTSSI", 0) == 0) code_ = command.substr(6);
    else if (command.rfind("SXB", 0) == 0) dataBits_ = static_cast<int>(NumberText::atof(command.substr(3)));
    else if (command.rfind("SPR", 0) == 0) resolution_ = command.substr(3);
    answer("*");
}

void SimulatedVexalDisplay::answer(const std::string& text) {
    for (char c : text) output_.push_back(static_cast<uint8_t>(c));
    output_.push_back('\r');
}

SimulatedDevice::Next SimulatedVexalDisplay::takeByte(int hostBaud) {
    std::lock_guard<std::mutex> guard(lock_);
    Next next;
    // Read under the same lock as the queue, so an answer that arrives before the caller starts to
    // wait changes the version and is not missed.
    next.version = version_;
    if (output_.empty()) return next;
    uint8_t byte = output_.front();
    output_.pop_front();
    // At another speed the byte comes garbled: '*' (0x2A) is read as 0xAA.
    next.byte = hostBaud == kDisplayBaud ? byte : static_cast<uint8_t>(byte | 0x80);
    return next;
}

void SimulatedVexalDisplay::discardOutput() {
    std::lock_guard<std::mutex> guard(lock_);
    output_.clear();
}

void SimulatedVexalDisplay::waitForOutput(Clock::time_point until, unsigned long long version) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait_until(guard, until, [&] { return version_ != version; });
}

void SimulatedVexalDisplay::wakeWaiters() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Without a new version the waiters would find their condition still false and sleep on.
        ++version_;
    }
    changed_.notify_all();
}

}  // namespace veltrano
