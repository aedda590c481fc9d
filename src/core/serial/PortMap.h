#pragma once

#include <map>
#include <optional>
#include <string>

namespace veltrano {

// Where a COM port number leads: a device path, or the simulated sensor of a type.
struct PortTarget {
    enum class Kind { Device, Simulated, SimulatedDisplay };
    Kind kind = Kind::Device;
    std::string path;
    int simulatedType = 2;

    bool operator==(const PortTarget&) const = default;
};

// COM numbers stay numbers in the program (status bar, profile, "/CP:"). On Windows they are
// the system's own ("\\.\COM5"); on Linux by default COM1–32 are /dev/ttyS0–31, COM33–64
// /dev/ttyUSB0–31, COM65–96 /dev/ttyACM0–31. The settings' "Ports" key (COM5=/dev/pts/3,
// COM1=sim:2) and callers can map any number anew.
class PortMap {
public:
    static constexpr const char* kSettingsKey = "\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Karsholt Systems\\Veltrano\\Ports";
    static constexpr int kHighestNumber = 255;

    // Reads the "Ports" key of the settings; returns the entries it could not understand.
    std::string loadFromSettings();
    void assign(int number, const PortTarget& target);
    PortTarget resolve(int number) const;
    // The number a device path is reached by, if any.
    std::optional<int> numberOf(const std::string& path) const;
    const std::map<int, PortTarget>& assignments() const { return assigned_; }

    static std::string defaultDevice(int number);
    // "sim", "sim:N" (N = type 0, 1, 2), "sim:vexal" (a simulated Vexal display), or a device:
    // an absolute path, on Windows a name such as "\\.\COM12".
    static std::optional<PortTarget> parseTarget(const std::string& text);
    // The name a port is called by in messages.
    static std::string describe(const PortTarget& target);

private:
    std::map<int, PortTarget> assigned_;
};

}  // namespace veltrano
