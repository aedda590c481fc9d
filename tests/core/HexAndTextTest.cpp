#include <gtest/gtest.h>

#include "core/comm/HexValue.h"
#include "core/text/StringCatalogue.h"
#include "core/text/TextFormat.h"

namespace veltrano {

TEST(HexToValue, ReadsTheTrailingDigitsWithThirtyTwoBitWrap) {
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"1A", 26},          {"FF", 255},         {"ff", 255},         {"12 34", 0x34},
        {"", 0},             {"12G", 0},          {"ffffffff", 0xFFFFFFFF}, {"123456789", 0x23456789},
        {"0A1819", 0x0A1819}, {"\xC3" "A", 10},
    };
    for (const auto& c : cases) EXPECT_EQ(hexToValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextFormat, FillsCataloguePlaceholdersByKind) {
    EXPECT_EQ(TextFormat::format("port %s error %d", {std::string("/dev/ttyS0"), 2LL}), "port /dev/ttyS0 error 2");
    EXPECT_EQ(TextFormat::format("%01.03f %s", {1.5, std::string("mm")}), "1.500 mm");
    EXPECT_EQ(TextFormat::format("field $%02X", {0x44LL}), "field $44");
    EXPECT_EQ(TextFormat::format("100%% done", {}), "100% done");
}

TEST(TextFormat, AFaultyTranslationShowsInsteadOfReadingMemory) {
    // A text placeholder met by a number, and more placeholders than arguments.
    EXPECT_EQ(TextFormat::format("port %s", {5LL}), "port %s");
    EXPECT_EQ(TextFormat::format("%d and %d", {1LL}), "1 and %d");
    EXPECT_EQ(TextFormat::format("%n%p", {1LL}), "%n%p");
}

TEST(StringCatalogue, EveryLinkMessageFormatsWithItsArguments) {
    const auto& english = StringCatalogue::english();
    for (int id : {101, 102, 103, 104}) {
        auto text = english.text(id);
        ASSERT_TRUE(text) << id;
        std::string message = TextFormat::format(*text, {std::string("/dev/ttyUSB0"), 13LL});
        EXPECT_NE(message.find("/dev/ttyUSB0"), std::string::npos) << message;
        EXPECT_NE(message.find("13"), std::string::npos) << message;
        EXPECT_EQ(message.find('%'), std::string::npos) << message;
    }
    std::string thread = TextFormat::format(*english.text(105), {11LL});
    EXPECT_NE(thread.find("11"), std::string::npos);
}

TEST(StringCatalogue, RejectsALineWithoutAnId) {
    StringCatalogue catalogue;
    std::string error;
    EXPECT_TRUE(catalogue.parse("# comment\n\n200 Two\\nlines\r\n", &error));
    EXPECT_EQ(catalogue.text(200), std::optional<std::string>("Two\nlines"));
    EXPECT_FALSE(catalogue.parse("201 ok\nnot an entry\n", &error));
    EXPECT_NE(error.find("line 2"), std::string::npos);
}

}  // namespace veltrano
