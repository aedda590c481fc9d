/*
 * Presents a SimulatedSensor as a serial port and reports a vanished sensor as EIO. Writes wait
 * out their wire time before the sensor receives the bytes, and reads alternate between asking for
 * a byte and waiting for output. The sensor gets the current baud rate with each transfer and must
 * outlive the port, which releases its place on destruction.
 */
#include "SimulatedSensorPort.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include "../platform/TimeScale.h"
#include "SimulatedSensor.h"

namespace veltrano {

using Clock = std::chrono::steady_clock;

SimulatedSensorPort::SimulatedSensorPort(SimulatedSensor* sensor) : sensor_(sensor) {}

SimulatedSensorPort::~SimulatedSensorPort() { sensor_->releasePort(); }

int SimulatedSensorPort::applyLineSettings(const LineSettings& settings) {
    if (sensor_->vanished()) return EIO;
    // Other rates leave the current one in place, so the divisor in write stays above zero.
    if (settings.baudRate != 4800 && settings.baudRate != 38400 && settings.baudRate != 19200) return EINVAL;
    baudRate_ = settings.baudRate;
    return 0;
}

int SimulatedSensorPort::applyTimeouts(const Timeouts& timeouts) {
    if (sensor_->vanished()) return EIO;
    timeouts_ = timeouts;
    return 0;
}

int SimulatedSensorPort::setQueueSizes(int, int) { return sensor_->vanished() ? EIO : 0; }

ReadResult SimulatedSensorPort::readByte() {
    auto deadline = Clock::now() + TimeScale::scaledMs(timeouts_.readTotalConstantMs + timeouts_.readTotalMultiplierMs);
    for (;;) {
        if (cancelled_) return ReadResult::cancelled();
        if (sensor_->vanished()) return ReadResult::failed(EIO);
        // Asking comes before the deadline check, so a byte that has already arrived is returned
        // even with a time-out of 0.
        auto next = sensor_->takeByte(baudRate_);
        if (next.byte) return ReadResult::ofByte(*next.byte);
        auto now = Clock::now();
        if (now >= deadline) return ReadResult::timeout();
        // Wakes at the next byte's arrival if that comes before the deadline; the loop then asks
        // again.
        auto until = next.expectedAt ? std::min(deadline, *next.expectedAt) : deadline;
        sensor_->waitForOutput(until, next.version);
    }
}

WriteResult SimulatedSensorPort::write(const uint8_t* bytes, size_t length) {
    if (cancelled_) return WriteResult::cancelled(0);
    if (sensor_->vanished()) return WriteResult::failed(0, EIO);
    // The bytes reach the sensor once they have crossed the wire.
    auto wire = std::chrono::nanoseconds(10LL * 1000000000LL / baudRate_) * static_cast<long long>(length);
    auto scaled = std::chrono::duration_cast<std::chrono::nanoseconds>(wire * TimeScale::factor());
    if (sensor_->wireTime()) std::this_thread::sleep_for(scaled);
    sensor_->receive(bytes, length, baudRate_);
    return WriteResult::done(length);
}

int SimulatedSensorPort::purge(unsigned flags) {
    if (sensor_->vanished()) return EIO;
    // Either receive flag drops unread input. Transmit flags need no work, as write keeps nothing
    // back.
    if (flags & (kPurgeRxAbort | kPurgeRxClear)) sensor_->discardOutput();
    return 0;
}

int SimulatedSensorPort::setRts(bool asserted) {
    if (sensor_->vanished()) return EIO;
    sensor_->setRtsAsserted(asserted);
    return 0;
}

int SimulatedSensorPort::drain() { return sensor_->vanished() ? EIO : 0; }

// Setting the flag before the wake-up lets the woken reader see it. Reads and writes keep
// returning cancelled until resume.
void SimulatedSensorPort::cancel() {
    cancelled_ = true;
    sensor_->wakeWaiters();
}

void SimulatedSensorPort::resume() { cancelled_ = false; }

}  // namespace veltrano
