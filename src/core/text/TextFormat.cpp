/*
 * Expands printf-style templates in two ways. format walks a run-time template, cuts out one
 * placeholder at a time and lets formatOne convert it only if the argument variant holds the
 * matching kind; otherwise the placeholder stays in the output as text. printf passes a fixed
 * template and its variadic arguments straight to vsnprintf, measuring first and then writing.
 * Both keep a CNumberFormat object alive for the whole call.
 */
#include "TextFormat.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "CNumberFormat.h"

namespace veltrano {

namespace {

bool isFlag(char c) { return std::strchr("-+ #0", c) != nullptr; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The conversion letters a catalogue text may use, with the argument kind each needs.
enum class Kind { Integer, Real, Text, None };

// 'c' counts as Integer because a character is passed as a long long in FormatArg. A letter not
// listed here, 'n' and 'p' among them, never reaches snprintf through format.
Kind kindOf(char conversion) {
    switch (conversion) {
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'c': return Kind::Integer;
    case 'f': case 'e': case 'g': case 'E': case 'G': return Kind::Real;
    case 's': return Kind::Text;
    default: return Kind::None;
    }
}

// The directive comes without length letters, for example "%-8.3", and the length that fits the
// variant's type is added here. A long result is cut at 511 characters by snprintf. The limit of
// two digits on width and precision in format keeps numbers below that: the largest double under
// "%.99f" needs a sign, 309 digits, a point and 99 decimals, 410 in all.
std::string formatOne(const std::string& directive, char conversion, const FormatArg& arg) {
    char buffer[512];
    std::string pattern = directive;
    switch (kindOf(conversion)) {
    case Kind::Integer:
        if (const auto* value = std::get_if<long long>(&arg)) {
            if (conversion == 'c') {
                std::snprintf(buffer, sizeof buffer, pattern.append("c").c_str(), static_cast<int>(*value));
            } else {
                // The variant holds long long, so "ll" is always added: a template's "%5d" or
                // "%5ld" both become "%5lld".
                std::snprintf(buffer, sizeof buffer, pattern.append("ll").append(1, conversion).c_str(), *value);
            }
            return buffer;
        }
        break;
    case Kind::Real:
        if (const auto* value = std::get_if<double>(&arg)) {
            std::snprintf(buffer, sizeof buffer, pattern.append(1, conversion).c_str(), *value);
            return buffer;
        }
        break;
    case Kind::Text:
        if (const auto* value = std::get_if<std::string>(&arg)) {
            // Width and precision apply; the text itself is never read as a pattern.
            if (directive.size() == 1) return *value;
            // A plain "%s" has returned above at its full length, so the buffer's limit touches
            // text only when flags, a width or a precision are given.
            std::snprintf(buffer, sizeof buffer, pattern.append("s").c_str(), value->c_str());
            return buffer;
        }
        break;
    case Kind::None:
        break;
    }
    return directive + conversion;  // mismatched: shown as written, so the fault is visible
}

}  // namespace

std::string TextFormat::format(const std::string& pattern, const std::vector<FormatArg>& args) {
    CNumberFormat numbers;
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        size_t j = i + 1;
        if (j < pattern.size() && pattern[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        while (j < pattern.size() && isFlag(pattern[j])) ++j;
        size_t widthStart = j;
        while (j < pattern.size() && isDigit(pattern[j])) ++j;
        // Counts digits, not the value: "%99d" passes and "%100d" does not.
        bool bounded = j - widthStart <= 2;  // a width or precision of 100 or more is no translation's need
        if (j < pattern.size() && pattern[j] == '.') {
            size_t precisionStart = ++j;
            while (j < pattern.size() && isDigit(pattern[j])) ++j;
            bounded = bounded && j - precisionStart <= 2;
        }
        while (j < pattern.size() && (pattern[j] == 'l' || pattern[j] == 'h')) ++j;  // length ignored
        // The template ended inside a placeholder, as in "50%" or "%-5". The tail is copied
        // unchanged and the loop ends, since there is no conversion letter to read at j.
        if (j >= pattern.size()) {
            out.append(pattern, i, std::string::npos);
            break;
        }
        std::string directive;
        for (size_t k = i; k < j; ++k)
            if (pattern[k] != 'l' && pattern[k] != 'h') directive += pattern[k];
        char conversion = pattern[j];
        // Here no argument is used up, so a later valid placeholder still gets the argument meant
        // for it.
        if (kindOf(conversion) == Kind::None || next >= args.size()) {
            out.append(pattern, i, j - i + 1);
        } else if (!bounded) {  // shown as written, like a mismatch: its argument is used up
            out.append(pattern, i, j - i + 1);
            ++next;
        } else {
            // The argument is used up even when its kind does not match, which keeps the following
            // placeholders in step with their arguments.
            out += formatOne(directive, conversion, args[next++]);
        }
        i = j;
    }
    return out;
}

std::string TextFormat::printf(const char* pattern, ...) {
    CNumberFormat numbers;
    va_list args;
    va_start(args, pattern);
    // The measuring pass uses up the list it is given, so it runs on a copy and the original stays
    // fresh for the writing pass.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    // vsnprintf returns a negative length on an encoding error, and the result is then an empty
    // string.
    std::string out(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The size passed includes the terminator, which lands on the string's own closing null: for
    // "42" the string has 2 characters and the call is given 3.
    if (length > 0) std::vsnprintf(out.data(), out.size() + 1, pattern, args);
    va_end(args);
    return out;
}

}  // namespace veltrano
