#include "PosixSerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/serial.h>
#endif

#include <cerrno>
#include <chrono>
#include <thread>

namespace veltrano {

namespace {

using Clock = std::chrono::steady_clock;

speed_t speedConstant(int baudRate) {
    switch (baudRate) {
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

bool meansNoSuchMode(int error) { return error == ENOTTY || error == EINVAL || error == EOPNOTSUPP; }

// USB adapters hold received bytes for their latency timer (16 ms unless set otherwise) before
// passing them on, which costs most of a fifth of a second on a page of reads; the driver's
// low-latency flag passes each byte on at once. Returns 0 when the flag is as asked, with
// `*changed` telling whether this call changed it; SerialPort::kNoLowLatencyMode when the driver
// has no serial settings (a pseudo-terminal); else the error with which the driver refused.
int setLowLatency(int fd, bool on, bool* changed) {
    *changed = false;
#ifdef ASYNC_LOW_LATENCY
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0) return meansNoSuchMode(errno) ? SerialPort::kNoLowLatencyMode : errno;
    if (((serial.flags & ASYNC_LOW_LATENCY) != 0) == on) return 0;
    serial.flags = on ? serial.flags | ASYNC_LOW_LATENCY : serial.flags & ~ASYNC_LOW_LATENCY;
    if (::ioctl(fd, TIOCSSERIAL, &serial) != 0) return meansNoSuchMode(errno) ? SerialPort::kNoLowLatencyMode : errno;
    *changed = true;
    return 0;
#else
    (void)fd;
    (void)on;
    return SerialPort::kNoLowLatencyMode;
#endif
}

long long remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : left;
}

}  // namespace

std::unique_ptr<PosixSerialPort> PosixSerialPort::open(const std::string& path, int* error) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return nullptr;
    }
    if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
        *error = errno;
        ::close(fd);
        return nullptr;
    }
    int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        *error = errno;
        ::close(fd);
        return nullptr;
    }
    struct stat info {};
    bool pseudoTerminal = ::fstat(fd, &info) == 0 && major(info.st_rdev) >= 136 && major(info.st_rdev) <= 143;
    *error = 0;
    return std::unique_ptr<PosixSerialPort>(new PosixSerialPort(fd, wakeFd, pseudoTerminal));
}

PosixSerialPort::PosixSerialPort(int fd, int wakeFd, bool pseudoTerminal)
    : fd_(fd), wakeFd_(wakeFd), pseudoTerminal_(pseudoTerminal) {}

PosixSerialPort::~PosixSerialPort() {
    bool changed = false;
    if (lowLatencySwitchedOn_) setLowLatency(fd_, false, &changed);  // the device as the program found it
    ::ioctl(fd_, TIOCNXCL);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    ::close(wakeFd_);
}

int PosixSerialPort::enableLowLatency() {
    bool changed = false;
    int result = setLowLatency(fd_, true, &changed);
    lowLatencySwitchedOn_ = lowLatencySwitchedOn_ || changed;
    return result;
}

int PosixSerialPort::applyLineSettings(const LineSettings& settings) {
    speed_t speed = speedConstant(settings.baudRate);
    if (speed == B0) return EINVAL;
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) return errno;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);  // HUPCL would switch the sensor at close
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0) return errno;
    // tcsetattr succeeds when any one change took: read back what matters.
    termios check{};
    if (::tcgetattr(fd_, &check) != 0) return errno;
    if ((check.c_cflag & CSIZE) != CS8 || (check.c_cflag & (PARENB | CSTOPB | CRTSCTS)) != 0 ||
        (check.c_lflag & ICANON) != 0 || ::cfgetospeed(&check) != speed)
        return EINVAL;
    baudRate_ = settings.baudRate;
    return 0;
}

int PosixSerialPort::applyTimeouts(const Timeouts& timeouts) {
    timeouts_ = timeouts;
    return 0;
}

int PosixSerialPort::setQueueSizes(int, int) { return 0; }  // the tty layer sizes its own queues

PosixSerialPort::Wait PosixSerialPort::waitFor(short events, long long timeoutMs, int* error) {
    pollfd fds[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        if (cancelled_) return Wait::Cancelled;
        int ready = ::poll(fds, 2, static_cast<int>(timeoutMs));
        if (ready < 0) {
            if (errno == EINTR) continue;
            *error = errno;
            return Wait::Failed;
        }
        if (cancelled_ || (fds[1].revents & POLLIN)) return Wait::Cancelled;
        if (ready == 0) return Wait::Timeout;
        if (fds[0].revents & (events | POLLHUP | POLLERR | POLLNVAL)) return Wait::Ready;
    }
}

ReadResult PosixSerialPort::readByte() {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeouts_.readTotalConstantMs +
                                                             timeouts_.readTotalMultiplierMs);
    for (;;) {
        int error = 0;
        Wait wait = waitFor(POLLIN, remainingMs(deadline), &error);
        if (wait == Wait::Cancelled) return ReadResult::cancelled();
        if (wait == Wait::Failed) return ReadResult::failed(error);
        if (wait == Wait::Timeout) return ReadResult::timeout();
        uint8_t byte = 0;
        ssize_t count = ::read(fd_, &byte, 1);
        if (count == 1) return ReadResult::ofByte(byte);
        // Readable but nothing to read means the device has gone; never poll it again in a loop.
        if (count == 0) return ReadResult::failed(EIO);
        if (errno == EAGAIN || errno == EINTR) {
            if (remainingMs(deadline) == 0) return ReadResult::timeout();
            continue;
        }
        return ReadResult::failed(errno);
    }
}

