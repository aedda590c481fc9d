/*
 * Converts temperatures to half-degree codes and stores tables of code and compensation value as
 * text lines. format and parse mirror each other: negative numbers are written as their two's
 * complement in hex, and leadingHex with a mask brings them back.
 */
#include "TempCompTable.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>

#include "AtomicFileWriter.h"
#include "TextLines.h"

namespace veltrano {

namespace {

// Hexadecimal digits from the start of a text (spaces skipped), 32-bit wrap: what the files
// this program writes hold.
uint32_t leadingHex(const std::string& text) {
    // Unsigned arithmetic makes the wrap well defined: of nine digits, "123456789", the last eight
    // remain, 0x23456789. Reading stops at the first character that is no hex digit.
    uint32_t value = 0;
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])));
        value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return value;
}

}  // namespace

int16_t temperatureToCode(double temperature) {
    // Beyond a 32-bit integer the doubled value stops at the nearest end (no number gives 0),
    // so no input reaches an undefined conversion; the page refuses such entries first.
    double doubled = std::trunc(2.0 * temperature);
    // NaN is tested first because it fails both comparisons and would reach the cast, which is
    // undefined for it.
    int32_t whole = std::isnan(doubled) ? 0 : doubled >= 2147483647.0 ? INT32_MAX : doubled <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(doubled);
    // Codes outside 16 bits wrap: 40000 doubles to 80000, 0x13880, and leaves 0x3880, which is
    // 14464.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFF));
}

std::optional<int16_t> temperatureCodeInRange(double temperature) {
    double doubled = std::trunc(2.0 * temperature);
    // The test is written as a negation so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(doubled >= INT16_MIN && doubled <= INT16_MAX)) return std::nullopt;
    return static_cast<int16_t>(doubled);
}

// Halves are exact in a double, but the truncated part does not return: -10.7 became -21 and comes
// back as -10.5.
double codeToTemperature(int16_t code) { return code * 0.5; }

std::string TempCompTable::format(const std::vector<TempCompEntry>& entries) {
    std::string text = std::string(kHeader) + "\r\n";
    char line[32];
    for (const auto& entry : entries) {
        // Four digits are a minimum, so 50 gives "0032" but -21 gives "FFFFFFEB". The longest line
        // has 19 characters and fits the buffer.
        std::snprintf(line, sizeof line, "%04X,%08X\r\n", static_cast<uint32_t>(static_cast<int32_t>(entry.code)),
                      static_cast<uint32_t>(entry.value));
        text += line;
    }
    return text;
}

TempCompTable::ReadResult TempCompTable::parse(const std::string& content, std::vector<TempCompEntry>* entries) {
    TextLines lines(content);
    std::string line;
    if (!lines.next(line) || line != kHeader) return ReadResult::NotATable;
    while (lines.next(line)) {
        TempCompEntry entry;
        size_t comma = line.find(',');
        if (comma != std::string::npos) {
            // The mask takes the low 16 bits, so "FFFFFFEB" and "FFEB" both give -21.
            entry.code = static_cast<int16_t>(leadingHex(line.substr(0, comma)) & 0xFFFF);
            entry.value = static_cast<int32_t>(leadingHex(line.substr(comma + 1)));
        }
        entries->push_back(entry);
    }
    return ReadResult::Ok;
}

TempCompTable::ReadResult TempCompTable::read(const std::string& path, std::vector<TempCompEntry>* entries, int* error) {
    std::string content;
    if (!TextLines::readFile(path, kMaxFileBytes, &content, error)) return ReadResult::CannotOpen;
    return parse(content, entries);
}

int TempCompTable::write(const std::string& path, const std::vector<TempCompEntry>& entries) {
    return AtomicFileWriter::write(path, format(entries));
}

}  // namespace veltrano
