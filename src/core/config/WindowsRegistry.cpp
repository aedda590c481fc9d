/*
 * Reads the values of one registry key into a map of text. readKey sizes its buffers from the
 * key's own maxima, enumerates the values by index, and passes each to valueAsText, which picks
 * the conversion by registry type. Existing map entries stay unless a value of the same name
 * replaces them.
 */
#include "WindowsRegistry.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "../platform/WindowsText.h"

namespace veltrano {

namespace {

std::wstring expandEnvironment(const std::wstring& text) {
    // The first call only asks for the needed length in characters, terminating zero included;
    // when either call fails, the text is returned unexpanded.
    DWORD length = ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (length == 0) return text;
    std::wstring expanded(length, L'\0');
    length = ::ExpandEnvironmentStringsW(text.c_str(), expanded.data(), length);
    if (length == 0) return text;
    // Drops the terminating zero that the API counts in its length.
    expanded.resize(length - 1);
    return expanded;
}

// A string value as stored, without the terminating zero it may or may not carry.
std::wstring storedString(const std::vector<BYTE>& data, DWORD size) {
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

bool valueAsText(DWORD type, const std::vector<BYTE>& data, DWORD size, std::string* text) {
    switch (type) {
    case REG_SZ: *text = WindowsText::narrow(storedString(data, size)); return true;
    case REG_EXPAND_SZ: *text = WindowsText::narrow(expandEnvironment(storedString(data, size))); return true;
    // Numbers are read as signed, so a DWORD of 0xFFFFFFFF becomes "-1".
    case REG_DWORD:
        if (size < sizeof(uint32_t)) return false;
        *text = std::to_string(*reinterpret_cast<const int32_t*>(data.data()));
        return true;
    case REG_QWORD:
        if (size < sizeof(uint64_t)) return false;
        *text = std::to_string(*reinterpret_cast<const int64_t*>(data.data()));
        return true;
    // Other types, such as binary data, have no text form here, and readKey leaves them out of the
    // map.
    default: return false;
    }
}

}  // namespace

bool WindowsRegistry::readKey(const std::string& subKey, std::map<std::string, std::string>* values) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, WindowsText::widen(subKey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD longestName = 0;
    DWORD largestData = 0;
    ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName, &largestData,
                       nullptr, nullptr);
    // The reported longest name does not count the terminating zero, hence one more character.
    std::vector<wchar_t> name(longestName + 1);
    std::vector<BYTE> data(largestData + sizeof(wchar_t));
    for (DWORD index = 0;; ++index) {
        // Both sizes are in-out arguments that each call overwrites with the actual lengths, so
        // they must be set to the full capacity again for every value.
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        LONG result = ::RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize);
        if (result != ERROR_SUCCESS) break;
        std::string text;
        if (valueAsText(type, data, dataSize, &text)) (*values)[WindowsText::narrow(std::wstring(name.data(), nameLength))] = text;
    }
    ::RegCloseKey(key);
    return true;
}

}  // namespace veltrano
