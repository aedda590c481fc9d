#pragma once

#include <atomic>

#include "../serial/SerialPort.h"

namespace veltrano {

class SimulatedDevice;

// The serial port a simulated device hangs on: the same calls and time-outs as a real port,
// with the device's answers arriving as its model says (and its faults on demand).
class SimulatedDevicePort : public SerialPort {
public:
    explicit SimulatedDevicePort(SimulatedDevice* device);
    ~SimulatedDevicePort() override;

    int applyLineSettings(const LineSettings& settings) override;
    int applyTimeouts(const Timeouts& timeouts) override;
    int setQueueSizes(int inputBytes, int outputBytes) override;
    ReadResult readByte() override;
    WriteResult write(const uint8_t* bytes, size_t length) override;
    int purge(unsigned flags) override;
    int setRts(bool asserted) override;
    int drain() override;
    void cancel() override;
    void resume() override;
    int hangUpError() override;

private:
    SimulatedDevice* device_;
    std::atomic<int> baudRate_{4800};
    Timeouts timeouts_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace veltrano
