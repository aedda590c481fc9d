#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrano {

// Line speed and framing. The program only uses 8N1 without flow control.
struct LineSettings {
    int baudRate = 4800;
};

// Read and write time-outs with the meaning of the Win32 COMMTIMEOUTS the sensor link was
// designed for: a read of n bytes gives up after constant + n × multiplier ms in total,
// or after `readIntervalMs` of silence between two bytes.
struct Timeouts {
    int readIntervalMs = 100;
    int readTotalMultiplierMs = 1;
    int readTotalConstantMs = 500;
    int writeTotalMultiplierMs = 1;
    int writeTotalConstantMs = 1000;
};

enum PurgeFlags : unsigned {
    kPurgeTxAbort = 0x01,
    kPurgeRxAbort = 0x02,
    kPurgeTxClear = 0x04,
    kPurgeRxClear = 0x08,
    kPurgeAll = 0x0F,
};

struct ReadResult {
    enum class Status { Byte, Timeout, Failed, Cancelled };
    Status status = Status::Timeout;
    uint8_t byte = 0;
    int error = 0;  // system error code when Failed

    static ReadResult ofByte(uint8_t value) { return {Status::Byte, value, 0}; }
    static ReadResult timeout() { return {Status::Timeout, 0, 0}; }
    static ReadResult failed(int code) { return {Status::Failed, 0, code}; }
    static ReadResult cancelled() { return {Status::Cancelled, 0, 0}; }
};

struct WriteResult {
    enum class Status { Done, Failed, Cancelled };
    Status status = Status::Done;
    size_t written = 0;  // fewer than asked when the write time-out ran out
    int error = 0;

    static WriteResult done(size_t count) { return {Status::Done, count, 0}; }
    static WriteResult failed(size_t count, int code) { return {Status::Failed, count, code}; }
    static WriteResult cancelled(size_t count) { return {Status::Cancelled, count, 0}; }
};

// One open serial port with synchronous I/O. Every call returns its system error code
// (0 for success) or a result carrying it. A port is used by one thread at a time, except
// `cancel`, which any thread may call to end a blocked read or write at once.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    virtual int applyLineSettings(const LineSettings& settings) = 0;
    virtual int applyTimeouts(const Timeouts& timeouts) = 0;
    virtual int setQueueSizes(int inputBytes, int outputBytes) = 0;
    virtual ReadResult readByte() = 0;
    virtual WriteResult write(const uint8_t* bytes, size_t length) = 0;
    // Clears the directions that `flags` name. Clearing the transmit side first waits until the
    // bytes written have left the port, so a purge never loses a byte that was written.
    virtual int purge(unsigned flags) = 0;
    // asserted = true sets RTS, false clears it.
    virtual int setRts(bool asserted) = 0;
    // Waits until the bytes already written have left the port (before a speed change).
    virtual int drain() = 0;
    // Makes the current and every later read or write return Cancelled until `resume`.
    virtual void cancel() = 0;
    virtual void resume() = 0;
    // 0 while the device is still there; otherwise the system error that says it has gone
    // (hung up, unplugged, removed). Looks at the open port without reading, writing or
    // blocking, so that the link notices an unplugged idle port without any traffic. The link's
    // worker calls it between requests, possibly beside the window thread's setRts.
    virtual int hangUpError() = 0;
    // Asks the driver to pass received bytes on at once rather than holding them for its latency
    // timer, as USB adapters do. 0 when the mode is on, kNoLowLatencyMode when the driver has no
    // such mode (a pseudo-terminal, a system without it), else the system error with which the
    // driver refused. A port that switched the mode on leaves it as it found it when closed.
    static constexpr int kNoLowLatencyMode = -1;
    virtual int enableLowLatency() { return kNoLowLatencyMode; }
};

}  // namespace veltrano
