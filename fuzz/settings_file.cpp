// The installation's settings file: INI sections and values, numbers in registry-export form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/config/IniFile.h"
#include "core/serial/PortMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string content(reinterpret_cast<const char*>(data), size);
    veltrano::IniFile file;
    file.parse(content);
    for (const auto& [name, value] : file.section("Karsholt Systems\\Veltrano\\Ports")) {
        veltrano::PortMap::parseTarget(value);
        (void)name;
    }
    file.value("Karsholt Systems\\Veltrano", "UnlockPassword");
    return 0;
}
