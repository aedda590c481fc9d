// The Windows side of SerialPortLister: the ports the system knows, by their friendly names.
#include <windows.h>
// clang-format off
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>
// clang-format on

#include <map>

#include "../config/WindowsRegistry.h"
#include "../platform/WindowsText.h"
#include "SerialPortLister.h"

namespace veltrano {

namespace {

// "COM5" → 5; 0 for any other name (a printer port).
int comNumber(const std::string& name) {
    // Four to six characters leave one to three digits after the prefix, so stoi below cannot meet
    // an empty or overflowing number: "COM256" gives 256, while "COM" and "COM1000" give 0.
    if (name.size() < 4 || name.size() > 6) return 0;
    std::string prefix = name.substr(0, 3);
    if (prefix != "COM" && prefix != "com") return 0;
    if (name.find_first_not_of("0123456789", 3) != std::string::npos) return 0;
    return std::stoi(name.substr(3));
}

std::string registryText(HKEY key, const wchar_t* name) {
    wchar_t text[256] = {};
    // One character of the zeroed buffer is held back, because a registry string may be stored
    // without its terminator; the text then still ends in a zero.
    DWORD size = sizeof text - sizeof(wchar_t);
    DWORD type = 0;
    // A value of another type, or one too long for the buffer, counts as absent.
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS || type != REG_SZ)
        return {};
    return WindowsText::narrow(text);
}

std::string friendlyName(HDEVINFO devices, SP_DEVINFO_DATA* device) {
    wchar_t text[256] = {};
    // The friendly name is tried first, and the device description only when that property cannot
    // be read.
    for (DWORD property : {SPDRP_FRIENDLYNAME, SPDRP_DEVICEDESC}) {
        if (::SetupDiGetDeviceRegistryPropertyW(devices, device, property, nullptr, reinterpret_cast<BYTE*>(text),
                                                sizeof text - sizeof(wchar_t), nullptr))
            return WindowsText::narrow(text);
    }
    return {};
}

// Ports with a driver the device manager shows: name and friendly name.
std::map<int, std::string> portsOfDeviceClass() {
    std::map<int, std::string> ports;
    HDEVINFO devices = ::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) return ports;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    // The enumeration needs cbSize set beforehand and returns false past the last index, which
    // ends the loop.
    for (DWORD index = 0; ::SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        HKEY key = ::SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE) continue;
        int number = comNumber(registryText(key, L"PortName"));
        ::RegCloseKey(key);
        // Printer ports belong to the same device class; their names give 0 and are dropped here.
        if (number > 0) ports[number] = friendlyName(devices, &device);
    }
    ::SetupDiDestroyDeviceInfoList(devices);
    return ports;
}

}  // namespace

std::vector<SerialPortInfo> SerialPortLister::presentDevices(const std::string&) {
    std::map<int, std::string> present = portsOfDeviceClass();
    // Every serial port's driver enters it here, also those without a device-class entry.
    std::map<std::string, std::string> serialComm;
    WindowsRegistry::readKey("HARDWARE\\DEVICEMAP\\SERIALCOMM", &serialComm);
    for (const auto& [driverName, portName] : serialComm) {
        int number = comNumber(portName);
        // Only numbers not yet found are added, so a friendly name from the device class is not
        // overwritten. The empty text marks a port without one and becomes "serial port" below.
        if (number > 0 && !present.count(number)) present[number] = {};
    }
    std::vector<SerialPortInfo> devices;
    // The number stays 0 here, since list fills it in by looking the device path up in the port
    // map.
    for (const auto& [number, description] : present)
        devices.push_back({0, PortMap::defaultDevice(number), description.empty() ? "serial port" : description});
    return devices;
}

}  // namespace veltrano
