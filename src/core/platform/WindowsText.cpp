/*
 * Converts in two passes: a first call without a buffer returns the length needed, and a second
 * fills a string of exactly that size.
 */
#include "WindowsText.h"

#include <windows.h>

namespace veltrano {

std::wstring WindowsText::widen(const std::string& utf8) {
    // The Win32 calls reject a source length of zero, so empty text returns early.
    if (utf8.empty()) return {};
    int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // With the source length given explicitly, no terminator is counted.
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

std::string WindowsText::narrow(const std::wstring& utf16) {
    if (utf16.empty()) return {};
    int length = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), text.data(), length, nullptr, nullptr);
    return text;
}

}  // namespace veltrano
