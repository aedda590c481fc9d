/*
 * Turns serial port calls into calls on a SimulatedDevice and adds a port's timing and error
 * codes. A write sleeps for its time on the wire and then hands over the bytes; a read asks for a
 * byte and waits until output changes, the next byte is due or the time-out ends. The baud rate
 * goes along with each transfer, so the device can tell a speed mismatch. The port holds a plain
 * pointer, so the device must outlive it.
 */
#include "SimulatedDevicePort.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include "../platform/SystemError.h"
#include "../platform/TimeScale.h"
#include "SimulatedDevice.h"

namespace veltrano {

using Clock = std::chrono::steady_clock;

SimulatedDevicePort::SimulatedDevicePort(SimulatedDevice* device) : device_(device) {}

SimulatedDevicePort::~SimulatedDevicePort() { device_->releasePort(); }

int SimulatedDevicePort::applyLineSettings(const LineSettings& settings) {
    if (device_->vanished()) return SystemError::kDeviceGone;
    // A rate of 0 can't get in, which the division in write relies on.
    if (settings.baudRate != 4800 && settings.baudRate != 38400 && settings.baudRate != 19200) return EINVAL;
    baudRate_ = settings.baudRate;
    return 0;
}

int SimulatedDevicePort::applyTimeouts(const Timeouts& timeouts) {
    if (device_->vanished()) return SystemError::kDeviceGone;
    timeouts_ = timeouts;
    return 0;
}

int SimulatedDevicePort::setQueueSizes(int, int) { return device_->vanished() ? SystemError::kDeviceGone : 0; }

ReadResult SimulatedDevicePort::readByte() {
    // A one-byte read may take the constant plus one multiplier. The end is fixed once, so
    // wake-ups without a byte don't extend it.
    auto deadline = Clock::now() + TimeScale::scaledMs(timeouts_.readTotalConstantMs + timeouts_.readTotalMultiplierMs);
    for (;;) {
        if (cancelled_) return ReadResult::cancelled();
        if (device_->vanished()) return ReadResult::failed(SystemError::kDeviceGone);
        auto next = device_->takeByte(baudRate_);
        if (next.byte) return ReadResult::ofByte(*next.byte);
        auto now = Clock::now();
        if (now >= deadline) return ReadResult::timeout();
        auto until = next.expectedAt ? std::min(deadline, *next.expectedAt) : deadline;
        device_->waitForOutput(until, next.version);
    }
}

WriteResult SimulatedDevicePort::write(const uint8_t* bytes, size_t length) {
    if (cancelled_) return WriteResult::cancelled(0);
    if (device_->vanished()) return WriteResult::failed(0, SystemError::kDeviceGone);
    // The bytes reach the device once they have crossed the wire.
    auto wire = std::chrono::nanoseconds(10LL * 1000000000LL / baudRate_) * static_cast<long long>(length);
    auto scaled = std::chrono::duration_cast<std::chrono::nanoseconds>(wire * TimeScale::factor());
    // PROG and its carriage return are 5 bytes, about 10.4 ms at 4800 baud before scaling.
    if (device_->wireTime()) std::this_thread::sleep_for(scaled);
    device_->receive(bytes, length, baudRate_);
    if (device_->vanished()) return WriteResult::failed(0, SystemError::kDeviceGone);  // unplugged while the bytes were under way
    return WriteResult::done(length);
}

int SimulatedDevicePort::purge(unsigned flags) {
    if (device_->vanished()) return SystemError::kDeviceGone;
    if (flags & (kPurgeRxAbort | kPurgeRxClear)) device_->discardOutput();
    // The transmit side is always empty: a write returns once its bytes have crossed the wire.
    return 0;
}

int SimulatedDevicePort::setRts(bool asserted) {
    if (device_->vanished()) return SystemError::kDeviceGone;
    device_->setRtsAsserted(asserted);
    return 0;
}

int SimulatedDevicePort::drain() { return device_->vanished() ? SystemError::kDeviceGone : 0; }

// The flag goes up before the wake-up so that the woken reader finds it. It stays up, turning away
// later reads and writes, until resume.
void SimulatedDevicePort::cancel() {
    cancelled_ = true;
    device_->wakeWaiters();
}

void SimulatedDevicePort::resume() { cancelled_ = false; }

int SimulatedDevicePort::hangUpError() { return device_->vanished() ? SystemError::kDeviceGone : 0; }

}  // namespace veltrano
