/*
 * Turns raw field replies into the texts of a fixed table of rows. A caller takes fields from
 * readOrder(), as many as readsFor() gives for the sensor type, and passes each reply to decode(),
 * which returns texts keyed by row index. Those indices, and the ones in absentRows(), are
 * positions in the list that rows() returns, so the three must change together. Nothing is kept
 * between calls, so replies can be decoded in any order.
 */
#include "SensorInfoTable.h"

#include <cctype>

#include "../text/HexValue.h"
#include "../text/TextFormat.h"
#include "FieldCodec.h"

namespace veltrano {

namespace {

std::string upper(std::string text) {
    // The inner cast matters: toupper is undefined for a negative char.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string printed(const char* pattern, double value) { return TextFormat::format(pattern, {value}); }

std::string part(const std::string& text, size_t from, size_t count) {
    // substr throws when the start lies beyond the end, so a short reply yields empty text here
    // instead.
    return from < text.size() ? text.substr(from, count) : std::string();
}

int lastTwoHex(const std::string& reply) {
    return static_cast<int>(hexToValue(reply.size() >= 2 ? reply.substr(reply.size() - 2) : reply));
}

// Flags are in characters 0 and 1, the skip count in 2 and 3, the word length in the last two.
// "4A0519" has flags 0x4A: text 124 with 0x19 = 25 bits, modes 129 and 130, multiplier text 135,
// and a skip count of 5 (05).
std::map<int, std::string> decodeDataFormat(const std::string& reply, const SensorInfoTable::Text& text) {
    unsigned flags = hexToValue(part(reply, 0, 2));
    int dataBits = lastTwoHex(reply);
    std::string format = TextFormat::format(text((flags & 0x02) ? 124 : 125), {static_cast<long long>(dataBits)});
    // Flag 0x08 wins over 0x04, which counts only when 0x08 is clear.
    std::string mode = text((flags & 0x01) ? 128 : 129) + ", " + text((flags & 0x08) ? 130 : (flags & 0x04) ? 131 : 132);
    unsigned multiplier = flags & 0xC0;
    int multiplierText = multiplier == 0xC0 ? 134 : multiplier == 0x40 ? 135 : multiplier == 0x80 ? 136 : 137;
    // The error skip count in decimal, as the output page edits it, with the sensor's own hex digits.
    std::string skipHex = upper(part(reply, 2, 2));
    std::string skipCount = std::to_string(hexToValue(skipHex)) + " (" + skipHex + " " + text(146) + ")";
    return {{0, format}, {1, mode}, {2, text(multiplierText)}, {5, skipCount}};
}

// Three pairs of hex digits: extension, mode and, from the end, magnets. "000101" gives texts 155,
// 158 and 162. Values outside the known ones get their own texts (160, 161, 165) rather than an
// error.
std::string measurementSetup(const std::string& reply, const SensorInfoTable::Text& text) {
    int magnets = lastTwoHex(reply);
    int mode = static_cast<int>(hexToValue(part(reply, 2, 2)));
    int extension = static_cast<int>(hexToValue(part(reply, 0, 2)));
    int magnetsText = magnets == 1 ? 155 : magnets == 2 ? 156 : 160;
    int modeText = mode == 0 ? 157 : mode == 1 ? 158 : mode == 2 ? 159 : 161;
    int extensionText = extension == 0 ? 162 : extension == 1 ? 163 : extension == 2 ? 164 : 165;
    return text(magnetsText) + ", " + text(modeText) + ", " + text(extensionText);
}

std::string gradient(const std::string& reply) {
    double value = FieldCodec::atoi(reply) * 0.01;
    std::string shown = printed("%01.02f", value);
    // A reply of 280000 is 2800.00 and adds 25400 / 2800 = 9.07143. Zero skips the division.
    if (value > 0.0) shown += printed(" (%01.05f)", 25400.0 / value);  // the same speed in us per inch
    return shown;
}

}  // namespace

const std::vector<SensorInfoTable::Row>& SensorInfoTable::rows() {
    // A row's index is its place here, so a row inserted in the middle shifts the numbers used in
    // decode() and absentRows(). Row 6 is the separator, which no reply fills.
    static const std::vector<Row> table = {
        {122, 0, 'D'},   {127, 0, 'D'},   {133, 0, 'D'},   {140, 141, 'A'}, {142, 141, 'L'}, {176, 0, 'D'},  
        {0, 0, 0},       {138, 0, 'F'},   {139, 0, 'V'},   {143, 144, 'U'}, {145, 146, 'S'}, {147, 146, 'P'},
        {148, 146, 'Z'}, {149, 146, 'N'}, {150, 146, 'M'}, {151, 146, 'J'}, {153, 0, 'K'},   {154, 146, 'O'},
    };
    return table;
}

const std::string& SensorInfoTable::readOrder() {
    // The first ten fields suit type 0, 'M' is added for type 1, and 'J', 'K' and 'O' for the
    // rest. readsFor() counts from the front, so fields that some types lack must stay at the end.
    static const std::string order = "DALFVUSPZNMJKO";
    return order;
}

int SensorInfoTable::readsFor(int sensorType) { return sensorType == 0 ? 10 : sensorType == 1 ? 11 : 14; }

std::vector<int> SensorInfoTable::absentRows(int sensorType) {
    if (sensorType == 0) return {14, 15, 16, 17};
    if (sensorType == 1) return {15, 16, 17};
    return {};
}

int SensorInfoTable::unitId(int row, int sensorType) {
    for (int absent : absentRows(sensorType))
        if (absent == row) return 0;
    // The row is not checked against the table: it must be 0 to kRows - 1.
    return rows()[static_cast<size_t>(row)].unitId;
}

std::map<int, std::string> SensorInfoTable::decode(char field, const std::string& reply, const Text& text) {
    switch (field) {
    case 'D': return decodeDataFormat(reply, text);
    case 'A': return {{3, printed("%01.03f", FieldCodec::atoi(reply) * 0.001)}};
    // The first two characters are not part of the number shown.
    case 'L': return {{4, printed("%01.0f", static_cast<double>(FieldCodec::atoi(part(reply, 2, std::string::npos))))}};
    case 'F': return {{7, reply}};
    // Read as a signed 32-bit number, so FFFFFFFF shows as -1.
    case 'V': return {{8, std::to_string(static_cast<int32_t>(hexToValue(reply)))}};
    case 'U': return {{9, gradient(reply)}};
    case 'S': return {{10, upper(reply)}};
    case 'P': return {{11, upper(reply)}};
    // Only the first four characters are shown, as for 'M' below.
    case 'Z': return {{12, upper(part(reply, 0, 4))}};
    case 'N': return {{13, upper(reply)}};
    case 'M': return {{14, upper(part(reply, 0, 4))}};
    case 'J': return {{15, upper(reply)}};
    case 'K': return {{16, measurementSetup(reply, text)}};
    case 'O': return {{17, upper(reply)}};
    default: return {};
    }
}

}  // namespace veltrano
