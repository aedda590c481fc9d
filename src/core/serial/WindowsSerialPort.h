#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "SerialPort.h"

namespace veltrano {

// A serial device through the Win32 API: "\\.\COMn" opened for exclusive use, 8N1 without
// flow control, the driver's own time-outs and 128-byte queues, purge, RTS by
// EscapeCommFunction. I/O is overlapped so that `cancel` ends a blocked read or write at once
// through an event; a synchronous read cannot be cancelled reliably. Errors are GetLastError codes.
class WindowsSerialPort : public SerialPort {
public:
    // nullptr with the GetLastError code in `error` when the device cannot be opened (in use: 5).
    static std::unique_ptr<WindowsSerialPort> open(const std::string& deviceName, int* error);
    ~WindowsSerialPort() override;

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
    // 0 while the device is there, else the error that shows it has gone; neither reads,
    // writes nor blocks (a look at the driver's status).
    int hangUpError() override;

    // Whether an I/O error means the device has gone (a USB adapter pulled, the far end of a
    // pseudo-terminal under wine closed) rather than one failed call.
    static bool meansDeviceGone(int error);

private:
    using Handle = void*;
    enum class Outcome { Done, Failed, Cancelled, BoundPassed };
    WindowsSerialPort(Handle port, Handle ioEvent, Handle cancelEvent);
    template <typename Start>
    Outcome transfer(Start start, unsigned long boundMs, unsigned long* count, int* error);
    int noteFailure(int error);
    int waitUntilSent();

    Handle port_;
    Handle ioEvent_;
    Handle cancelEvent_;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> goneError_{0};
    Timeouts timeouts_;
    int baudRate_ = 4800;
    bool rtsAsserted_ = true;
};

}  // namespace veltrano
