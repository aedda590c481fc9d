#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace veltrano {

// A device at the far end of a simulated serial line: what a simulated port or a
// pseudo-terminal server needs of it.
class SimulatedDevice {
public:
    using Clock = std::chrono::steady_clock;

    // The next byte for the host if one has arrived by now; otherwise when the next one will.
    struct Next {
        std::optional<uint8_t> byte;
        std::optional<Clock::time_point> expectedAt;
        unsigned long long version = 0;  // pass to waitForOutput
    };

    virtual ~SimulatedDevice() = default;
    virtual void receive(const uint8_t* bytes, size_t length, int hostBaud) = 0;
    virtual Next takeByte(int hostBaud) = 0;
    virtual void discardOutput() = 0;
    virtual void setRtsAsserted(bool asserted) = 0;
    virtual bool vanished() const = 0;
    virtual bool wireTime() const = 0;
    // Blocks until output changed since `version` was seen, or `until` passes.
    virtual void waitForOutput(Clock::time_point until, unsigned long long version) = 0;
    virtual void wakeWaiters() = 0;
    virtual void releasePort() = 0;
};

}  // namespace veltrano
