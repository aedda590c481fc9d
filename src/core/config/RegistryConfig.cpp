#include "RegistryConfig.h"

#include <cstdlib>
#include <mutex>

#include "../platform/InstallLayout.h"

namespace veltrano {

namespace {
std::mutex g_overrideLock;
std::string g_override;

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}
}  // namespace

std::string RegistryConfig::settingsPath() {
    {
        std::lock_guard<std::mutex> lock(g_overrideLock);
        if (!g_override.empty()) return g_override;
    }
    if (const char* path = std::getenv("VELTRANO_SETTINGS"); path && *path) return path;
    // The installation's own, found from where the program runs: any install prefix works.
    return InstallLayout::settingsFileFor(InstallLayout::prefix());
}

std::string RegistryConfig::settingsPathOverride() {
    std::lock_guard<std::mutex> lock(g_overrideLock);
    return g_override;
}

void RegistryConfig::setSettingsPathOverride(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_overrideLock);
    g_override = path;
}

std::string RegistryConfig::sectionForKey(const std::string& keyPath) {
    static const std::string root = "\\HKEY_LOCAL_MACHINE\\SOFTWARE\\";
    if (!startsWithNoCase(keyPath, root)) return {};
    std::string rest = keyPath.substr(root.size());
    while (!rest.empty() && rest.back() == '\\') rest.pop_back();
    return rest;
}

int RegistryConfig::setStorage(const char* path, int /*reserved*/) {
    open_ = false;
    file_ = IniFile();
    section_ = sectionForKey(path ? path : "");
    if (section_.empty() || !file_.load(settingsPath())) return 0;
    open_ = file_.hasSection(section_);
    return open_ ? 1 : 0;
}

std::string RegistryConfig::getValue(const char* name, const std::string& defaultValue) const {
    if (!open_) return defaultValue;
    auto value = file_.value(section_, name);
    return value ? *value : defaultValue;
}

long RegistryConfig::getValue(const char* name, long defaultValue) const {
    if (!open_) return defaultValue;
    auto value = file_.value(section_, name);
    if (!value || value->empty()) return defaultValue;
    // Numbers are written as in a registry export: decimal, or hexadecimal with 0x.
    char* end = nullptr;
    long number = std::strtol(value->c_str(), &end, 0);
    return (end && *end == '\0') ? number : defaultValue;
}

}  // namespace veltrano
