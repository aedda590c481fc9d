// The Windows side of FileSystem. A rename cannot replace a file there: the finished temporary
// file takes the target's place with MoveFileExW, written through to the disk. Names such as
// "com7.log" are devices, never files. Errors are GetLastError codes.
#include <windows.h>

#include <cstdint>

#include "FileNames.h"
#include "FileSystem.h"
#include "WindowsText.h"

namespace veltrano {

namespace {

int lastError() { return static_cast<int>(::GetLastError()); }

// Kernel handles fit in 32 bits, also in a 64-bit process (the system guarantees it so that
// 32- and 64-bit programs can share them), so the int handle of FileSystem can carry one.
int toInt(HANDLE handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }
HANDLE toHandle(int handle) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle)); }

std::wstring wide(const std::string& path) { return WindowsText::widen(path); }

bool isMissing(int error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

int FileSystem::readRegularFile(const std::string& path, size_t maxBytes, std::string* content) {
    if (FileNames::isDeviceName(path)) return kNotRegularFile;
    HANDLE file = ::CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        int error = lastError();
        // A folder opens only with backup semantics; without them it answers "access denied".
        DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kNotRegularFile : error;
    }
    LARGE_INTEGER size{};
    int error = 0;
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        error = kNotRegularFile;
    } else if (!::GetFileSizeEx(file, &size)) {
        error = lastError();
    } else if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        error = kTooLarge;
    }
    std::string text;
    char buffer[64 * 1024];
    while (!error) {
        DWORD count = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &count, nullptr)) {
            error = lastError();
            break;
        }
        if (count == 0) break;
        if (text.size() + count > maxBytes) {  // it grew since
            error = kTooLarge;
            break;
        }
        text.append(buffer, count);
    }
    ::CloseHandle(file);
    if (!error) *content = std::move(text);
    return error;
}

// Links on Windows are rare and replaced as themselves, as the system's own programs do.
int FileSystem::resolveLinks(const std::string& path, std::string* target) {
    *target = path;
    return 0;
}

int FileSystem::inspect(const std::string& path, Existing* existing) {
    *existing = Existing();
    if (FileNames::isDeviceName(path)) {
        existing->exists = true;
        return 0;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data)) {
        int error = lastError();
        return isMissing(error) ? 0 : error;
    }
    existing->exists = true;
    existing->regular = !(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
    existing->writable = !(data.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
    return 0;
}

int FileSystem::createTemporary(const std::string& target, std::string* name, int* handle) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = target + ".tmp-" + FileNames::randomSuffix();
        HANDLE file = ::CreateFileW(wide(candidate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            *name = candidate;
            *handle = toInt(file);
            return 0;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) return lastError();
    }
    return ERROR_FILE_EXISTS;
}

int FileSystem::writeAll(int handle, const std::string& content) {
    size_t written = 0;
    while (written < content.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size() - written, 1 << 20));
        DWORD count = 0;
        if (!::WriteFile(toHandle(handle), content.data() + written, chunk, &count, nullptr)) return lastError();
        written += count;
    }
    return 0;
}

// A new file takes the permissions of its folder; nothing of the old file needs copying.
int FileSystem::adoptAttributes(int, const Existing&) { return 0; }

int FileSystem::syncAndClose(int handle) {
    int error = ::FlushFileBuffers(toHandle(handle)) ? 0 : lastError();
    if (!::CloseHandle(toHandle(handle)) && !error) error = lastError();
    return error;
}

void FileSystem::closeQuietly(int handle) { ::CloseHandle(toHandle(handle)); }

int FileSystem::replace(const std::string& temporary, const std::string& target) {
    if (::MoveFileExW(wide(temporary).c_str(), wide(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return lastError();
}

void FileSystem::remove(const std::string& path) { ::DeleteFileW(wide(path).c_str()); }

}  // namespace veltrano
