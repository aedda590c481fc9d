// A language catalogue file, and every text in it used as a message pattern.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/files/StringCatalogue.h"
#include "core/text/TextFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string content(reinterpret_cast<const char*>(data), size);
    veltrano::StringCatalogue catalogue;
    std::string error;
    if (!catalogue.parse(content, &error)) return 0;
    for (int id = 100; id < 500; ++id)
        if (auto text = catalogue.text(id)) veltrano::TextFormat::format(*text, {std::string("/dev/ttyUSB0"), 13LL, 2.5});
    return 0;
}
