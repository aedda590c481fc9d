#pragma once

#include <string>

#include "IniFile.h"

namespace veltrano {

// Read-only access to the installation's settings in registry-key form.
// On Linux the "registry" is one system-wide INI file; a key path
// "\HKEY_LOCAL_MACHINE\SOFTWARE\Karsholt Systems\Veltrano\Firmware Rev Bounds" is the section
// [Karsholt Systems\Veltrano\Firmware Rev Bounds]. VELTRANO_SETTINGS names another file.
class RegistryConfig {
public:
    static constexpr const char* kProductKey = "\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Karsholt Systems\\Veltrano";

    // 1 when the key can be read; any other value means nothing may be read.
    int setStorage(const char* path, int reserved);
    std::string getValue(const char* name, const std::string& defaultValue) const;
    long getValue(const char* name, long defaultValue) const;

    // The file in use: an override set here, else VELTRANO_SETTINGS, else the installation's,
    // <prefix>/etc/veltrano/veltrano.ini beside the program's bin folder.
    static std::string settingsPath();
    static void setSettingsPathOverride(const std::string& path);
    static std::string settingsPathOverride();

    // The INI section a registry key path maps to; empty when the path is not under HKLM\SOFTWARE.
    static std::string sectionForKey(const std::string& keyPath);

private:
    IniFile file_;
    std::string section_;
    bool open_ = false;
};

}  // namespace veltrano
