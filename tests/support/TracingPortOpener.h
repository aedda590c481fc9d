#pragma once

#include <memory>

#include "WireRecorder.h"
#include "core/serial/PortOpener.h"

namespace veltrano::test {

// Opens ports through another opener and wraps each in a TracingSerialPort for one recorder.
class TracingPortOpener : public PortOpener {
public:
    TracingPortOpener(std::unique_ptr<PortOpener> opener, WireRecorder& recorder);

    std::unique_ptr<SerialPort> open(int portNumber, int* error) override;
    std::string deviceName(int portNumber) const override { return opener_->deviceName(portNumber); }
    std::unique_ptr<SerialPort> openByName(const std::string& name, int* error) override;

private:
    std::unique_ptr<SerialPort> traced(std::unique_ptr<SerialPort> port);

    std::unique_ptr<PortOpener> opener_;
    WireRecorder& recorder_;
};

}  // namespace veltrano::test
