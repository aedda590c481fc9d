// A temperature-compensation table file, parsed and written again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/files/TempCompTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string content(reinterpret_cast<const char*>(data), size);
    std::vector<veltrano::TempCompEntry> entries;
    if (veltrano::TempCompTable::parse(content, &entries) == veltrano::TempCompTable::ReadResult::Ok) {
        std::vector<veltrano::TempCompEntry> again;
        veltrano::TempCompTable::parse(veltrano::TempCompTable::format(entries), &again);
        if (again != entries) __builtin_trap();  // what is written must read back the same
    }
    return 0;
}
