/*
 * Models a sensor on a serial line. Host bytes enter through receive, which cuts them into frames
 * at carriage returns; handleFrame changes fields or queues an answer, and takeByte hands out
 * bytes once their arrival time has come. There is no thread: mode, finished stores and the
 * position stream are worked out from the clock during calls. Public calls take lock_ around the
 * shared state, and the private helpers expect it held. Unless the sensor is always powered, the
 * host must release RTS and send PROG within the wake-up window before it can read, write or store
 * fields.
 */
#include "SimulatedSensor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "../platform/SystemError.h"
#include "../platform/TimeScale.h"
#include "../text/NumberText.h"
#include "SensorFactoryValues.h"
#include "SimulatedDevicePort.h"

namespace veltrano {

namespace {

constexpr long kBootMs = 20;         // bytes before this are lost
constexpr long kWakeWindowMs = 500;  // "PROG" after this no longer wakes it
constexpr long kSlowAnswerMs = 300;
constexpr int kSetUpBaud = 4800;
constexpr int kStreamBaud = 38400;
constexpr size_t kMaxFrame = 64;

// A new SimFault needs a row here, because simFaultName uses at, which throws for a missing one.
const std::map<SimFault, const char*> kFaultNames = {
    {SimFault::None, "none"},           {SimFault::Silent, "silent"},
    {SimFault::Garbage, "garbage"},     {SimFault::DropByte, "drop-byte"},
    {SimFault::ExtraByte, "extra-byte"}, {SimFault::SlowAnswer, "slow"},
    {SimFault::Vanish, "vanish"},       {SimFault::UnplugOnStore, "unplug-on-store"},
    {SimFault::UnplugAfterFrames, "unplug-after-frames"}, {SimFault::ForgetWrite, "forget-write"},
    {SimFault::IgnoreWrites, "ignore-writes"},
};

long hexPrefix(const std::string& text, size_t from, size_t count) {
    if (text.size() < from + count) return 0;
    return std::strtol(text.substr(from, count).c_str(), nullptr, 16);
}

// FFFC18 is 16776216, and less 16777216 that is -1000. Only a text starting with FF counts as
// negative.
long offsetCounts(const std::string& text) {
    long value = std::strtol(text.c_str(), nullptr, 16);
    if (text.size() >= 2 && (text[0] == 'F' || text[0] == 'f') && (text[1] == 'F' || text[1] == 'f'))
        value -= 0x1000000;  // 24-bit two's complement, as the program reads it
    return value;
}

}  // namespace

const char* simFaultName(SimFault fault) { return kFaultNames.at(fault); }

std::optional<SimFault> simFaultByName(const std::string& name) {
    for (const auto& [fault, text] : kFaultNames)
        if (name == text) return fault;
    return std::nullopt;
}

// working_ must stay declared before stored_, which copies it during construction. Without
// alwaysPowered the sensor starts off and waits for RTS to be released.
SimulatedSensor::SimulatedSensor(Options options)
    : options_(options),
      working_(SensorFactoryValues::forType(options.type)),
      stored_(working_),
      epoch_(Clock::now()) {
    if (options_.alwaysPowered) powerUp(Clock::now());
}

// Allows one port at a time; the port's destructor frees the place through releasePort. The
// guarded block ends before setRtsAsserted, which locks the same non-recursive mutex and would
// deadlock inside it.
std::unique_ptr<SerialPort> SimulatedSensor::openPort(int* error) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (fault_ == SimFault::Vanish) {
            *error = SystemError::kNoDevice;  // the adapter is unplugged: its device is gone
            return nullptr;
        }
        if (portOpen_) {
            *error = SystemError::kPortHeld;
            return nullptr;
        }
        portOpen_ = true;
    }
    *error = 0;
    // Opening a port raises RTS, and with this cable RTS switches the sensor off.
    setRtsAsserted(true);
    return std::make_unique<SimulatedDevicePort>(this);
}

void SimulatedSensor::releasePort() {
    std::lock_guard<std::mutex> guard(lock_);
    portOpen_ = false;
}

std::chrono::nanoseconds SimulatedSensor::byteTime(int baud) const {
    auto real = std::chrono::nanoseconds(10LL * 1000000000LL / baud);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(real * TimeScale::factor());
}

// Completes a store whose time has passed. No timer does this, so it has to run before code that
// cancels a store or changes stored_; otherwise a finished store could be dropped or overwrite a
// newer value.
void SimulatedSensor::settleStore(Clock::time_point now) {
    if (storing_ && now >= storeDoneAt_) {
        stored_ = std::move(*storing_);
        storing_.reset();
    }
}

