/*
 * Turns a text into a JsonValue by recursive descent in one pass. parse() sets up a reader over
 * the caller's string, value() picks the branch from the next character, and object() and array()
 * call value() again for what they hold. They all share the offset at_, which moves past what has
 * been read, and each returns false on a fault. The message belongs to the first fail() call, so
 * it survives the callers' own failures on the way out.
 */
#include "JsonReader.h"

#include <charconv>
#include <cstring>

namespace veltrano::test {

std::optional<JsonValue> JsonReader::parse(const std::string& text, std::string* error) {
    JsonReader reader(text);
    JsonValue result;
    bool read = reader.value(&result);
    reader.skipSpace();
    // For "{} x" the value ends at offset 2 and the space is skipped, so the fault is reported at
    // offset 3.
    if (read && reader.at_ != text.size()) read = reader.fail("text after the value");
    if (!read) {
        if (error) *error = reader.error_;
        return std::nullopt;
    }
    return result;
}

bool JsonReader::fail(const std::string& why) {
    if (error_.empty()) error_ = why + " at offset " + std::to_string(at_);
    return false;
}

// strchr also finds the terminator of its list when asked for '\0', so NUL bytes are ruled out
// separately; otherwise they would pass as space.
void JsonReader::skipSpace() {
    while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) && text_[at_] != '\0') ++at_;
}

bool JsonReader::value(JsonValue* out) {
    skipSpace();
    if (at_ >= text_.size()) return fail("end of text where a value belongs");
    char c = text_[at_];
    if (c == '{') return object(out);
    if (c == '[') return array(out);
    if (c == '"') {
        std::string text;
        if (!string(&text)) return false;
        *out = JsonValue(text);
        return true;
    }
    if (literal("true")) return *out = JsonValue(true), true;
    if (literal("false")) return *out = JsonValue(false), true;
    if (literal("null")) return *out = JsonValue(), true;
    return number(out);
}

// Moves at_ only on a match, so value() can try one word after another. Only the prefix is
// compared: "truex" reads as true, and the "x" fails in whoever reads on.
bool JsonReader::literal(const char* word) {
    size_t length = std::strlen(word);
    if (text_.compare(at_, length, word) != 0) return false;
    at_ += length;
    return true;
}

bool JsonReader::object(JsonValue* out) {
    *out = JsonValue::object();
    ++at_;
    skipSpace();
    if (at_ < text_.size() && text_[at_] == '}') return ++at_, true;
    for (;;) {
        skipSpace();
        std::string key;
        // When string() fails it has already recorded its own fault, so this message shows only
        // where no quote starts a key. That includes a trailing comma: {"a":1,} fails at offset 7.
        if (at_ >= text_.size() || text_[at_] != '"' || !string(&key)) return fail("a key expected");
        skipSpace();
        if (at_ >= text_.size() || text_[at_++] != ':') return fail("':' expected");
        // This must come before value() below, which writes straight into the entry for the key.
        if (out->find(key)) return fail("key \"" + key + "\" twice");
        if (!value(&(*out)[key])) return false;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == ',') {
            ++at_;
            continue;
        }
        if (at_ < text_.size() && text_[at_] == '}') return ++at_, true;
        return fail("',' or '}' expected");
    }
}

bool JsonReader::array(JsonValue* out) {
    *out = JsonValue::array();
    ++at_;
    skipSpace();
    if (at_ < text_.size() && text_[at_] == ']') return ++at_, true;
    for (;;) {
        // Each element is read in place, into the slot append() returns. After a comma a value
        // must follow, so [1,] fails inside number() at offset 3.
        if (!value(&out->append(JsonValue()))) return false;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == ',') {
            ++at_;
            continue;
        }
        if (at_ < text_.size() && text_[at_] == ']') return ++at_, true;
        return fail("',' or ']' expected");
    }
}

// Escapes of the first 256 code points are kept as those bytes, as the writer makes them of
// bytes that are no UTF-8; the tests need no others.
bool JsonReader::string(std::string* out) {
    ++at_;
    while (at_ < text_.size()) {
        char c = text_[at_++];
        if (c == '"') return true;
        // Without the cast, bytes from 0x80 up would be negative where char is signed and be
        // refused as control bytes.
        if (static_cast<unsigned char>(c) < 0x20) return fail("a control byte in a text");
        if (c != '\\') {
            *out += c;
            continue;
        }
        if (at_ >= text_.size()) break;
        char escape = text_[at_++];
        const char* simple = std::strchr("\"\\/bfnrt", escape);
        // The search list's own terminator matches a NUL, which must end up as a bad escape.
        if (simple && escape != '\0') {
            *out += "\"\\/\b\f\n\r\t"[simple - "\"\\/bfnrt"];
            continue;
        }
        unsigned code = 0;
        if (escape != 'u' || at_ + 4 > text_.size()) return fail("a bad escape");
        auto parsed = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
        if (parsed.ptr != text_.data() + at_ + 4 || code > 0xFF) return fail("an escape beyond \\u00FF");
        *out += static_cast<char>(code);
        at_ += 4;
    }
    return fail("a text without its end");
}

// Also the last resort of value(): a character that starts nothing else gives no digits and "a
// value expected". The loop gathers loosely and from_chars judges, so "1-2" stops early and "+5"
// does not start; both are bad numbers, as is a whole number too large for long long.
bool JsonReader::number(JsonValue* out) {
    size_t start = at_;
    while (at_ < text_.size() && std::strchr("+-.eE0123456789", text_[at_]) && text_[at_] != '\0') ++at_;
    std::string digits = text_.substr(start, at_ - start);
    if (digits.empty()) return fail("a value expected");
    bool whole = digits.find_first_of(".eE") == std::string::npos;
    if (whole) {
        long long number = 0;
        auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size()) return fail("a bad number");
        *out = JsonValue(number);
        return true;
    }
    double number = 0;
    // from_chars takes a point as the decimal sign whatever the locale, so this works under a
    // decimal comma too.
    auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size()) return fail("a bad number");
    *out = JsonValue(number);
    return true;
}

}  // namespace veltrano::test
