#pragma once

#include <map>
#include <memory>

#include "../sim/SimulatedSensor.h"
#include "../sim/SimulatedVexalDisplay.h"
#include "../serial/PortMap.h"
#include "../serial/PortOpener.h"

namespace veltrano {

// Opens real devices (termios, or Win32 on Windows) and simulated sensors in-process, by the port map.
// A simulated sensor lives as long as this object, so its stored fields outlast the port.
class SystemPortOpener : public PortOpener {
public:
    explicit SystemPortOpener(PortMap map, bool simulatedWireTime = false);

    std::unique_ptr<SerialPort> open(int portNumber, int* error) override;
    std::string deviceName(int portNumber) const override;
    std::unique_ptr<SerialPort> openByName(const std::string& name, int* error) override;
    bool assignPort(int portNumber, const std::string& name) override;

    PortMap& map() { return map_; }
    // With the sensor's power switched by hand the cable's RTS line does not reach it: the
    // simulated sensors are then wired so too, powered all along and woken by "PROG" at any
    // time, as a sensor the user has just switched on. Takes effect for sensors made later.
    void setSimulatedPowerByHand(bool byHand) { powerByHand_ = byHand; }
    // The simulated sensor behind a number (made on first use); nullptr for a device.
    SimulatedSensor* simulatedSensor(int portNumber);
    // The simulated Vexal display (made on first use); its position follows the simulated
    // sensor on COM1 when there is one.
    SimulatedVexalDisplay* simulatedDisplay();

private:
    PortMap map_;
    bool wireTime_;
    bool powerByHand_ = false;
    std::unique_ptr<SerialPort> openTarget(const PortTarget& target, int portNumber, int* error);
    std::map<int, std::unique_ptr<SimulatedSensor>> sensors_;
    std::unique_ptr<SimulatedVexalDisplay> display_;
};

}  // namespace veltrano