// Const readers can't move a finished store into stored_, so they look at it in place. The
// reference is good only under lock_.
const std::map<char, std::string>& SimulatedSensor::keptValues(Clock::time_point now) const {
    return storing_ && now >= storeDoneAt_ ? *storing_ : stored_;
}

// Settling comes before the reload so that working_ starts from the newest stored values. Writes
// that weren't stored, partial frames and unread answers are lost here.
void SimulatedSensor::powerUp(Clock::time_point now) {
    settleStore(now);
    powered_ = true;
    awake_ = false;
    poweredAt_ = now;
    working_ = stored_;
    input_.clear();
    output_.clear();
    streamConsumed_ = 0;
}

SimulatedSensor::Clock::time_point SimulatedSensor::streamStart() const {
    return poweredAt_ + TimeScale::scaledMs(kWakeWindowMs);
}

// The order of the tests sets the priority: an awake sensor stays in set-up mode until its power
// goes, and an always powered one never streams. Bit 0x04 of the first two digits of D decides the
// rest: 040819 streams, 000819 stays quiet.
SimulatedSensor::Mode SimulatedSensor::modeAt(Clock::time_point now) const {
    if (!powered_) return Mode::Off;
    if (awake_) return Mode::SetUp;
    if (options_.alwaysPowered) return Mode::Running;
    if (now < streamStart()) return Mode::Starting;
    auto flags = hexPrefix(working_.count('D') ? working_.at('D') : std::string(), 0, 2);
    return (flags & 0x04) ? Mode::Streaming : Mode::Running;
}

int SimulatedSensor::sensorBaud(Clock::time_point now) const {
    return modeAt(now) == Mode::Streaming ? kStreamBaud : kSetUpBaud;
}

SimulatedSensor::Mode SimulatedSensor::mode() const {
    std::lock_guard<std::mutex> guard(lock_);
    return modeAt(Clock::now());
}

// Asserted means power off. Releasing RTS boots the sensor only if it was off, so a repeated
// release doesn't restart the wake-up window.
void SimulatedSensor::setRtsAsserted(bool asserted) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (options_.alwaysPowered) return;
        settleStore(Clock::now());
        if (asserted) {
            storing_.reset();  // switched off before its values were kept
            powered_ = false;
            awake_ = false;
            output_.clear();
            input_.clear();
        } else if (!powered_) {
            powerUp(Clock::now());
        }
        changed();
    }
    outputChanged_.notify_all();
}

void SimulatedSensor::receive(const uint8_t* bytes, size_t length, int hostBaud) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto now = Clock::now();
        settleStore(now);
        Mode mode = modeAt(now);
        // Without wire time all wake-up frames arrive at once, so only a timed wire shows the boot.
        bool booting = options_.wireTime && now < poweredAt_ + TimeScale::scaledMs(kBootMs);
        if (mode == Mode::Off || booting) return;
        if (hostBaud != sensorBaud(now)) {
            input_.clear();  // framing errors: nothing of it is understood
            return;
        }
        for (size_t i = 0; i < length; ++i) {
            if (bytes[i] != '\r') {
                input_ += static_cast<char>(bytes[i]);
                if (input_.size() > kMaxFrame) input_.clear();
                continue;
            }
            ++framesReceived_;
            handleFrame(input_, now);
            // Counts after the frame was handled, so the frame that uses up the count still takes
            // effect.
            if (input_ != "PROG") countFrameTowardsUnplug();
            input_.clear();
        }
        changed();
    }
    outputChanged_.notify_all();
}

// Takes a frame without its carriage return: LA answers with field L, LNR21000 writes R21000 to
// it, and EN starts a store. The mode is worked out per frame, so commands behind PROG in the same
// chunk already find set-up mode. Only reads of existing fields are answered.
void SimulatedSensor::handleFrame(const std::string& frame, Clock::time_point now) {
    Mode mode = modeAt(now);
    if (frame == "PROG") {
        if (mode == Mode::Starting || (mode == Mode::Running && options_.alwaysPowered)) awake_ = true;
        return;
    }
    if (mode != Mode::SetUp || frame.size() < 2) return;
    char id = frame[0];
    char operation = frame[1];
    if (operation == 'A' && frame.size() == 2) {
        auto field = working_.find(id);
        if (field != working_.end()) answer(field->second + "\r", now);
        return;
    }
    if (operation != 'N') return;
    std::string data = frame.substr(2);
    // 'E' keeps the values on every type (it ends a restore); 'C' on types 0 and 2 only.
    char storeCommand = options_.type == 1 ? 'E' : 'C';
    if ((id == storeCommand || id == 'E') && data.empty()) {
        if (fault_ == SimFault::UnplugOnStore) {
            fault_ = SimFault::Vanish;
            return;
        }
        // The snapshot is taken now and kept later, so writes during kStoreMs don't join it.
        // Another store command in that time replaces it and restarts the wait.
        storing_ = working_;
        if (fault_ == SimFault::ForgetWrite && lastWritten_ && stored_.count(lastWritten_))
            (*storing_)[lastWritten_] = stored_[lastWritten_];
        lastWritten_ = 0;
        storeDoneAt_ = now + TimeScale::scaledMs(kStoreMs);
    } else if (id != 'V' && working_.count(id) && fault_ != SimFault::IgnoreWrites) {
        working_[id] = data;
        lastWritten_ = id;
    }
}

