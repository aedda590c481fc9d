#pragma once

#include <map>
#include <string>

namespace veltrano {

// Read-only access to the installation's settings in registry-key form.
// On Windows they are the registry's, under HKEY_LOCAL_MACHINE. An INI file takes their place
// on Linux always, and on Windows when one is named (tests, the demo) or lies beside the
// program (a portable copy): a key path
// "\HKEY_LOCAL_MACHINE\SOFTWARE\Karsholt Systems\Veltrano\Firmware Rev Bounds" is the section
// [Karsholt Systems\Veltrano\Firmware Rev Bounds]. VELTRANO_SETTINGS names another file.
class RegistryConfig {
public:
    static constexpr const char* kProductKey = "\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Karsholt Systems\\Veltrano";

    // 1 when the key can be read; any other value means nothing may be read.
    int setStorage(const char* path, int reserved);
    std::string getValue(const char* name, const std::string& defaultValue) const;
    long getValue(const char* name, long defaultValue) const;
    // Every value of the open key as text, by its name in lower case.
    const std::map<std::string, std::string>& values() const { return values_; }

    // The file in use: an override set here, else VELTRANO_SETTINGS, else the installation's:
    // on Linux <prefix>/etc/veltrano/veltrano.ini beside the program's bin folder, on Windows
    // veltrano.ini beside the program (a portable copy); empty when the registry is read instead.
    static std::string settingsPath();
    static void setSettingsPathOverride(const std::string& path);
    static std::string settingsPathOverride();
    // Where the settings come from, for messages: the file, or the registry key.
    static std::string settingsLocation();

    // The INI section a registry key path maps to; empty when the path is not under HKLM\SOFTWARE.
    static std::string sectionForKey(const std::string& keyPath);

private:
    std::map<std::string, std::string> values_;
    bool open_ = false;
};

}  // namespace veltrano
