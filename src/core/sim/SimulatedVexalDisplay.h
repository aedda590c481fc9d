#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "SimulatedDevice.h"

namespace veltrano {

class SerialPort;

// A model of the Vexal position display on its serial port (19200 baud): it answers the
// frames of its node, "$<node digit><command>CR", with "*CR" for the start-up and settings
// commands and "*<text>CR" for "RD", where the text is the position it shows.
class SimulatedVexalDisplay : public SimulatedDevice {
public:
    // Vanish: the port disappears, every port call fails with the system's code for a device gone.
    enum class Fault { None, Silent, NoAcknowledge, WrongNode, Vanish };

    explicit SimulatedVexalDisplay(int node = 1);

    std::unique_ptr<SerialPort> openPort(int* error);

    // What it shows: a position in mm (default: a magnet sweeping 0 to 1000 mm).
    void setPositionSource(std::function<double()> source);
    void setFault(Fault fault);
    // The settings it received last: "BIN" or "GRAY", data bits, resolution text.
    std::string code() const;
    int dataBits() const;
    std::string resolution() const;
    int commandsReceived() const;
    int readsAnswered() const;
    // Acknowledges only the first `count` commands, then no more (for start-up failures).
    void acknowledgeOnly(int count);

    void receive(const uint8_t* bytes, size_t length, int hostBaud) override;
    Next takeByte(int hostBaud) override;
    void discardOutput() override;
    void setRtsAsserted(bool) override {}
    bool vanished() const override;
    bool wireTime() const override { return false; }
    void waitForOutput(Clock::time_point until, unsigned long long version) override;
    void wakeWaiters() override;
    void releasePort() override;

private:
    void handleFrame(const std::string& frame);
    void answer(const std::string& text);

    int node_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    unsigned long long version_ = 0;
    std::string input_;
    std::deque<uint8_t> output_;
    std::function<double()> position_;
    Fault fault_ = Fault::None;
    int acknowledgeLimit_ = -1;
    int commands_ = 0;
    int reads_ = 0;
    std::string code_ = "GRAY";
    int dataBits_ = 25;
    std::string resolution_ = "0.005";
    bool portOpen_ = false;
    Clock::time_point epoch_ = Clock::now();
};

}  // namespace veltrano