// The cable that comes out takes the sensor's power with it: a store still under way is lost.
void SimulatedSensor::countFrameTowardsUnplug() {
    // With a count of 2 the first frame leaves 1 and returns; the second reaches 0 and the port
    // vanishes. A count of -1 does not fire.
    if (fault_ != SimFault::UnplugAfterFrames || faultAnswers_ <= 0 || --faultAnswers_ > 0) return;
    fault_ = SimFault::Vanish;
    storing_.reset();
}

void SimulatedSensor::answer(std::string reply, Clock::time_point now) {
    // Copied before the countdown so that the last counted answer still suffers the fault: Silent
    // with a count of 1 loses one answer, and the next is normal. UnplugAfterFrames is left out
    // because frames use up its count.
    SimFault fault = fault_;
    if (fault != SimFault::UnplugAfterFrames && faultAnswers_ > 0 && --faultAnswers_ == 0) fault_ = SimFault::None;
    auto from = now;
    switch (fault) {
    case SimFault::Silent:
    case SimFault::Vanish: return;
    case SimFault::UnplugOnStore:
    case SimFault::UnplugAfterFrames:
    case SimFault::ForgetWrite:
    case SimFault::IgnoreWrites: break;
    case SimFault::Garbage: reply = "\x15?\x7f\x02\x91=\xfe#\x10!"; break;
    case SimFault::DropByte: reply.erase(0, 1); break;
    case SimFault::ExtraByte: reply.insert(0, "#"); break;
    case SimFault::SlowAnswer: from += TimeScale::scaledMs(kSlowAnswerMs); break;
    case SimFault::None: break;
    }
    queueBytes(reply, from);
}

void SimulatedSensor::queueBytes(const std::string& bytes, Clock::time_point from) {
    // A reply lines up behind the last queued byte. This keeps arrival times in order, which
    // takeByte relies on when it checks the front alone.
    auto at = output_.empty() ? from : std::max(from, output_.back().at);
    for (char c : bytes) {
        if (options_.wireTime) at += byteTime(kSetUpBaud);
        output_.push_back({static_cast<uint8_t>(c), at});
    }
}

SimulatedSensor::Next SimulatedSensor::takeByte(int hostBaud) {
    std::lock_guard<std::mutex> guard(lock_);
    auto now = Clock::now();
    Next next;
    next.version = version_;
    if (modeAt(now) == Mode::Streaming) {
        auto bt = byteTime(kStreamBaud);
        // Stream bytes are counted, not queued: whole byte times since the start tell how many
        // have arrived, streamConsumed_ how many were taken. A slow reader gets the backlog in
        // order.
        long long arrived = (now - streamStart()) / bt;
        if (streamConsumed_ < arrived) {
            uint8_t byte = streamByte(streamConsumed_++);
            next.byte = hostBaud == kStreamBaud ? byte : static_cast<uint8_t>(byte | 0x80);
        } else {
            next.expectedAt = streamStart() + bt * (streamConsumed_ + 1);
        }
        return next;
    }
    if (output_.empty()) return next;
    if (output_.front().at > now) {
        next.expectedAt = output_.front().at;
        return next;
    }
    uint8_t byte = output_.front().byte;
    output_.pop_front();
    // A reply sent at 4800 baud read at another speed arrives as noise.
    next.byte = hostBaud == kSetUpBaud ? byte : static_cast<uint8_t>(byte | 0x80);
    return next;
}

void SimulatedSensor::discardOutput() {
    std::lock_guard<std::mutex> guard(lock_);
    auto now = Clock::now();
    output_.clear();
    // Skips to the present, which can lie inside a frame, so the next byte read may be a middle
    // digit.
    if (modeAt(now) == Mode::Streaming) streamConsumed_ = (now - streamStart()) / byteTime(kStreamBaud);
}

