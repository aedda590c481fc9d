/*
 * Delegates opening to the wrapped opener and passes both ways of opening through traced(). The
 * ports keep a reference to the recorder, so it must outlive them.
 */
#include "TracingPortOpener.h"

#include "TracingSerialPort.h"

namespace veltrano::test {

TracingPortOpener::TracingPortOpener(std::unique_ptr<PortOpener> opener, WireRecorder& recorder)
    : opener_(std::move(opener)), recorder_(recorder) {}

std::unique_ptr<SerialPort> TracingPortOpener::open(int portNumber, int* error) {
    return traced(opener_->open(portNumber, error));
}

std::unique_ptr<SerialPort> TracingPortOpener::openByName(const std::string& name, int* error) {
    return traced(opener_->openByName(name, error));
}

std::unique_ptr<SerialPort> TracingPortOpener::traced(std::unique_ptr<SerialPort> port) {
    // A failed open stays null instead of becoming a wrapper around nothing.
    if (!port) return nullptr;
    return std::make_unique<TracingSerialPort>(std::move(port), recorder_);
}

}  // namespace veltrano::test
