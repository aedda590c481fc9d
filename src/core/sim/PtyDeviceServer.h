#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "SimulatedDevice.h"

namespace veltrano {

// Serves a simulated device on a pseudo-terminal, so that the program's real termios path
// can talk to it. The line speed the program sets on its side is read back from the pty, so
// a speed mismatch garbles bytes as on a real wire. Closing the master side is an unplug.
class PtyDeviceServer {
public:
    explicit PtyDeviceServer(SimulatedDevice& device);
    ~PtyDeviceServer();

    // Opens the pty and starts serving; false with the errno in `error`.
    bool start(int* error);
    // The device path the program opens.
    const std::string& devicePath() const { return devicePath_; }
    // Closes the master side at once: the program's next read or write fails.
    void unplug();
    void stop();

private:
    void serve();
    int hostBaud() const;
    void deliverOutput();

    SimulatedDevice& device_;
    int master_ = -1;
    int slaveKeeper_ = -1;  // keeps the pty alive and raw between the program's opens
    std::string devicePath_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

}  // namespace veltrano
