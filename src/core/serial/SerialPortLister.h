#pragma once

#include <string>
#include <vector>

#include "PortMap.h"

namespace veltrano {

struct SerialPortInfo {
    int number = 0;  // 0 when no COM number reaches the device
    std::string device;
    std::string description;
};

// The serial ports present: real devices (found in sysfs on Linux, with their USB maker and
// product where they have one; on Windows the system's ports with their friendly names), and
// the numbers the port map gives to other targets (simulated sensors).
class SerialPortLister {
public:
    static std::vector<SerialPortInfo> list(const PortMap& map, const std::string& sysfsRoot = "/sys/class/tty");
    // "maker product" of a USB device above a tty in sysfs, or the driver's name.
    static std::string describeDevice(const std::string& sysfsTtyDir);

private:
    // The devices present, with their descriptions (sysfsRoot is Linux's).
    static std::vector<SerialPortInfo> presentDevices(const std::string& sysfsRoot);
};

}  // namespace veltrano
