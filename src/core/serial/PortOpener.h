#pragma once

#include <memory>
#include <string>

#include "SerialPort.h"

namespace veltrano {

// Turns a COM port number into an open port. The link asks it, so tests and the CLI can
// put any port, real or simulated, behind a number.
class PortOpener {
public:
    virtual ~PortOpener() = default;
    // nullptr with the system error code in `error` when the port cannot be opened.
    virtual std::unique_ptr<SerialPort> open(int portNumber, int* error) = 0;
    // The device name messages use for the port.
    virtual std::string deviceName(int portNumber) const = 0;
    // Lets a number lead to a port named as settings name it (a device path), for the ports a
    // user adds at run time; false when this opener keeps its numbers fixed.
    virtual bool assignPort(int portNumber, const std::string& name) {
        (void)portNumber;
        (void)name;
        return false;
    }
    // A port by its name as settings give it ("COM2", a device path, "sim:vexal").
    virtual std::unique_ptr<SerialPort> openByName(const std::string& name, int* error) {
        (void)name;
        *error = 2;  // ENOENT: this opener knows ports by number only
        return nullptr;
    }
};

}  // namespace veltrano
