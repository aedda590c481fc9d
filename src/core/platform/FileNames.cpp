#include "FileNames.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>

namespace veltrano {

namespace {

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The last part of a path, up to its first dot, without the blanks the system ignores there.
std::string baseStem(const std::string& path) {
    size_t slash = path.find_last_of("/\\:");
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return upper(name);
}

}  // namespace

std::string FileNames::suggested(const std::string& factoryText, const std::string& isoDate,
                                 const std::string& extension) {
    std::string name;
    for (char c : factoryText) {
        auto byte = static_cast<unsigned char>(c);
        bool refused = byte < 0x20 || byte >= 0x7F || std::string("<>:\"/\\|?*. ").find(c) != std::string::npos;
        name += refused ? '_' : c;
    }
    // A name of nothing but replacements tells nobody which sensor it was.
    if (name.find_first_not_of('_') == std::string::npos) name = "sensor";
    return name + "-" + isoDate + "." + extension;
}

bool FileNames::isDeviceName(const std::string& path) {
#ifdef _WIN32
    return isWindowsDeviceName(path);
#else
    (void)path;
    return false;
#endif
}

bool FileNames::isWindowsDeviceName(const std::string& path) {
    std::string stem = baseStem(path);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
        return true;
    // COM and LPT with one digit; the system counts the superscript digits ¹ ² ³ (UTF-8) too.
    if (stem.size() < 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) return false;
    std::string number = stem.substr(3);
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

std::string FileNames::randomSuffix() {
    static thread_local std::mt19937 generator(
        static_cast<unsigned>(std::random_device{}() ^ std::chrono::steady_clock::now().time_since_epoch().count()));
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix += kLetters[generator() % (sizeof kLetters - 1)];
    return suffix;
}

}  // namespace veltrano
