/*
 * Puts a simulated device behind a pseudo-terminal, so that a host program can open it by path
 * like a serial port. A worker thread passes the bytes the host writes to the device and writes
 * the device's output back, both with the speed the host has currently set. The descriptors are
 * shared with that thread, so it is joined before the other side closes them.
 */
#include "PtyDeviceServer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace veltrano {

namespace {

int baudOf(speed_t speed) {
    switch (speed) {
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

}  // namespace

PtyDeviceServer::PtyDeviceServer(SimulatedDevice& device) : device_(device) {}

PtyDeviceServer::~PtyDeviceServer() { stop(); }

bool PtyDeviceServer::start(int* error) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // On a failure here or below, the descriptors opened so far stay in their members until stop
    // closes them.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        *error = errno;
        return false;
    }
    const char* name = ::ptsname(master_);
    if (!name) {
        *error = errno;
        return false;
    }
    devicePath_ = name;
    // Holding the slave end open keeps the master from reporting a hang-up whenever the host
    // closes its port, and lets hostBaud read the line settings.
    slaveKeeper_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveKeeper_ < 0) {
        *error = errno;
        return false;
    }
    termios tio{};
    ::tcgetattr(slaveKeeper_, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B4800);
    ::cfsetospeed(&tio, B4800);
    ::tcsetattr(slaveKeeper_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Started last, since the thread uses both descriptors at once.
    thread_ = std::thread([this] { serve(); });
    *error = 0;
    return true;
}

int PtyDeviceServer::hostBaud() const {
    termios tio{};
    if (::tcgetattr(slaveKeeper_, &tio) != 0) return 4800;
    return baudOf(::cfgetospeed(&tio));
}

void PtyDeviceServer::deliverOutput() {
    for (;;) {
        // The speed is read again for each byte, so a change by the host applies from the next
        // byte on.
        auto next = device_.takeByte(hostBaud());
        if (!next.byte) return;
        uint8_t byte = *next.byte;
        while (::write(master_, &byte, 1) < 0 && errno == EAGAIN && !stopping_) ::usleep(1000);
    }
}

void PtyDeviceServer::serve() {
    uint8_t buffer[256];
    while (!stopping_) {
        pollfd fd{master_, POLLIN, 0};
        // The 2 ms limit lets device output and a stop request be handled even while the host
        // sends nothing.
        int ready = ::poll(&fd, 1, 2);
        if (stopping_) break;
        if (ready > 0 && (fd.revents & POLLIN)) {
            ssize_t count = ::read(master_, buffer, sizeof buffer);
            if (count > 0) device_.receive(buffer, static_cast<size_t>(count), hostBaud());
        }
        // A device that has gone (the cable out) hangs the line up, as a pulled adapter does.
        if (device_.vanished()) {
            ::close(master_);
            // Marks the descriptor as closed, so that unplug does not close a number the system
            // may have reused.
            master_ = -1;
            return;
        }
        deliverOutput();
    }
}

// Closes only the master, which hangs up the host's side; the slave end stays open until stop.
void PtyDeviceServer::unplug() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

void PtyDeviceServer::stop() {
    unplug();
    if (slaveKeeper_ >= 0) ::close(slaveKeeper_);
    slaveKeeper_ = -1;
}

}  // namespace veltrano
