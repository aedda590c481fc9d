#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrano {

// One pair of a temperature-compensation lookup table: a temperature in half degrees and the
// compensation value for it.
struct TempCompEntry {
    int16_t code = 0;
    int32_t value = 0;
    bool operator==(const TempCompEntry&) const = default;
};

// 2 × t truncated toward zero, low 16 bits: 25.3 gives 50, −10.7 gives −21.
int16_t temperatureToCode(double temperature);
// The code of a temperature that a code can hold (-16384.0 to 16383.5), or nothing.
std::optional<int16_t> temperatureCodeInRange(double temperature);
double codeToTemperature(int16_t code);

// The table file: "~~~KARSHOLT_SSI_TEMP_COMPENSATION_LOOKUPTABLE~~~", then "%04X,%08X" of the
// sign-extended code and the value per entry, CR LF line ends (a bare LF accepted on reading).
class TempCompTable {
public:
    static constexpr const char* kHeader = "~~~KARSHOLT_SSI_TEMP_COMPENSATION_LOOKUPTABLE~~~";
    // Room for an entry for every one of the 65536 codes; a larger file is not read.
    static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

    static std::string format(const std::vector<TempCompEntry>& entries);
    enum class ReadResult { Ok, CannotOpen, NotATable };
    // Appends one entry per data line (a line without a comma gives (0, 0)).
    static ReadResult parse(const std::string& content, std::vector<TempCompEntry>* entries);
    static ReadResult read(const std::string& path, std::vector<TempCompEntry>* entries, int* error);
    // Replaces the file all at once, so a failure halfway keeps an existing file: 0 or the error.
    static int write(const std::string& path, const std::vector<TempCompEntry>& entries);
};

}  // namespace veltrano
