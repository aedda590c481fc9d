/*
 * Turns a port number or name into an open serial port: the map or the parser gives a target, and
 * its kind selects a simulated sensor, the simulated display or a real device. Simulated devices
 * are created on first use and kept here, so later opens reach the same one.
 */
#include "SystemPortOpener.h"

#include <cerrno>

#ifdef _WIN32
#include "../serial/WindowsSerialPort.h"
#else
#include "../serial/PosixSerialPort.h"
#endif

namespace veltrano {

SystemPortOpener::SystemPortOpener(PortMap map, bool simulatedWireTime)
    : map_(std::move(map)), wireTime_(simulatedWireTime) {}

SimulatedSensor* SystemPortOpener::simulatedSensor(int portNumber) {
    PortTarget target = map_.resolve(portNumber);
    if (target.kind != PortTarget::Kind::Simulated) return nullptr;
    auto& sensor = sensors_[portNumber];
    // Another type in the map replaces the sensor, which ends the life of pointers returned for
    // the old one.
    if (!sensor || sensor->type() != target.simulatedType) {
        SimulatedSensor::Options options;
        options.type = target.simulatedType;
        options.wireTime = wireTime_;
        options.alwaysPowered = powerByHand_;
        sensor = std::make_unique<SimulatedSensor>(options);
    }
    return sensor.get();
}

SimulatedVexalDisplay* SystemPortOpener::simulatedDisplay() {
    if (!display_) {
        display_ = std::make_unique<SimulatedVexalDisplay>(1);
        // Without this check simulatedSensor(1) could return null. The map is consulted only once,
        // when the display is created.
        if (map_.resolve(1).kind == PortTarget::Kind::Simulated) {
            SimulatedSensor* sensor = simulatedSensor(1);
            display_->setPositionSource([sensor] { return sensor->magnetPosition(); });
        }
    }
    return display_.get();
}

std::unique_ptr<SerialPort> SystemPortOpener::openTarget(const PortTarget& target, int portNumber, int* error) {
    switch (target.kind) {
    case PortTarget::Kind::Simulated: return simulatedSensor(portNumber)->openPort(error);
    case PortTarget::Kind::SimulatedDisplay: return simulatedDisplay()->openPort(error);
    case PortTarget::Kind::Device: break;
    }
    // ENOENT has the value of ERROR_FILE_NOT_FOUND, so SystemError reads it as missing on Windows
    // too.
    if (target.path.empty()) {
        *error = ENOENT;
        return nullptr;
    }
#ifdef _WIN32
    return WindowsSerialPort::open(target.path, error);
#else
    return PosixSerialPort::open(target.path, error);
#endif
}

std::unique_ptr<SerialPort> SystemPortOpener::open(int portNumber, int* error) {
    return openTarget(map_.resolve(portNumber), portNumber, error);
}

std::unique_ptr<SerialPort> SystemPortOpener::openByName(const std::string& name, int* error) {
    // One to three digits must follow the prefix: "COM12" opens port 12, while "COM1234" is left
    // to parseTarget. The limit also keeps stoi within range.
    bool numbered = name.size() > 3 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "com") == 0) &&
                    name.find_first_not_of("0123456789", 3) == std::string::npos && name.size() <= 6;
    if (numbered) return open(std::stoi(name.substr(3)), error);
    auto target = PortMap::parseTarget(name);
    // A simulated sensor is looked up by its port number, which a bare name lacks; with 0 passed
    // below, openTarget could dereference null.
    if (!target || target->kind == PortTarget::Kind::Simulated) {
        *error = ENOENT;
        return nullptr;
    }
    return openTarget(*target, 0, error);
}

bool SystemPortOpener::assignPort(int portNumber, const std::string& name) {
    auto target = PortMap::parseTarget(name);
    if (!target || target->kind != PortTarget::Kind::Device || portNumber < 1 || portNumber > PortMap::kHighestNumber)
        return false;
    map_.assign(portNumber, *target);
    return true;
}

std::string SystemPortOpener::deviceName(int portNumber) const {
    PortTarget target = map_.resolve(portNumber);
    // A device target without a path has only its number to show, so port 7 reads "COM7".
    if (target.kind == PortTarget::Kind::Device && target.path.empty()) return "COM" + std::to_string(portNumber);
    return PortMap::describe(target);
}

}  // namespace veltrano
