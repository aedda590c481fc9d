/*
 * Builds a tree of values and writes it as JSON text. Each value carries a kind that says which of
 * its fields counts; a null one turns into an object or array when first given a member or
 * element, so nested documents can be filled in without declaring each level. dump walks the tree
 * through write, which calls itself for children one level deeper, and both keys and texts pass
 * through quoted.
 */
#include "JsonValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace veltrano {

namespace {

// The length of the UTF-8 sequence that starts at `at`, or 0 when the bytes there are none.
size_t utf8SequenceLength(const std::string& text, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead <= 0xDF ? 2 : 0;
    // Checked before the following bytes are read, so a sequence cut off at the end of the text is
    // refused without reading past it.
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // Overlong forms, surrogates and code points beyond U+10FFFF are not UTF-8.
    if (lead == 0xE0 && byte(at + 1) < 0xA0) return 0;
    // ED A0 80 would be U+D800, the first surrogate.
    if (lead == 0xED && byte(at + 1) > 0x9F) return 0;
    if (lead == 0xF0 && byte(at + 1) < 0x90) return 0;
    if (lead == 0xF4 && byte(at + 1) > 0x8F) return 0;
    return length;
}

void appendEscape(std::string& out, unsigned char byte) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04X", byte);
    out += escape;
}

void appendNumber(std::string& out, double value) {
    // JSON has no infinity or NaN: a value that is none is null.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char digits[64];
    // to_chars ignores the locale and writes the shortest digits that read back as the same
    // double. It adds no closing zero, so result.ptr marks the end.
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

}  // namespace

JsonValue JsonValue::array() {
    JsonValue value;
    value.kind_ = Kind::Array;
    return value;
}

JsonValue JsonValue::object() {
    JsonValue value;
    value.kind_ = Kind::Object;
    return value;
}

JsonValue JsonValue::numberOrText(const std::string& text) {
    const char* end = text.data() + text.size();
    // Keeps out exponents such as "1e5", and "inf" and "nan", which from_chars would take. Text
    // that passes but is no number, such as "1-2", fails below because parsing stops before the
    // end.
    bool plain = !text.empty() && text.find_first_not_of("-.0123456789") == std::string::npos;
    if (plain && text.find('.') == std::string::npos) {
        long long whole = 0;
        auto parsed = std::from_chars(text.data(), end, whole);
        // A whole number too large for long long falls through and becomes a Real.
        if (parsed.ec == std::errc() && parsed.ptr == end) return JsonValue(whole);
    }
    double number = 0;
    auto parsed = std::from_chars(text.data(), end, number, std::chars_format::fixed);
    if (plain && parsed.ec == std::errc() && parsed.ptr == end) return JsonValue(number);
    return JsonValue(text);
}

JsonValue JsonValue::letters(const std::string& fields) {
    JsonValue list = array();
    // A bare char would convert to an integer, so 'D' would be listed as 68.
    for (char field : fields) list.append(std::string(1, field));
    return list;
}

// Looks keys up one by one, so setting a key again reaches the same member and its place stays.
// The reference may dangle once another key is added, since the members lie in a vector.
JsonValue& JsonValue::operator[](const std::string& key) {
    if (kind_ == Kind::Null) kind_ = Kind::Object;
    for (auto& member : members_)
        if (member.first == key) return member.second;
    members_.emplace_back(key, JsonValue());
    return members_.back().second;
}

const JsonValue* JsonValue::find(const std::string& key) const {
    for (const auto& member : members_)
        if (member.first == key) return &member.second;
    return nullptr;
}

// As with operator[], the returned reference holds only until the next append.
JsonValue& JsonValue::append(JsonValue value) {
    if (kind_ == Kind::Null) kind_ = Kind::Array;
    elements_.push_back(std::move(value));
    return elements_.back();
}

size_t JsonValue::size() const { return kind_ == Kind::Object ? members_.size() : elements_.size(); }

std::string JsonValue::quoted(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '"' || byte == '\\') out += {'\\', static_cast<char>(byte)};
        else if (byte == '\n') out += "\\n";
        else if (byte == '\r') out += "\\r";
        else if (byte == '\t') out += "\\t";
        else if (byte < 0x20 || byte == 0x7F) appendEscape(out, byte);
        else if (byte >= 0x80) {
            size_t length = utf8SequenceLength(text, i);
            if (length == 0) appendEscape(out, byte);
            else out.append(text, i, length);
            i += length ? length : 1;
            // i has already moved past the sequence, so the common step below must not run.
            continue;
        }
        else out += static_cast<char>(byte);
        ++i;
    }
    return out + "\"";
}

std::string JsonValue::dump(int indent) const {
    std::string out;
    write(out, indent, 0);
    return out;
}

void JsonValue::write(std::string& out, int indent, int level) const {
    auto newline = [&](int depth) {
        // A negative indent leaves out line breaks, and the separators below then carry a space
        // instead: [1, 2]. An indent of 0 still breaks lines.
        if (indent < 0) return;
        out += '\n';
        out.append(static_cast<size_t>(indent * depth), ' ');
    };
    switch (kind_) {
    case Kind::Null: out += "null"; return;
    case Kind::Boolean: out += boolean_ ? "true" : "false"; return;
    case Kind::Integer: out += std::to_string(integer_); return;
    case Kind::Real: appendNumber(out, real_); return;
    case Kind::Text: out += quoted(text_); return;
    case Kind::Array:
        out += '[';
        for (size_t i = 0; i < elements_.size(); ++i) {
            if (i) out += indent < 0 ? ", " : ",";
            newline(level + 1);
            elements_[i].write(out, indent, level + 1);
        }
        // The closing bracket lines up with the line that opened it; an empty array stays "[]".
        if (!elements_.empty()) newline(level);
        out += ']';
        return;
    case Kind::Object:
        out += '{';
        for (size_t i = 0; i < members_.size(); ++i) {
            if (i) out += indent < 0 ? ", " : ",";
            newline(level + 1);
            out += quoted(members_[i].first) + ": ";
            members_[i].second.write(out, indent, level + 1);
        }
        if (!members_.empty()) newline(level);
        out += '}';
        return;
    }
}

}  // namespace veltrano
