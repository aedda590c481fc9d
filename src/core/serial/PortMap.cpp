/*
 * Resolves port numbers in two layers: explicit assignments, filled from the settings or by
 * callers, and a computed default for numbers without one. parseTarget() turns a setting's text
 * into a target, and numberOf() searches backwards with the same precedence, so resolving the
 * number it finds leads back to the path.
 */
#include "PortMap.h"

#include "../config/RegistryConfig.h"

namespace veltrano {

namespace {

#ifdef _WIN32
constexpr int kHighestDefaultNumber = PortMap::kHighestNumber;
constexpr const char* kWindowsDevicePrefix = "\\\\.\\";
#else
constexpr int kHighestDefaultNumber = 96;
#endif

}  // namespace

std::string PortMap::defaultDevice(int number) {
#ifdef _WIN32
    // COM numbers are the system's own.
    if (number >= 1 && number <= kHighestNumber) return kWindowsDevicePrefix + std::string("COM") + std::to_string(number);
#else
    // Each block subtracts its own first number: 33 gives /dev/ttyUSB0 and 96 gives /dev/ttyACM31.
    if (number >= 1 && number <= 32) return "/dev/ttyS" + std::to_string(number - 1);
    if (number >= 33 && number <= 64) return "/dev/ttyUSB" + std::to_string(number - 33);
    if (number >= 65 && number <= 96) return "/dev/ttyACM" + std::to_string(number - 65);
#endif
    // Numbers outside the ranges give an empty path, which resolve() passes on in a device target.
    return {};
}

std::optional<PortTarget> PortMap::parseTarget(const std::string& text) {
    if (text == "sim") return PortTarget{PortTarget::Kind::Simulated, {}, 2};
    if (text == "sim:vexal") return PortTarget{PortTarget::Kind::SimulatedDisplay, {}, 0};
    // Exactly one digit from 0 to 2 is accepted; "sim:3" or "sim:10" ends as no target.
    if (text.size() == 5 && text.compare(0, 4, "sim:") == 0 && text[4] >= '0' && text[4] <= '2')
        return PortTarget{PortTarget::Kind::Simulated, {}, text[4] - '0'};
#ifdef _WIN32
    // The prefix alone names no device, so something must follow its four characters.
    if (text.rfind(kWindowsDevicePrefix, 0) == 0 && text.size() > 4) return PortTarget{PortTarget::Kind::Device, text, 2};
#else
    if (!text.empty() && text[0] == '/') return PortTarget{PortTarget::Kind::Device, text, 2};
#endif
    return std::nullopt;
}

std::string PortMap::describe(const PortTarget& target) {
    if (target.kind == PortTarget::Kind::Simulated)
        return "simulated sensor (type " + std::to_string(target.simulatedType) + ")";
    if (target.kind == PortTarget::Kind::SimulatedDisplay) return "simulated Vexal display";
    return target.path;
}

std::string PortMap::loadFromSettings() {
    RegistryConfig config;
    // An unreadable key gives the same empty result as a key whose entries were all accepted.
    if (config.setStorage(kSettingsKey, 0) != 1) return {};
    std::string rejected;
    for (const auto& [name, value] : config.values()) {
        auto target = parseTarget(value);
        // Set inside the condition below, whose order matters: the conversion runs only on one to
        // three digits. "com12" gives 12, while "com0" and "com256" are refused.
        int number = 0;
        // At most three digits: a longer number is no port of the map (and would overflow).
        bool numbered = name.size() > 3 && name.size() <= 6 && name.compare(0, 3, "com") == 0 &&
                        name.find_first_not_of("0123456789", 3) == std::string::npos &&
                        (number = std::stoi(name.substr(3))) >= 1 && number <= kHighestNumber;
        if (!target || !numbered) {
            // A bad entry is collected as name=value and does not stop the others from being
            // assigned.
            rejected += (rejected.empty() ? "" : ", ") + name + "=" + value;
            continue;
        }
        assign(number, *target);
    }
    return rejected;
}

// A later assignment of the same number replaces the earlier one.
void PortMap::assign(int number, const PortTarget& target) { assigned_[number] = target; }

PortTarget PortMap::resolve(int number) const {
    auto found = assigned_.find(number);
    if (found != assigned_.end()) return found->second;
    return PortTarget{PortTarget::Kind::Device, defaultDevice(number), 2};
}

std::optional<int> PortMap::numberOf(const std::string& path) const {
    // Paths are compared as plain text; when several numbers share one, the lowest wins because
    // the map is ordered.
    for (const auto& [number, target] : assigned_)
        if (target.kind == PortTarget::Kind::Device && target.path == path) return number;
    for (int number = 1; number <= kHighestDefaultNumber; ++number)
        if (defaultDevice(number) == path && !assigned_.count(number)) return number;
    return std::nullopt;
}

}  // namespace veltrano
