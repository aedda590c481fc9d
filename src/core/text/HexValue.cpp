/*
 * Adds up digits by weight from the last one leftwards: "0x1F" gives 15 + 1 × 16 = 31 and stops at
 * the x; a text that ends in no digit gives 0.
 */
#include "HexValue.h"

namespace veltrano {

namespace {
int digitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

uint32_t hexToValue(const std::string& text) {
    uint32_t value = 0;
    uint32_t weight = 1;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        int digit = digitValue(static_cast<unsigned char>(*it));
        if (digit < 0) break;
        value += static_cast<uint32_t>(digit) * weight;
        // 16 to the eighth is 2 to the 32nd, so the weight wraps to 0 and later digits add
        // nothing.
        weight *= 16;
    }
    return value;
}

}  // namespace veltrano
