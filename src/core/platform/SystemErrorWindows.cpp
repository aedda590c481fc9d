#include <windows.h>

#include "SystemError.h"
#include "WindowsText.h"

namespace veltrano {

// The system's message for a GetLastError code, without the line end and full stop it comes with.
std::string SystemError::text(int code) {
    wchar_t* buffer = nullptr;
    DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message = length ? std::wstring(buffer, length) : std::wstring();
    if (buffer) ::LocalFree(buffer);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    if (message.empty()) return "error " + std::to_string(code);
    return WindowsText::narrow(message);
}

// The system's codes that mean what one of the catalogue's texts says; the others are quoted.
int SystemError::catalogueId(int code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return 364;
    case ERROR_ACCESS_DENIED: return 365;
    case ERROR_SHARING_VIOLATION: return 366;
    case ERROR_GEN_FAILURE: return 367;
    case ERROR_SEM_TIMEOUT: return 373;
    case ERROR_DISK_FULL: return 374;
    case ERROR_WRITE_PROTECT: return 375;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return 376;
    case ERROR_DIRECTORY: return 378;
    case ERROR_INVALID_PARAMETER: return 379;
    case ERROR_INVALID_HANDLE: return 380;
    case ERROR_FILENAME_EXCED_RANGE: return 381;
    default: return 0;
    }
}

const int SystemError::kPortHeld = ERROR_ACCESS_DENIED;
const int SystemError::kNoDevice = ERROR_FILE_NOT_FOUND;
// What an unplugged USB adapter most often answers.
const int SystemError::kDeviceGone = ERROR_GEN_FAILURE;

// A COM port that another program holds refuses a second open with "access denied": on Windows
// that is the busy port, not a missing right (any user may open a serial port there).
SystemError::Cause SystemError::causeOf(int code) {
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return Cause::Busy;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED: return Cause::Missing;
    default: return Cause::Other;
    }
}

}  // namespace veltrano
