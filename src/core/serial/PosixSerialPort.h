#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "SerialPort.h"

namespace veltrano {

// A serial device through termios: raw 8N1, no flow control, reads by poll with deadlines,
// exclusive use (TIOCEXCL and an flock, since TIOCEXCL does not stop root).
class PosixSerialPort : public SerialPort {
public:
    // nullptr with the errno in `error` when the device cannot be opened or is in use.
    static std::unique_ptr<PosixSerialPort> open(const std::string& path, int* error);
    ~PosixSerialPort() override;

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
    int enableLowLatency() override;

private:
    static constexpr size_t kQueueBytes = 128;
    PosixSerialPort(int fd, int wakeFd, bool pseudoTerminal);
    enum class Wait { Ready, Timeout, Cancelled, Failed };
    Wait waitForQueueRoom(size_t length, std::chrono::steady_clock::time_point deadline);
    Wait waitFor(short events, long long timeoutMs, int* error);
    bool hungUp(int* error);

    int fd_;
    int wakeFd_;
    bool pseudoTerminal_;
    std::atomic<bool> cancelled_{false};
    Timeouts timeouts_;
    int baudRate_ = 4800;
    bool lowLatencySwitchedOn_ = false;  // by this port, so switched off again at close
};

}  // namespace veltrano
