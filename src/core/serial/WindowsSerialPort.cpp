#include "WindowsSerialPort.h"

#include <windows.h>

#include <chrono>
#include <thread>

#include "../platform/WindowsText.h"

namespace veltrano {

namespace {

// The driver ends reads and writes by their time-outs; this much longer the program waits
// before it cancels a transfer itself, in case a driver does not.
constexpr DWORD kDriverGraceMs = 1000;
// Set explicitly: a block whose XON and XOFF characters are equal is refused by drivers.
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

std::string modeText(int baudRate) { return std::to_string(baudRate) + ",N,8,1"; }

bool isEightNoneOneWithoutFlowControl(const DCB& dcb, int baudRate) {
    return dcb.BaudRate == static_cast<DWORD>(baudRate) && dcb.ByteSize == 8 && dcb.Parity == NOPARITY &&
           dcb.StopBits == ONESTOPBIT && !dcb.fOutxCtsFlow && !dcb.fOutxDsrFlow && !dcb.fOutX && !dcb.fInX &&
           dcb.fRtsControl != RTS_CONTROL_HANDSHAKE && dcb.fRtsControl != RTS_CONTROL_TOGGLE;
}

}  // namespace

bool WindowsSerialPort::meansDeviceGone(int error) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_NOT_READY:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_BROKEN_PIPE:
    case ERROR_OPERATION_ABORTED:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED: return true;
    default: return false;
    }
}

std::unique_ptr<WindowsSerialPort> WindowsSerialPort::open(const std::string& deviceName, int* error) {
    HANDLE port = ::CreateFileW(WindowsText::widen(deviceName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        *error = static_cast<int>(::GetLastError());
        return nullptr;
    }
    HANDLE ioEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE cancelEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ioEvent || !cancelEvent) {
        *error = static_cast<int>(::GetLastError());
        if (ioEvent) ::CloseHandle(ioEvent);
        if (cancelEvent) ::CloseHandle(cancelEvent);
        ::CloseHandle(port);
        return nullptr;
    }
    *error = 0;
    return std::unique_ptr<WindowsSerialPort>(new WindowsSerialPort(port, ioEvent, cancelEvent));
}

WindowsSerialPort::WindowsSerialPort(Handle port, Handle ioEvent, Handle cancelEvent)
    : port_(port), ioEvent_(ioEvent), cancelEvent_(cancelEvent) {}

WindowsSerialPort::~WindowsSerialPort() {
    ::CloseHandle(port_);
    ::CloseHandle(ioEvent_);
    ::CloseHandle(cancelEvent_);
}

int WindowsSerialPort::noteFailure(int error) {
    if (meansDeviceGone(error)) {
        int none = 0;
        goneError_.compare_exchange_strong(none, error);
    }
    return error;
}

// Starting from the driver's block keeps what the mode text does not name valid; RTS keeps the
// level last set, since with this cable it switches the sensor's power.
int WindowsSerialPort::applyLineSettings(const LineSettings& settings) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(port_, &dcb)) return noteFailure(static_cast<int>(::GetLastError()));
    if (!::BuildCommDCBA(modeText(settings.baudRate).c_str(), &dcb)) return static_cast<int>(::GetLastError());
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;  // NUL bytes are data
    dcb.fRtsControl = rtsAsserted_ ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = FALSE;  // a framing error must not stop all later I/O
    dcb.XonChar = kXon;
    dcb.XoffChar = kXoff;
    if (!::SetCommState(port_, &dcb)) return noteFailure(static_cast<int>(::GetLastError()));
    DCB check{};
    check.DCBlength = sizeof check;
    if (!::GetCommState(port_, &check)) return noteFailure(static_cast<int>(::GetLastError()));
    if (!isEightNoneOneWithoutFlowControl(check, settings.baudRate)) return ERROR_INVALID_PARAMETER;
    baudRate_ = settings.baudRate;
    return 0;
}

int WindowsSerialPort::applyTimeouts(const Timeouts& timeouts) {
    COMMTIMEOUTS values{};
    values.ReadIntervalTimeout = static_cast<DWORD>(timeouts.readIntervalMs);
    values.ReadTotalTimeoutMultiplier = static_cast<DWORD>(timeouts.readTotalMultiplierMs);
    values.ReadTotalTimeoutConstant = static_cast<DWORD>(timeouts.readTotalConstantMs);
    values.WriteTotalTimeoutMultiplier = static_cast<DWORD>(timeouts.writeTotalMultiplierMs);
    values.WriteTotalTimeoutConstant = static_cast<DWORD>(timeouts.writeTotalConstantMs);
    if (!::SetCommTimeouts(port_, &values)) return noteFailure(static_cast<int>(::GetLastError()));
    timeouts_ = timeouts;
    return 0;
}

int WindowsSerialPort::setQueueSizes(int inputBytes, int outputBytes) {
    if (!::SetupComm(port_, static_cast<DWORD>(inputBytes), static_cast<DWORD>(outputBytes)))
        return noteFailure(static_cast<int>(::GetLastError()));
    return 0;
}

