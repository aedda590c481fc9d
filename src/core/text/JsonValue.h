#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace veltrano {

// A JSON value built up by the command line's --json output and written out once: null, a
// boolean, a number, a text, an array, or an object whose keys keep the order they were added
// in (so that a document reads in the order its command did things). Numbers are written with
// a point whatever the locale; texts that are not UTF-8 (a garbled reply) keep every byte as a
// \u00XX escape instead of making the document unreadable.
class JsonValue {
public:
    enum class Kind { Null, Boolean, Integer, Real, Text, Array, Object };

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool value) : kind_(Kind::Boolean), boolean_(value) {}
    JsonValue(int value) : kind_(Kind::Integer), integer_(value) {}
    JsonValue(long value) : kind_(Kind::Integer), integer_(value) {}
    JsonValue(long long value) : kind_(Kind::Integer), integer_(value) {}
    JsonValue(size_t value) : kind_(Kind::Integer), integer_(static_cast<long long>(value)) {}
    JsonValue(double value) : kind_(Kind::Real), real_(value) {}
    JsonValue(const char* text) : kind_(Kind::Text), text_(text) {}
    JsonValue(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}

    static JsonValue array();
    static JsonValue object();
    // A number where the whole text is one written with a point ("25", "0.005", "-12.5"),
    // otherwise the text.
    static JsonValue numberOrText(const std::string& text);
    // An array of one-letter texts: the fields "DA" as ["D", "A"].
    static JsonValue letters(const std::string& fields);

    Kind kind() const { return kind_; }
    // The member `key` of an object, added (null) when missing; a null value becomes an object.
    JsonValue& operator[](const std::string& key);
    const JsonValue* find(const std::string& key) const;
    // Appends to an array (a null value becomes one); the element added.
    JsonValue& append(JsonValue value);
    size_t size() const;
    const JsonValue& at(size_t index) const { return elements_.at(index); }

    bool asBool() const { return boolean_; }
    long long asInteger() const { return integer_; }
    double asReal() const { return kind_ == Kind::Integer ? static_cast<double>(integer_) : real_; }
    const std::string& asText() const { return text_; }

    // Two spaces an indent level; `indent` < 0 writes it on one line.
    std::string dump(int indent = 2) const;
    static std::string quoted(const std::string& text);

private:
    void write(std::string& out, int indent, int level) const;

    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    long long integer_ = 0;
    double real_ = 0;
    std::string text_;
    std::vector<JsonValue> elements_;
    std::vector<std::pair<std::string, JsonValue>> members_;
};

}  // namespace veltrano
