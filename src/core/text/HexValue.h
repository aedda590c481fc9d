#pragma once

#include <cstdint>
#include <string>

namespace veltrano {

// Value of the hexadecimal digits at the end of a text, read from the right until the first
// character that is no digit; 32-bit arithmetic that wraps, so only the last eight digits count.
uint32_t hexToValue(const std::string& text);

}  // namespace veltrano
