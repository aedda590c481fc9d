#pragma once

#include <map>
#include <string>

namespace veltrano {

// Reads keys below HKEY_LOCAL_MACHINE, never writes them.
class WindowsRegistry {
public:
    // Every value of the key as text: strings as they stand (with environment variables
    // expanded where the type asks for it), numbers in decimal. false when the key cannot be opened.
    static bool readKey(const std::string& subKey, std::map<std::string, std::string>* values);
};

}  // namespace veltrano
