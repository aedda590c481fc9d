/*
 * Checks how JsonValue writes texts, numbers and nested documents, comparing the output of dump()
 * character for character. Texts also go the other way: the test reader parses the expected JSON
 * and has to return the original bytes. That round trip matters for replies that are not valid
 * UTF-8.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/text/JsonValue.h"
#include "support/JsonReader.h"

namespace veltrano {
namespace {

// Pairs an input with the exact JSON expected for it, quotes included where the result is a text.
struct TextCase {
    std::string text;
    std::string written;
};

// What a reply may hold: quotes, control bytes, UTF-8, and bytes that are no UTF-8 at all.
TEST(JsonValue, TextsAreEscapedSoThatAnyReplyStaysReadable) {
    const TextCase cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\" \\ back", R"("say \"hi\" \\ back")"},
        {"line\r\nnext\ttab", R"("line\r\nnext\ttab")"},
        {std::string("\x02" "STX\x03\x7F", 6), R"("\u0002STX\u0003\u007F")"},
        {std::string("nul\0end", 7), R"("nul\u0000end")"},
        {"Länge µm", "\"Länge µm\""},
        {"\xF0\x9F\x94\xA7", "\"\xF0\x9F\x94\xA7\""},
        {"\xFF\xC3", R"("\u00FF\u00C3")"},             // a lone lead byte at the end
        {"\xC0\xAF", R"("\u00C0\u00AF")"},             // an overlong '/'
        {"\xED\xA0\x80", R"("\u00ED\u00A0\u0080")"},   // a surrogate
        {"\xE2\x82", R"("\u00E2\u0082")"},             // cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonValue(c.text).dump(), c.written) << c.written;
        auto readBack = test::JsonReader::parse(c.written);
        ASSERT_TRUE(readBack) << c.written;
        EXPECT_EQ(readBack->asText(), c.text) << c.written;
    }
}

TEST(JsonValue, NumbersAreWrittenWithAPointAndWithoutLoss) {
    EXPECT_EQ(JsonValue(0.005).dump(), "0.005");
    EXPECT_EQ(JsonValue(-2.5).dump(), "-2.5");
    EXPECT_EQ(JsonValue(12.345678901).dump(), "12.345678901");
    EXPECT_EQ(JsonValue(3.0).dump(), "3");
    EXPECT_EQ(JsonValue(16777215).dump(), "16777215");
    EXPECT_EQ(JsonValue(-1L).dump(), "-1");
    // JSON has no notation for NaN or infinity, so both become null.
    EXPECT_EQ(JsonValue(std::nan("")).dump(), "null");
    EXPECT_EQ(JsonValue(HUGE_VAL).dump(), "null");
}

TEST(JsonValue, TextsThatAreNumbersBecomeNumbers) {
    const TextCase cases[] = {
        {"25", "25"},           {"-12.5", "-12.5"},   {"0.005", "0.005"},     {"2540", "2540"},
        {"12.500", "12.5"},     {"", R"("")"},        {"8 (08 hex)", "\"8 (08 hex)\""},
        {"1e5", R"("1e5")"},    {"0x10", R"("0x10")"}, {"-", R"("-")"},       {"1.2.3", R"("1.2.3")"},
        {"99999999999999999999", "1e+20"},
    };
    // Plain decimals become numbers and lose trailing zeros: 12.500 gives 12.5. Exponent and hex
    // forms stay texts. Twenty nines fit no 64-bit integer and come out as the nearest double,
    // 1e+20.
    for (const auto& c : cases) EXPECT_EQ(JsonValue::numberOrText(c.text).dump(), c.written) << c.text;
}

TEST(JsonValue, DocumentsKeepTheirOrderAndIndent) {
    JsonValue document;
    document["command"] = "compare";
    document["equal"] = false;
    document["differing"] = JsonValue::letters("DA");
    document["empty"] = JsonValue::array();
    document["none"] = JsonValue::object();
    // Indexing creates what is missing: proof becomes an object on its first use as one.
    document["proof"]["fields"] = 14;
    document["command"] = "apply";  // a key set again keeps its place
    EXPECT_EQ(document.dump(), "{\n"
                               "  \"command\": \"apply\",\n"
                               "  \"equal\": false,\n"
                               "  \"differing\": [\n"
                               "    \"D\",\n"
                               "    \"A\"\n"
                               "  ],\n"
                               "  \"empty\": [],\n"
                               "  \"none\": {},\n"
                               "  \"proof\": {\n"
                               "    \"fields\": 14\n"
                               "  }\n"
                               "}");
    EXPECT_EQ(document.dump(-1),
              R"({"command": "apply", "equal": false, "differing": ["D", "A"], "empty": [], "none": {}, "proof": {"fields": 14}})");
    ASSERT_NE(document.find("proof"), nullptr);
    EXPECT_EQ(document.find("proof")->find("fields")->asInteger(), 14);
    // Unlike indexing, find creates nothing and answers an absent key with nullptr.
    EXPECT_EQ(document.find("missing"), nullptr);
}

}  // namespace
}  // namespace veltrano