// Computes one byte of a nine-byte frame at the moment it is read. With type 0's factory A, N and
// D and the magnet at 250 mm, 25000 counts less 400 is 24600; 25 bits shifted up by 7 give
// 00300C00 and a carriage return.
uint8_t SimulatedSensor::streamByte(long long index) const {
    long long frame = index / 9;
    int position = static_cast<int>(index % 9);
    if (position == 8) return '\r';
    // The digits of a frame share the time of its start, so a sweeping magnet can't mix two
    // positions in one value.
    auto sampledAt = streamStart() + byteTime(kStreamBaud) * (frame * 9);
    const std::string& format = working_.count('D') ? working_.at('D') : std::string("000019");
    int bits = static_cast<int>(hexPrefix(format, format.size() >= 2 ? format.size() - 2 : 0, 2));
    long resolutionUm = std::strtol(working_.count('A') ? working_.at('A').c_str() : "1", nullptr, 10);
    // Keeps the division below away from zero when A holds 0 or no number.
    if (resolutionUm <= 0) resolutionUm = 1;
    long long counts = std::llround(magnetAt(sampledAt) * 1000.0 / resolutionUm);
    counts -= working_.count('N') ? offsetCounts(working_.at('N')) : 0;
    uint32_t word = static_cast<uint32_t>(counts);
    // The mask keeps a negative count in two's complement at the given width. Widths of 0 or from
    // 32 up skip this, as a shift by 32 or more is undefined.
    if (bits > 0 && bits < 32) word = (word & ((1u << bits) - 1)) << (32 - bits);
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", word);
    return static_cast<uint8_t>(digits[position]);
}

// The length starts at the third character of L: P22540 gives 2540 mm. The sine sweeps between a
// tenth and nine tenths of it, 254 to 2286 mm, every 6 seconds of unscaled time.
double SimulatedSensor::magnetAt(Clock::time_point t) const {
    if (heldMagnet_) return *heldMagnet_;
    const std::string& length = working_.count('L') ? working_.at('L') : std::string("  1000");
    double stroke = length.size() > 2 ? NumberText::atof(length.substr(2)) : 1000.0;
    double seconds = std::chrono::duration<double>(t - epoch_).count();
    return stroke * (0.5 + 0.4 * std::sin(2.0 * std::numbers::pi * seconds / 6.0));
}

// The version is compared under lock_, so a change made since takeByte returned it ends the wait
// at once.
void SimulatedSensor::waitForOutput(Clock::time_point until, unsigned long long version) {
    std::unique_lock<std::mutex> guard(lock_);
    outputChanged_.wait_until(guard, until, [&] { return version_ != version; });
}

void SimulatedSensor::wakeWaiters() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        changed();
    }
    outputChanged_.notify_all();
}

bool SimulatedSensor::vanished() const {
    std::lock_guard<std::mutex> guard(lock_);
    return fault_ == SimFault::Vanish;
}

void SimulatedSensor::setFault(SimFault fault, int answers) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Settling first saves a store that is already finished; Vanish then drops just one still
        // under way.
        settleStore(Clock::now());
        if (fault == SimFault::Vanish) storing_.reset();
        fault_ = fault;
        faultAnswers_ = fault == SimFault::None ? -1 : answers;
        changed();
    }
    outputChanged_.notify_all();
}

SimFault SimulatedSensor::fault() const {
    std::lock_guard<std::mutex> guard(lock_);
    return fault_;
}

std::string SimulatedSensor::workingField(char id) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = working_.find(id);
    return found == working_.end() ? std::string() : found->second;
}

std::string SimulatedSensor::storedField(char id) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto& kept = keptValues(Clock::now());
    auto found = kept.find(id);
    return found == kept.end() ? std::string() : found->second;
}

// On a powered sensor the value reaches working_ at the next power-up. A store still under way
// replaces it on completion.
void SimulatedSensor::setStoredField(char id, const std::string& value) {
    std::lock_guard<std::mutex> guard(lock_);
    settleStore(Clock::now());
    stored_[id] = value;
    if (!powered_) working_[id] = value;
}

void SimulatedSensor::setWorkingField(char id, const std::string& value) {
    std::lock_guard<std::mutex> guard(lock_);
    working_[id] = value;
}

std::map<char, std::string> SimulatedSensor::workingFields() const {
    std::lock_guard<std::mutex> guard(lock_);
    return working_;
}

std::map<char, std::string> SimulatedSensor::storedFields() const {
    std::lock_guard<std::mutex> guard(lock_);
    return keptValues(Clock::now());
}

// Stream bytes not yet read move too, since they are computed on reading. The position isn't
// limited to the measuring length.
void SimulatedSensor::holdMagnetAt(double millimetres) {
    std::lock_guard<std::mutex> guard(lock_);
    heldMagnet_ = millimetres;
}

double SimulatedSensor::magnetPosition() const {
    std::lock_guard<std::mutex> guard(lock_);
    return magnetAt(Clock::now());
}

int SimulatedSensor::framesReceived() const {
    std::lock_guard<std::mutex> guard(lock_);
    return framesReceived_;
}

}  // namespace veltrano