// Starts an overlapped transfer and waits for the driver to end it, for `cancel`, or for the
// bound; in the last two cases the transfer is cancelled and waited for, since the driver
// writes into the caller's buffer and OVERLAPPED until it completes.
template <typename Start>
WindowsSerialPort::Outcome WindowsSerialPort::transfer(Start start, unsigned long boundMs, unsigned long* count,
                                                       int* error) {
    *count = 0;
    if (cancelled_) return Outcome::Cancelled;
    OVERLAPPED overlapped{};
    overlapped.hEvent = ioEvent_;
    if (!start(&overlapped) && ::GetLastError() != ERROR_IO_PENDING) {
        *error = static_cast<int>(::GetLastError());
        return Outcome::Failed;
    }
    HANDLE waits[2] = {ioEvent_, cancelEvent_};
    DWORD woke = ::WaitForMultipleObjects(2, waits, FALSE, boundMs);
    bool stopped = woke != WAIT_OBJECT_0;
    if (stopped) ::CancelIoEx(port_, &overlapped);
    DWORD transferred = 0;
    BOOL done = ::GetOverlappedResult(port_, &overlapped, &transferred, TRUE);
    *count = transferred;
    if (woke == WAIT_OBJECT_0 + 1 || (cancelled_ && stopped)) return Outcome::Cancelled;
    if (woke == WAIT_TIMEOUT) return Outcome::BoundPassed;
    if (!done) {
        *error = static_cast<int>(::GetLastError());
        return Outcome::Failed;
    }
    return Outcome::Done;
}

ReadResult WindowsSerialPort::readByte() {
    uint8_t byte = 0;
    unsigned long count = 0;
    int error = 0;
    DWORD boundMs = static_cast<DWORD>(timeouts_.readTotalConstantMs + timeouts_.readTotalMultiplierMs) + kDriverGraceMs;
    Outcome outcome = transfer([&](OVERLAPPED* o) { return ::ReadFile(port_, &byte, 1, nullptr, o); }, boundMs, &count, &error);
    switch (outcome) {
    case Outcome::Cancelled: return ReadResult::cancelled();
    case Outcome::BoundPassed: return ReadResult::timeout();
    case Outcome::Failed:
        // An overlapped read that runs out of time completes with no byte, or under wine with ERROR_TIMEOUT.
        if (error == ERROR_TIMEOUT) return ReadResult::timeout();
        return ReadResult::failed(noteFailure(error));
    case Outcome::Done: break;
    }
    return count == 1 ? ReadResult::ofByte(byte) : ReadResult::timeout();
}

WriteResult WindowsSerialPort::write(const uint8_t* bytes, size_t length) {
    unsigned long count = 0;
    int error = 0;
    DWORD boundMs = static_cast<DWORD>(timeouts_.writeTotalConstantMs +
                                       timeouts_.writeTotalMultiplierMs * static_cast<long long>(length)) + kDriverGraceMs;
    Outcome outcome = transfer([&](OVERLAPPED* o) { return ::WriteFile(port_, bytes, static_cast<DWORD>(length), nullptr, o); },
                               boundMs, &count, &error);
    switch (outcome) {
    case Outcome::Cancelled: return WriteResult::cancelled(count);
    case Outcome::BoundPassed: return WriteResult{WriteResult::Status::Done, count, ERROR_TIMEOUT};
    case Outcome::Failed:
        if (error == ERROR_TIMEOUT) return WriteResult{WriteResult::Status::Done, count, ERROR_TIMEOUT};
        return WriteResult::failed(count, noteFailure(error));
    case Outcome::Done: break;
    }
    if (count != length) return WriteResult{WriteResult::Status::Done, count, ERROR_TIMEOUT};
    return WriteResult::done(count);
}

int WindowsSerialPort::hangUpError() {
    if (int gone = goneError_.load()) return gone;
    DWORD errors = 0;
    COMSTAT status{};
    if (::ClearCommError(port_, &errors, &status)) return 0;
    int error = static_cast<int>(::GetLastError());
    return meansDeviceGone(error) ? noteFailure(error) : 0;
}

// A purge can succeed on a device that has gone (under wine on a pseudo-terminal whose far end
// closed); the hang-up must still show, so the link is reported lost.
int WindowsSerialPort::purge(unsigned flags) {
    if (int gone = hangUpError()) return gone;
    // A write counts once its bytes have left: the transmit side is cleared of what is left
    // over after they have gone (what did not go within the write time-out), never of bytes
    // still under way.
    if (flags & (kPurgeTxAbort | kPurgeTxClear)) {
        int error = waitUntilSent();
        if (error && error != ERROR_TIMEOUT) return error;
    }
    if (!::PurgeComm(port_, flags)) return noteFailure(static_cast<int>(::GetLastError()));
    return 0;
}

int WindowsSerialPort::setRts(bool asserted) {
    if (!::EscapeCommFunction(port_, asserted ? SETRTS : CLRRTS)) return noteFailure(static_cast<int>(::GetLastError()));
    rtsAsserted_ = asserted;
    return 0;
}

// Four byte times more than the driver's queue takes, for adapters that hold bytes past it.
int WindowsSerialPort::drain() {
    if (int error = waitUntilSent()) return error;
    std::this_thread::sleep_for(4 * std::chrono::microseconds(10 * 1000000LL / baudRate_));
    return 0;
}

// Waits until the driver's transmit queue is empty, within the write time-out.
int WindowsSerialPort::waitUntilSent() {
    auto byteTime = std::chrono::microseconds(10 * 1000000LL / baudRate_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeouts_.writeTotalConstantMs);
    for (;;) {
        DWORD errors = 0;
        COMSTAT status{};
        if (!::ClearCommError(port_, &errors, &status)) return noteFailure(static_cast<int>(::GetLastError()));
        if (status.cbOutQue == 0) break;
        if (std::chrono::steady_clock::now() >= deadline) return ERROR_TIMEOUT;
        auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(byteTime * status.cbOutQue).count() + 1;
        if (::WaitForSingleObject(cancelEvent_, static_cast<DWORD>(waitMs)) == WAIT_OBJECT_0) return ERROR_OPERATION_ABORTED;
    }
    return 0;
}

void WindowsSerialPort::cancel() {
    cancelled_ = true;
    ::SetEvent(cancelEvent_);
}

void WindowsSerialPort::resume() {
    ::ResetEvent(cancelEvent_);
    cancelled_ = false;
}

}  // namespace veltrano
