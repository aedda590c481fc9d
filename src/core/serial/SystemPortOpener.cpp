/*
 * Resolves a port number through the port map and opens what it leads to, either a simulated
 * sensor held here or a real device.
 */
#include "SystemPortOpener.h"

#include <cerrno>

#include "PosixSerialPort.h"

namespace veltrano {

SystemPortOpener::SystemPortOpener(PortMap map, bool simulatedWireTime)
    : map_(std::move(map)), wireTime_(simulatedWireTime) {}

SimulatedSensor* SystemPortOpener::simulatedSensor(int portNumber) {
    PortTarget target = map_.resolve(portNumber);
    if (target.kind != PortTarget::Kind::Simulated) return nullptr;
    auto& sensor = sensors_[portNumber];
    // One sensor is kept per port number, so reopening the port reaches the same object. A changed
    // type replaces it, which invalidates pointers returned earlier.
    if (!sensor || sensor->type() != target.simulatedType) {
        SimulatedSensor::Options options;
        options.type = target.simulatedType;
        options.wireTime = wireTime_;
        sensor = std::make_unique<SimulatedSensor>(options);
    }
    return sensor.get();
}

std::unique_ptr<SerialPort> SystemPortOpener::open(int portNumber, int* error) {
    PortTarget target = map_.resolve(portNumber);
    if (target.kind == PortTarget::Kind::Simulated) return simulatedSensor(portNumber)->openPort(error);
    // A number that resolves to no path fails as a missing device, without an open attempt.
    if (target.path.empty()) {
        *error = ENOENT;
        return nullptr;
    }
    return PosixSerialPort::open(target.path, error);
}

std::string SystemPortOpener::deviceName(int portNumber) const {
    PortTarget target = map_.resolve(portNumber);
    if (target.kind == PortTarget::Kind::Device && target.path.empty()) return "COM" + std::to_string(portNumber);
    return PortMap::describe(target);
}

}  // namespace veltrano
