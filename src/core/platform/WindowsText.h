#pragma once

#include <string>

namespace veltrano {

// The program keeps text in UTF-8; the Win32 calls take and give UTF-16.
class WindowsText {
public:
    static std::wstring widen(const std::string& utf8);
    static std::string narrow(const std::wstring& utf16);
};

}  // namespace veltrano
