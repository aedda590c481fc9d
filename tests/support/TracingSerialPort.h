#pragma once

#include <memory>

#include "WireRecorder.h"
#include "core/serial/SerialPort.h"

namespace veltrano::test {

// A port that passes every call on and tells a recorder what the communication log leaves out:
// RTS switches, line speeds, wake-up frames and the bytes of raw exchanges (the only writes of
// single bytes).
class TracingSerialPort : public SerialPort {
public:
    TracingSerialPort(std::unique_ptr<SerialPort> port, WireRecorder& recorder);

    int applyLineSettings(const LineSettings& settings) override;
    int applyTimeouts(const Timeouts& timeouts) override { return port_->applyTimeouts(timeouts); }
    int setQueueSizes(int inputBytes, int outputBytes) override {
        return port_->setQueueSizes(inputBytes, outputBytes);
    }
    ReadResult readByte() override;
    WriteResult write(const uint8_t* bytes, size_t length) override;
    int purge(unsigned flags) override;
    int setRts(bool asserted) override;
    int drain() override { return port_->drain(); }
    void cancel() override { port_->cancel(); }
    void resume() override { port_->resume(); }
    int hangUpError() override { return port_->hangUpError(); }
    int enableLowLatency() override { return port_->enableLowLatency(); }

private:
    std::unique_ptr<SerialPort> port_;
    WireRecorder& recorder_;
};

}  // namespace veltrano::test