WriteResult PosixSerialPort::write(const uint8_t* bytes, size_t length) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeouts_.writeTotalConstantMs +
                                                             timeouts_.writeTotalMultiplierMs * static_cast<long long>(length));
    size_t written = 0;
    while (written < length) {
        if (cancelled_) return WriteResult::cancelled(written);
        Wait room = waitForQueueRoom(length - written, deadline);
        if (room == Wait::Cancelled) return WriteResult::cancelled(written);
        if (room == Wait::Timeout) return WriteResult{WriteResult::Status::Done, written, ETIMEDOUT};
        ssize_t count = ::write(fd_, bytes + written, std::min(length - written, kQueueBytes));
        if (count > 0) {
            written += static_cast<size_t>(count);
            continue;
        }
        if (count < 0 && errno != EAGAIN && errno != EINTR) return WriteResult::failed(written, errno);
        int error = 0;
        Wait wait = waitFor(POLLOUT, remainingMs(deadline), &error);
        if (wait == Wait::Cancelled) return WriteResult::cancelled(written);
        if (wait == Wait::Failed) return WriteResult::failed(written, error);
        if (wait == Wait::Timeout) return WriteResult{WriteResult::Status::Done, written, ETIMEDOUT};
    }
    return WriteResult::done(written);
}

// The kernel queues kilobytes of output, so a purge would throw away bytes the program thinks
// are sent (the wake-up frames before a read). Like a driver with a 128-byte transmit queue,
// a write waits until its bytes fit in 128 queued bytes.
PosixSerialPort::Wait PosixSerialPort::waitForQueueRoom(size_t length, std::chrono::steady_clock::time_point deadline) {
    auto byteTime = std::chrono::microseconds(10 * 1000000LL / baudRate_);
    for (;;) {
        int queued = 0;
        if (pseudoTerminal_ || ::ioctl(fd_, TIOCOUTQ, &queued) != 0) return Wait::Ready;
        size_t wanted = std::min(length, kQueueBytes);
        if (static_cast<size_t>(queued) + wanted <= kQueueBytes) return Wait::Ready;
        if (Clock::now() >= deadline) return Wait::Timeout;
        auto excess = static_cast<long long>(static_cast<size_t>(queued) + wanted - kQueueBytes);
        pollfd wake{wakeFd_, POLLIN, 0};
        int ms = static_cast<int>(std::max<long long>(1, excess * byteTime.count() / 1000));
        if (::poll(&wake, 1, ms) > 0 || cancelled_) return Wait::Cancelled;
    }
}

bool PosixSerialPort::hungUp(int* error) {
    pollfd fd{fd_, 0, 0};
    if (::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        *error = (fd.revents & POLLNVAL) ? EBADF : EIO;
        return true;
    }
    return false;
}

// A hung-up descriptor polls as POLLHUP or POLLERR; a USB adapter that was pulled also fails
// its modem-line query with EIO or ENODEV (a pseudo-terminal has no modem lines at all).
int PosixSerialPort::hangUpError() {
    int error = 0;
    if (hungUp(&error)) return error;
    int lines = 0;
    if (!pseudoTerminal_ && ::ioctl(fd_, TIOCMGET, &lines) != 0 && (errno == EIO || errno == ENODEV || errno == ENXIO))
        return errno;
    return 0;
}

int PosixSerialPort::purge(unsigned flags) {
    int error = 0;
    // tcflush succeeds on a device whose other end has gone; the hang-up must still show.
    if (hungUp(&error)) return error;
    bool input = flags & (kPurgeRxAbort | kPurgeRxClear);
    bool output = flags & (kPurgeTxAbort | kPurgeTxClear);
    // A write counts once its bytes have left: the transmit side is cleared of what is left
    // over after they have gone (a write that timed out), never of bytes still under way.
    if (output && ::tcdrain(fd_) != 0) return errno;
    // A pseudo-terminal hands written bytes straight to the other side: there is no transmit
    // queue to clear, and flushing it would discard what the other side has not read yet.
    if (pseudoTerminal_) output = false;
    int queue = input && output ? TCIOFLUSH : input ? TCIFLUSH : output ? TCOFLUSH : -1;
    if (queue >= 0 && ::tcflush(fd_, queue) != 0) return errno;
    return 0;
}

int PosixSerialPort::setRts(bool asserted) {
    int bits = TIOCM_RTS;
    if (::ioctl(fd_, asserted ? TIOCMBIS : TIOCMBIC, &bits) != 0) return errno;
    return 0;
}

int PosixSerialPort::drain() {
    if (::tcdrain(fd_) != 0) return errno;
    // USB adapters hold a few bytes past tcdrain; allow four byte times more.
    std::this_thread::sleep_for(std::chrono::microseconds(4 * 10 * 1000000LL / baudRate_));
    return 0;
}

void PosixSerialPort::cancel() {
    cancelled_ = true;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
}

void PosixSerialPort::resume() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t ignored = ::read(wakeFd_, &count, sizeof count);
    cancelled_ = false;
}

}  // namespace veltrano
