/*
 * Takes reply texts apart into numbers and builds the texts for writing, mostly as fixed-width
 * upper-case hex. The encoders format with printf patterns that only set a minimum width, and many
 * then pass through padLeft, which forces the exact length by keeping the rightmost characters.
 * Decoders accept short replies: a missing part is treated as an empty string. No state is kept
 * between calls.
 */
#include "FieldCodec.h"

#include <cctype>
#include <climits>
#include <cstdio>

#include "../text/HexValue.h"
#include "FieldCatalogue.h"

namespace veltrano {

namespace {

std::string printed(const char* pattern, unsigned long a, unsigned long b = 0, unsigned long c = 0) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
    return buffer;
}

// A start beyond the end gives an empty string, where substr alone would throw std::out_of_range.
std::string part(const std::string& text, size_t from, size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

}  // namespace

// The end of the text is what survives: "7F" to six characters is "00007F", and "FFFFFFFE" is cut
// to "FFFFFE".
std::string FieldCodec::padLeft(std::string text, size_t length) {
    if (text.size() > length) text.erase(0, text.size() - length);
    if (text.size() < length) text.insert(0, length - text.size(), '0');
    return text;
}

long FieldCodec::atoi(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // Accumulated as a negative number, whose range is the larger; a number beyond `long`
    // stops at its end instead of overflowing.
    long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        int digit = text[at] - '0';
        // Tests before multiplying whether the next step would pass LONG_MIN. With a 32-bit long
        // and value -214748364, a digit 8 still fits exactly, but a 9 stops at the end. Once
        // there, further digits leave it there.
        if (value < (LONG_MIN + digit) / 10) {
            value = LONG_MIN;
        } else {
            value = value * 10 - digit;
        }
    }
    if (negative) return value;
    // LONG_MIN has no positive counterpart, so negating it would overflow.
    return value == LONG_MIN ? LONG_MAX : -value;
}

FieldCodec::DataFormat FieldCodec::decodeDataFormat(const std::string& reply) {
    DataFormat format;
    format.flags = hexToValue(part(reply, 0, 2));
    format.errorSkipText = part(reply, 2, 2);
    // Taken from the end of the reply, not from position 4, so the last two characters count
    // whatever the length.
    format.dataBits = reply.size() >= 2 ? hexToValue(reply.substr(reply.size() - 2)) : hexToValue(reply);
    return format;
}

// Each part is masked to one byte so that the text stays six characters long: flags 4, skip 5 and
// 25 bits give "040519".
std::string FieldCodec::encodeDataFormat(unsigned flags, unsigned errorSkipCount, unsigned dataBits) {
    return printed("%02lX%02lX%02lX", flags & 0xFF, errorSkipCount & 0xFF, dataBits & 0xFF);
}

FieldCodec::MeasurementSetup FieldCodec::decodeMeasurementSetup(const std::string& reply) {
    MeasurementSetup setup;
    setup.extension = static_cast<int>(hexToValue(part(reply, 0, 2)));
    setup.mode = static_cast<int>(hexToValue(part(reply, 2, 2)));
    setup.magnets = static_cast<int>(reply.size() >= 2 ? hexToValue(reply.substr(reply.size() - 2)) : 0);
    return setup;
}

std::string FieldCodec::encodeMeasurementSetup(int extension, int mode, int magnets) {
    return printed("%02lX%02lX%02lX", static_cast<unsigned long>(extension) & 0xFF,
                   static_cast<unsigned long>(mode) & 0xFF, static_cast<unsigned long>(magnets) & 0xFF);
}

int FieldCodec::decodeOffsetCounts(const std::string& reply) {
    bool negative = reply.size() >= 2 && std::toupper(static_cast<unsigned char>(reply[0])) == 'F' &&
                    std::toupper(static_cast<unsigned char>(reply[1])) == 'F';
    // Two more F digits extend the sign from 24 to 32 bits: "FFFFFE" becomes "FFFFFFFE", which is
    // -2 as a signed number.
    uint32_t value = hexToValue(negative ? "FF" + reply : reply);
    return static_cast<int32_t>(value);
}

std::string FieldCodec::encodeOffsetCounts(int counts) {
    // The reverse of the decoding: -2 prints as "FFFFFFFE" and loses its two leading digits.
    // Counts beyond 24 bits would lose real digits here, which is what FieldCatalogue::offsetFits
    // tests.
    return padLeft(printed("%lX", static_cast<unsigned long>(static_cast<uint32_t>(counts))), 6);
}

std::string FieldCodec::lengthCode(const std::string& reply) { return part(reply, 0, 2); }

double FieldCodec::lengthMm(const std::string& reply) { return static_cast<double>(atoi(part(reply, 2, std::string::npos))); }

// Fills the length up to four digits and leaves longer ones whole: code "AB" with "85" gives
// "AB0085".
std::string FieldCodec::encodeLength(const std::string& code, const std::string& lengthDigits) {
    std::string zeros(lengthDigits.size() < 4 ? 4 - lengthDigits.size() : 0, '0');
    return code + zeros + lengthDigits;
}

std::string FieldCodec::encodeResolution(int micrometres) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%08d", micrometres);
    return buffer;
}

std::string FieldCodec::encodeGradient(double metresPerSecond) {
    char buffer[24];
    // 2800 m/s becomes "280000"; a product beyond an int, or NaN, is written as zeros.
    std::snprintf(buffer, sizeof buffer, "%06d", FieldCatalogue::truncatedToInt(metresPerSecond * 100.0).value_or(0));
    return buffer;
}

std::string FieldCodec::encodeScaleFactor(int value) {
    return padLeft(printed("%lX", static_cast<unsigned long>(static_cast<uint32_t>(value))), 6);
}

// The pattern ends in the fixed characters "32", so the value fills the first four: 1106 is 0x452
// and gives "045232". A value above 0xFFFF loses its leading digits.
std::string FieldCodec::encodeLengthTiming(int value) {
    return padLeft(printed("%04lX32", static_cast<unsigned long>(static_cast<uint32_t>(value))), 6);
}

std::string FieldCodec::encodeExtendedTiming(int value, unsigned byte) {
    return padLeft(printed("%04lX%02lX", static_cast<unsigned long>(static_cast<uint32_t>(value)), byte & 0xFF), 6);
}

// The mask limits the value to 32 bits where unsigned long is wider; padLeft then keeps the last
// six digits.
std::string FieldCodec::encodeHex6(unsigned long value) { return padLeft(printed("%06lX", value & 0xFFFFFFFFul), 6); }

std::string FieldCodec::encodeText8(const std::string& text) { return padLeft(text, 8); }

}  // namespace veltrano
