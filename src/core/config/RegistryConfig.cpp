/*
 * Gives read access to the settings under one registry-style key, held in an INI file or in the
 * Windows registry. setStorage turns the key path into a section name, picks the source through
 * settingsPath and copies that section's values into the object. The getValue calls answer from
 * this copy, so setStorage has to come first. Names are kept in lower case and lowered again at
 * lookup. The path override is shared process-wide and guarded by a mutex.
 */
#include "RegistryConfig.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "../platform/InstallLayout.h"
#include "IniFile.h"
#ifdef _WIN32
#include <windows.h>

#include "../platform/WindowsText.h"
#include "WindowsRegistry.h"
#endif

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

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The installation's own settings: on Linux its file, found from where the program runs (any
// install prefix works); on Windows the registry, unless a portable copy brings its file beside
// the program.
std::string installedSettings() {
#ifdef _WIN32
    wchar_t program[MAX_PATH + 1] = {};
    DWORD length = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    // A length of MAX_PATH means the path was cut short; the empty result then makes setStorage
    // read the registry.
    if (length == 0 || length >= MAX_PATH) return {};
    std::filesystem::path beside = std::filesystem::path(program).parent_path() / L"veltrano.ini";
    std::error_code error;
    return std::filesystem::is_regular_file(beside, error) ? WindowsText::narrow(beside.wstring()) : std::string();
#else
    return InstallLayout::settingsFileFor(InstallLayout::prefix());
#endif
}

bool readSection(const std::string& file, const std::string& section, std::map<std::string, std::string>* values) {
    IniFile ini;
    // A section that exists but is empty counts as success; on failure the caller's map stays
    // untouched.
    if (!ini.load(file) || !ini.hasSection(section)) return false;
    *values = ini.section(section);
    return true;
}

}  // namespace

std::string RegistryConfig::settingsPath() {
    {
        std::lock_guard<std::mutex> lock(g_overrideLock);
        if (!g_override.empty()) return g_override;
    }
    // The environment is read anew on each call, and an empty variable counts as unset.
    if (const char* path = std::getenv("VELTRANO_SETTINGS"); path && *path) return path;
    return installedSettings();
}

std::string RegistryConfig::settingsLocation() {
    std::string path = settingsPath();
    return path.empty() ? std::string(kProductKey).substr(1) : path;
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
    // For "\HKEY_LOCAL_MACHINE\SOFTWARE\A\B\" the rest is "A\B\", which the loop below cuts to
    // "A\B".
    std::string rest = keyPath.substr(root.size());
    while (!rest.empty() && rest.back() == '\\') rest.pop_back();
    return rest;
}

int RegistryConfig::setStorage(const char* path, int /*reserved*/) {
    // Reset first, so a failed switch to another key leaves no values of the previous one.
    open_ = false;
    values_.clear();
    std::string section = sectionForKey(path ? path : "");
    if (section.empty()) return 0;
    std::string file = settingsPath();
#ifdef _WIN32
    if (file.empty()) {
        std::map<std::string, std::string> values;
        open_ = WindowsRegistry::readKey("SOFTWARE\\" + section, &values);
        for (auto& [name, value] : values) values_[lowered(name)] = std::move(value);
        return open_ ? 1 : 0;
    }
#endif
    open_ = readSection(file, section, &values_);
    return open_ ? 1 : 0;
}

std::string RegistryConfig::getValue(const char* name, const std::string& defaultValue) const {
    // The registry branch of setStorage copies what readKey returned even when it failed, so open_
    // decides, not the map's contents.
    if (!open_) return defaultValue;
    auto found = values_.find(lowered(name));
    return found != values_.end() ? found->second : defaultValue;
}

long RegistryConfig::getValue(const char* name, long defaultValue) const {
    if (!open_) return defaultValue;
    auto found = values_.find(lowered(name));
    // An empty text must be caught here: strtol would stop at its terminator and the check below
    // would accept 0.
    if (found == values_.end() || found->second.empty()) return defaultValue;
    // Numbers are written as in a registry export: decimal, or hexadecimal with 0x.
    char* end = nullptr;
    // Base 0 goes by the prefix: "0x1F" gives 31, while "010" is read as octal and gives 8.
    long number = std::strtol(found->second.c_str(), &end, 0);
    // Trailing characters, as in "12ms", give the default instead of 12.
    return (end && *end == '\0') ? number : defaultValue;
}

}  // namespace veltrano
