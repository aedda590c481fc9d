#pragma once

#include <atomic>

#include "../serial/SerialPort.h"

namespace veltrano {

class SimulatedSensor;

// The serial port a simulated sensor hangs on: the same calls and time-outs as a real port,
// with the sensor's answers arriving as its model says (and its faults on demand).
class SimulatedSensorPort : public SerialPort {
public:
    explicit SimulatedSensorPort(SimulatedSensor* sensor);
    ~SimulatedSensorPort() override;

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

private:
    SimulatedSensor* sensor_;
    std::atomic<int> baudRate_{4800};
    Timeouts timeouts_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace veltrano
