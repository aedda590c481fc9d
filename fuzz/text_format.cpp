// The message formatter with a pattern from a faulty translation and arguments of each kind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text/TextFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string pattern(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<veltrano::FormatArg> args;
    for (int i = 0; i < 4; ++i) {
        switch ((data[0] >> (2 * i)) & 3) {
        case 0: args.emplace_back(static_cast<long long>(data[0]) * -123456789LL); break;
        case 1: args.emplace_back(1e300 / (data[0] + 1)); break;
        case 2: args.emplace_back(std::string(data[0], 'x')); break;
        default: break;
        }
    }
    std::string out = veltrano::TextFormat::format(pattern, args);
    if (out.size() > 4096 + 8 * pattern.size()) __builtin_trap();  // a text may not blow up
    return 0;
}
