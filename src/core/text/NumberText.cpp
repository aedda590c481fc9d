/*
 * Turns text into doubles and integers through std::from_chars, which ignores the process locale.
 * atof is lenient: it reads the number at the front and gives 0.0 when it finds none. parseDecimal
 * and parseInteger are strict: they trim blanks, check the characters and return nothing unless
 * the whole text is a number. In all three, signOf takes off the sign first and fromChars puts a
 * minus back for the conversion.
 */
#include "NumberText.h"

#include <charconv>

namespace veltrano {

namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// from_chars takes no leading '+'; the sign is handled here.
template <typename T>
std::optional<T> fromChars(const std::string& digits, bool negative, size_t* used = nullptr) {
    T value{};
    // The minus goes into the digits rather than being applied afterwards, so the lowest long
    // long, whose positive value does not fit, still parses.
    std::string number = negative ? "-" + digits : digits;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end == number.data()) return std::nullopt;
    // The count leaves out the minus added above, so callers can compare it with the length of
    // their unsigned text.
    if (used) *used = static_cast<size_t>(end - number.data()) - (negative ? 1 : 0);
    return value;
}

// The sign at the start of a text and where the number after it begins.
size_t signOf(const std::string& text, bool* negative) {
    *negative = !text.empty() && text[0] == '-';
    return !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
}

}  // namespace

double NumberText::atof(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && isBlank(text[at])) ++at;
    std::string rest = text.substr(at);
    bool negative = false;
    rest = rest.substr(signOf(rest, &negative));
    // This also stops a second sign: without it "+-5" would reach from_chars as "-5" and be read
    // as a number.
    if (rest.empty() || !(isDigit(rest[0]) || (rest[0] == '.' && rest.size() > 1 && isDigit(rest[1])))) return 0.0;
    // Decimal digits only, as the C library reads a number in these files (no hex, no inf).
    size_t end = 0;
    // The scan may take in too much, since from_chars stops by itself: "1.2.3" is passed whole and
    // gives 1.2. A sign counts only straight after an exponent letter, so "7-2" is cut to "7".
    while (end < rest.size() && (isDigit(rest[end]) || rest[end] == '.' || rest[end] == 'e' || rest[end] == 'E' ||
                                 ((rest[end] == '-' || rest[end] == '+') && end > 0 && (rest[end - 1] == 'e' || rest[end - 1] == 'E'))))
        ++end;
    auto value = fromChars<double>(rest.substr(0, end), negative);
    return value.value_or(0.0);
}

std::optional<double> NumberText::parseDecimal(const std::string& text) {
    std::string number = trimmed(text);
    bool negative = false;
    number = number.substr(signOf(number, &negative));
    size_t separators = 0, digits = 0;
    for (char& c : number) {
        if (c == ',' || c == '.') {
            // A comma is a decimal separator, not a thousands mark: "1,234" gives 1.234, while
            // "1,234.5" has two separators and is refused.
            c = '.';
            ++separators;
        } else if (isDigit(c)) {
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    // The digit count is tested before number[0] is read, which keeps an empty text out of that
    // index. A leading separator, as in ".5", is refused.
    if (separators > 1 || digits == 0 || !isDigit(number[0])) return std::nullopt;
    size_t used = 0;
    auto value = fromChars<double>(number, negative, &used);
    if (!value || used != number.size()) return std::nullopt;
    return value;
}

std::optional<long long> NumberText::parseInteger(const std::string& text) {
    std::string number = trimmed(text);
    bool negative = false;
    number = number.substr(signOf(number, &negative));
    if (number.empty()) return std::nullopt;
    for (char c : number)
        if (!isDigit(c)) return std::nullopt;
    return fromChars<long long>(number, negative);
}

}  // namespace veltrano
