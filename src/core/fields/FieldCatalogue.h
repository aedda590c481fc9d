#pragma once

#include <optional>
#include <string>

namespace veltrano {

// The sensor's fields by type, and the conversions between counts and user units with their
// exact constants. All arithmetic is in doubles; "truncated" drops the fraction toward zero.
class FieldCatalogue {
public:
    // The bit of the configuration word 'D' that makes the sensor stream its position at power-up.
    static constexpr int kContinuousOutputFlag = 0x40000;
    // The fields a sensor type has: "DALFVUSPZN" for type 0, with "M" for type 1, with "JKO"
    // for type 2; all of them for an unknown type (3).
    static std::string fieldsOf(int sensorType);
    static bool hasField(int sensorType, char field);
    // The command that makes the sensor keep written values: 'C', 'E' for type 1, none (0) for type 3.
    static char storeCommand(int sensorType);
    // What the output and factory pages read and write, in their order, for a sensor type.
    static std::string outputReadFields(int sensorType);
    static std::string outputWriteFields(int sensorType);
    static std::string factoryReadFields(int sensorType);
    static std::string factoryWriteFields(int sensorType);
    // Field letters as a user reads them: "DAL" as "D, A, L".
    static std::string listed(const std::string& fields);

    // The form of a field's data text as the sensor replies and takes it.
    enum class Form {
        Any,         // a command, or a letter the catalogue does not know
        Hex,         // exactly six hexadecimal digits
        Decimal,     // six to eight decimal digits
        LengthWord,  // two characters, then the length in at least four decimal digits: six to eight in all
        Text,        // six to eight printable characters
    };
    static Form formOf(char field);
    static bool hasForm(Form form, const std::string& text);
    static bool hasFieldForm(char field, const std::string& text) { return hasForm(formOf(field), text); }

    // gradient ÷ (resolution × 1000) × 512, truncated.
    static int calcScaleFactor(double gradientMetresPerSecond, double resolutionMm);
    // Three segments with their borders at 300 and 600 mm, truncated.
    static int calcLengthTiming(double lengthMm);
    static int calcExtendedTiming(double lengthMm);
    // offset ÷ resolution, truncated, then shifted left by the multiplier code (0x40: 1, 0x80: 2, 0xC0: 3).
    static int calcOffsetCounts(double offsetMm, double resolutionMm, unsigned char multiplierCode);
    static double countsToLength(int counts, double resolutionMm);

    // A value truncated toward zero, or nothing when it is no number or beyond a 32-bit integer.
    static std::optional<int> truncatedToInt(double value);
    // Whether an offset's counts, multiplied as written, fit the 24-bit two's complement of "N".
    static bool offsetFits(double offsetMm, double resolutionMm, unsigned char multiplierCode);
};

}  // namespace veltrano
