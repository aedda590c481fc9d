#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/serial/PortOpener.h"
#include "core/serial/SerialPort.h"

namespace veltrano::test {

// What a fake port did and how it is to misbehave; shared by the test and the port.
struct FakePortState {
    std::mutex lock;
    // Answers each write with bytes for the input queue (none by default).
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>& written)> respond;
    // Bytes that arrive right after a purge of the receive side (a stream goes on).
    std::vector<uint8_t> afterReceivePurge;
    std::deque<uint8_t> input;
    std::vector<std::vector<uint8_t>> writes;
    std::vector<unsigned> purges;
    std::vector<bool> rtsCalls;  // true = asserted
    std::vector<int> baudRates;
    int openError = 0;
    int lineSettingsError = 0;
    int timeoutsError = 0;
    int queueError = 0;
    int purgeError = 0;
    int writeError = 0;
    int rtsError = 0;
    int drainError = 0;
    size_t shortWriteBy = 0;    // a write reports this many bytes fewer, with ETIMEDOUT
    int readErrorAfter = -1;    // the read after this many bytes fails with readError
    int readError = 5;
    int bytesRead = 0;
    bool blockReads = false;    // reads wait until cancelled (a port that hangs)
    int hangUpError = 0;        // what the idle watch finds
    int hangUpChecks = 0;
    int hangUpFromCheck = 0;    // when set, hangUpError shows from this check on only
    int lowLatencyResult = SerialPort::kNoLowLatencyMode;  // what the driver says to low-latency mode
    int opens = 0;
    // The threads that opened, used or closed a port (a cancel, meant for any thread, aside).
    std::set<std::thread::id> usedBy;

    std::vector<uint8_t> allWritten();
    size_t rtsCallCount();
};

class FakeSerialPort : public SerialPort {
public:
    explicit FakeSerialPort(std::shared_ptr<FakePortState> state) : state_(std::move(state)) {}
    ~FakeSerialPort() override { noteUser(); }
    int applyLineSettings(const LineSettings& settings) override;
    int applyTimeouts(const Timeouts&) override;
    int setQueueSizes(int, int) override;
    ReadResult readByte() override;
    WriteResult write(const uint8_t* bytes, size_t length) override;
    int purge(unsigned flags) override;
    int setRts(bool asserted) override;
    int drain() override;
    void cancel() override;
    void resume() override;
    int hangUpError() override;
    int enableLowLatency() override { return state_->lowLatencyResult; }

private:
    void noteUser();

    std::shared_ptr<FakePortState> state_;
    std::mutex cancelLock_;
    bool cancelled_ = false;
};

// Opens fake ports on every number, all sharing one state.
class FakePortOpener : public PortOpener {
public:
    std::shared_ptr<FakePortState> state = std::make_shared<FakePortState>();
    std::unique_ptr<SerialPort> open(int portNumber, int* error) override;
    std::string deviceName(int portNumber) const override { return "COM" + std::to_string(portNumber); }
    std::unique_ptr<SerialPort> openByName(const std::string& name, int* error) override {
        openedName = name;
        return open(0, error);
    }
    std::string openedName;
};

}  // namespace veltrano::test
