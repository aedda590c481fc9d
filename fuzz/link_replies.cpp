// What comes back from the sensor, fed to the link as replies to a read, a connect, a position
// sample and a raw exchange: frames are judged, logged and decoded without reading or writing
// past anything.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "core/comm/CommHost.h"
#include "core/comm/SensorComm.h"
#include "core/platform/TimeScale.h"

namespace {

using namespace veltrano;

// Answers every frame written to it with the bytes of the input, then falls silent at once.
class ScriptedPort : public SerialPort {
public:
    static std::string script;
    int applyLineSettings(const LineSettings&) override { return 0; }
    int applyTimeouts(const Timeouts&) override { return 0; }
    int setQueueSizes(int, int) override { return 0; }
    ReadResult readByte() override {
        if (queue_.empty()) return ReadResult::timeout();
        uint8_t byte = queue_.front();
        queue_.pop_front();
        return ReadResult::ofByte(byte);
    }
    WriteResult write(const uint8_t*, size_t length) override {
        queue_.assign(script.begin(), script.end());
        return WriteResult::done(length);
    }
    int purge(unsigned flags) override {
        if (flags & kPurgeRxClear) queue_.assign(script.begin(), script.end());  // a stream goes on after a purge
        return 0;
    }
    int setRts(bool) override { return 0; }
    int drain() override { return 0; }
    void cancel() override {}
    void resume() override {}
    int hangUpError() override { return 0; }

private:
    std::deque<uint8_t> queue_;
};
std::string ScriptedPort::script;

class Opener : public PortOpener {
public:
    std::unique_ptr<SerialPort> open(int, int* error) override {
        *error = 0;
        return std::make_unique<ScriptedPort>();
    }
    std::string deviceName(int) const override { return "scripted"; }
};

class Host : public CommHost {
public:
    std::string catalogueText(int) override { return "%s %d"; }
    void showMessage(const std::string&) override {}
    void postCommLost() override {}
};

class Completions : public CompletionTarget {
public:
    void postCompletion(unsigned, int) override {
        std::lock_guard<std::mutex> guard(lock_);
        ++count_;
        arrived_.notify_all();
    }
    void waitFor(int count) {
        std::unique_lock<std::mutex> guard(lock_);
        arrived_.wait(guard, [&] { return count_ >= count; });
    }

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    int count_ = 0;
};

struct Link {
    Link() {
        TimeScale::setFactor(1e-6);
        comm.setCompletionTarget(&completions, WM_COMM_COMPLETE);
        comm.openPort(1, 0);
    }
    Opener opener;
    Host host;
    Completions completions;
    SensorComm comm{opener, host};
    int expected = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Link link;
    if (size == 0) return 0;
    // The worker is idle between requests: the script it reads is only changed then.
    ScriptedPort::script.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    link.comm.requestRead(static_cast<uint8_t>('A' + data[0] % 26));
    link.completions.waitFor(++link.expected);
    if (data[0] & 0x80) {
        link.comm.requestConnect();
        link.completions.waitFor(++link.expected);
    }
    link.comm.setLinkSpeed(1, data[0] & 0x3F, 5);
    link.comm.requestPosition();
    link.completions.waitFor(++link.expected);
    link.comm.setLinkSpeed(0, 0, 0);
    link.comm.requestRawExchange(std::vector<uint8_t>(data, data + size));
    link.completions.waitFor(++link.expected);
    link.comm.getLog()->clear();
    return 0;
}
