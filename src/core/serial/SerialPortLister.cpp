/*
 * Builds one list of serial ports from two sources: the devices the system reports and the numbers
 * assigned in the port map. The list method takes the devices first, gives each the number that
 * the map holds for its path, then adds assigned targets that were not among them and sorts the
 * result. Device descriptions come from walking up the sysfs tree.
 */
#include "SerialPortLister.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace veltrano {

namespace fs = std::filesystem;

namespace {

// A file that is missing or unreadable gives an empty string, so callers test for empty text, not
// for an error.
std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

#ifndef _WIN32
// A ttyS entry exists for every possible legacy UART; type 0 means none is fitted.
bool isRealPort(const fs::path& ttyDir) {
    std::error_code error;
    if (!fs::exists(ttyDir / "device", error)) return false;
    std::string name = ttyDir.filename().string();
    if (name.rfind("ttyS", 0) == 0) return firstLine(ttyDir / "type") != "0";
    return true;
}
#endif

}  // namespace

std::string SerialPortLister::describeDevice(const std::string& sysfsTtyDir) {
    std::error_code error;
    fs::path device = fs::canonical(fs::path(sysfsTtyDir) / "device", error);
    if (error) return {};
    // The tty hangs off an interface below the USB device, so the walk climbs from the resolved
    // directory until one holds idVendor; the root ends it.
    for (fs::path dir = device; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
        if (fs::exists(dir / "idVendor", error)) {
            std::string maker = firstLine(dir / "manufacturer");
            std::string product = firstLine(dir / "product");
            std::string text = maker.empty() ? product : product.empty() ? maker : maker + " " + product;
            if (text.empty()) text = "USB " + firstLine(dir / "idVendor") + ":" + firstLine(dir / "idProduct");
            return text;
        }
    }
    // No USB parent was found: the driver link's last component serves, so a link ending in
    // "drivers/serial8250" gives "serial8250".
    fs::path driver = fs::read_symlink(device / "driver", error);
    return error ? std::string("serial port") : driver.filename().string();
}

#ifndef _WIN32
std::vector<SerialPortInfo> SerialPortLister::presentDevices(const std::string& sysfsRoot) {
    std::vector<SerialPortInfo> devices;
    std::error_code error;
    // With the error code passed in, a missing sysfs root gives an empty list and no exception.
    for (const auto& entry : fs::directory_iterator(sysfsRoot, error)) {
        if (!isRealPort(entry.path())) continue;
        devices.push_back({0, "/dev/" + entry.path().filename().string(), describeDevice(entry.path().string())});
    }
    return devices;
}
#endif

std::vector<SerialPortInfo> SerialPortLister::list(const PortMap& map, const std::string& sysfsRoot) {
    std::vector<SerialPortInfo> ports;
    std::set<std::string> seen;
    for (SerialPortInfo& device : presentDevices(sysfsRoot)) {
        device.number = map.numberOf(device.device).value_or(0);
        seen.insert(device.device);
        ports.push_back(std::move(device));
    }
    for (const auto& [number, target] : map.assignments()) {
        // A mapped device that is absent from sysfs still gets an entry, so its number stays
        // visible.
        if (target.kind == PortTarget::Kind::Device && seen.count(target.path)) continue;
        std::string description = target.kind == PortTarget::Kind::Simulated ? "built-in simulation" : "mapped in settings";
        ports.push_back({number, PortMap::describe(target), description});
    }
    std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) {
        // Ports without a number go last: numbers 0, 3, 1 come out as 1, 3, 0. Several zeros are
        // ordered by device path.
        if ((a.number == 0) != (b.number == 0)) return a.number != 0;
        return a.number != b.number ? a.number < b.number : a.device < b.device;
    });
    return ports;
}

}  // namespace veltrano
