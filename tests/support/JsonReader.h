#pragma once

#include <optional>
#include <string>

#include "core/text/JsonValue.h"

namespace veltrano::test {

// Reads what the programs write with --json back into values, so that tests look at the
// document as a script would; nullopt with the position of the first fault for text that is
// not one JSON value. Strict: no trailing commas, comments or text after the value.
class JsonReader {
public:
    static std::optional<JsonValue> parse(const std::string& text, std::string* error = nullptr);

private:
    explicit JsonReader(const std::string& text) : text_(text) {}
    bool value(JsonValue* out);
    bool object(JsonValue* out);
    bool array(JsonValue* out);
    bool string(std::string* out);
    bool number(JsonValue* out);
    bool literal(const char* word);
    void skipSpace();
    bool fail(const std::string& why);

    const std::string& text_;
    size_t at_ = 0;
    std::string error_;
};

}  // namespace veltrano::test
