// What users type and sensors send as numbers: hex values, byte lists, decimal and integer texts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text/HexValue.h"
#include "core/fields/FieldCatalogue.h"
#include "core/fields/FieldCodec.h"
#include "core/files/TempCompTable.h"
#include "core/text/ByteText.h"
#include "core/text/NumberText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    veltrano::hexToValue(text);
    veltrano::FieldCodec::atoi(text);
    auto bytes = veltrano::ByteText::parse(text);
    // Bytes that parsed without a bad token must survive being formatted and parsed again. A
    // difference traps, which ends the process and makes the fuzzer report the input.
    if (!bytes.badToken && veltrano::ByteText::parse(veltrano::ByteText::format(bytes.bytes)).bytes != bytes.bytes) __builtin_trap();
    veltrano::NumberText::atof(text);
    veltrano::NumberText::parseInteger(text);
    // The numeric helpers run only when the whole step of parsing gave a number.
    if (auto number = veltrano::NumberText::parseDecimal(text)) {
        // The result of the range check is discarded, so the conversion on the next line also
        // receives numbers that the check turns down.
        veltrano::temperatureCodeInRange(*number);
        veltrano::temperatureToCode(*number);
        veltrano::FieldCatalogue::truncatedToInt(*number);
        veltrano::FieldCatalogue::offsetFits(*number, 0.005, 0xC0);
        veltrano::FieldCatalogue::calcScaleFactor(*number, 0.0);
        veltrano::FieldCatalogue::calcOffsetCounts(*number, 0.001, 0x80);
        veltrano::FieldCatalogue::calcLengthTiming(*number);
        veltrano::FieldCodec::encodeGradient(*number);
    }
    return 0;
}
