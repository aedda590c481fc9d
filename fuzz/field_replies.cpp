// A reply's data text decoded for every field, as the pages and the information table do.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/fields/FieldCatalogue.h"
#include "core/fields/FieldCodec.h"
#include "core/fields/SensorInfoTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string reply(reinterpret_cast<const char*>(data), size);
    // Stands in for the text catalogue: id 12 gives "12 %d", a pattern with one integer
    // placeholder.
    auto text = [](int id) { return std::to_string(id) + " %d"; };
    // The range-for keeps the temporary string alive until the loop ends.
    for (char field : std::string("DALFVUSPZNMJKOXCEQ")) {
        veltrano::FieldCatalogue::hasFieldForm(field, reply);
        veltrano::SensorInfoTable::decode(field, reply, text);
    }
    veltrano::FieldCodec::decodeDataFormat(reply);
    veltrano::FieldCodec::decodeMeasurementSetup(reply);
    veltrano::FieldCodec::decodeOffsetCounts(reply);
    veltrano::FieldCodec::lengthMm(reply);
    // The code taken from the reply goes back into the encoder together with that same reply, so
    // both arguments depend on the input.
    veltrano::FieldCodec::encodeLength(veltrano::FieldCodec::lengthCode(reply), reply);
    veltrano::FieldCodec::encodeText8(reply);
    return 0;
}
