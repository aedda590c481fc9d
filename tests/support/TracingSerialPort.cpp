#include "TracingSerialPort.h"

#include "core/text/TextFormat.h"

namespace veltrano::test {

TracingSerialPort::TracingSerialPort(std::unique_ptr<SerialPort> port, WireRecorder& recorder)
    : port_(std::move(port)), recorder_(recorder) {}

int TracingSerialPort::applyLineSettings(const LineSettings& settings) {
    recorder_.portEvent(TextFormat::printf("SPEED: %d baud", settings.baudRate));
    return port_->applyLineSettings(settings);
}

ReadResult TracingSerialPort::readByte() {
    ReadResult result = port_->readByte();
    if (result.status == ReadResult::Status::Byte && recorder_.inRaw())
        recorder_.rawByte(WireRecorder::Direction::Receive, result.byte);
    return result;
}

// Frames go out whole; a raw exchange sends its bytes one at a time.
WriteResult TracingSerialPort::write(const uint8_t* bytes, size_t length) {
    if (length == 1) {
        recorder_.rawByte(WireRecorder::Direction::Transmit, bytes[0]);
    } else {
        recorder_.endRaw();
        if (length >= 2 && bytes[0] == 'P' && bytes[1] == 'R') recorder_.portEvent("WAKE-UP");
    }
    return port_->write(bytes, length);
}

// A frame exchange and a position sample both start with a purge: a raw exchange ends before.
int TracingSerialPort::purge(unsigned flags) {
    recorder_.endRaw();
    return port_->purge(flags);
}

int TracingSerialPort::setRts(bool asserted) {
    recorder_.portEvent(asserted ? "RTS: set (sensor off)" : "RTS: clear (sensor on)");
    return port_->setRts(asserted);
}

}  // namespace veltrano::test
