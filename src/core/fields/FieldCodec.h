#pragma once

#include <string>

namespace veltrano {

// The data texts of the fields: decoding a reply into its parts and encoding parts into the
// text a write sends.
class FieldCodec {
public:
    // "D": flags, error skip count (the two characters as sent), data bits.
    struct DataFormat {
        unsigned flags = 0;
        std::string errorSkipText;
        unsigned dataBits = 0;
    };
    static DataFormat decodeDataFormat(const std::string& reply);
    static std::string encodeDataFormat(unsigned flags, unsigned errorSkipCount, unsigned dataBits);

    // "K": extension, measurement mode, magnets, each a two-character number.
    struct MeasurementSetup {
        int extension = 0;
        int mode = 0;
        int magnets = 0;
    };
    static MeasurementSetup decodeMeasurementSetup(const std::string& reply);
    static std::string encodeMeasurementSetup(int extension, int mode, int magnets);

    // "N": six hex digits in 24-bit two's complement ("FF" in front means negative).
    static int decodeOffsetCounts(const std::string& reply);
    static std::string encodeOffsetCounts(int counts);

    // "L": a two-character code, then the length in whole millimetres.
    static std::string lengthCode(const std::string& reply);
    static double lengthMm(const std::string& reply);
    static std::string encodeLength(const std::string& code, const std::string& lengthDigits);

    // The C library's decimal conversion: optional sign, leading digits, 0 without any.
    static long atoi(const std::string& text);

    static std::string encodeResolution(int micrometres);     // "%08d"
    static std::string encodeGradient(double metresPerSecond);  // "%06d" of the value × 100, truncated
    static std::string encodeScaleFactor(int value);          // "%X", cut or padded to 6
    static std::string encodeLengthTiming(int value);         // "%04X32", cut or padded to 6
    static std::string encodeExtendedTiming(int value, unsigned byte);  // "%04X%02X", to 6
    static std::string encodeHex6(unsigned long value);       // "%06X", to 6
    static std::string encodeText8(const std::string& text);  // cut or padded to 8

    // Cuts characters from the front, or puts "0" there, to exactly `length` characters.
    static std::string padLeft(std::string text, size_t length);
};

}  // namespace veltrano
