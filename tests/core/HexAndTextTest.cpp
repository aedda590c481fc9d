/*
 * Checks the conversions between text and numbers or bytes, the filling of message placeholders,
 * and the English catalogue that supplies the messages. Most tests run a table of inputs through
 * one function and print the input or id of a case that fails. The catalogue tests join two parts:
 * a text is looked up by id, TextFormat fills its placeholders, and the result is searched for an
 * argument and for a leftover percent sign.
 */
#include <gtest/gtest.h>

#include "core/text/HexValue.h"
#include "core/text/ByteText.h"
#include "core/text/NumberText.h"
#include "core/files/StringCatalogue.h"
#include "core/text/TextFormat.h"

namespace veltrano {

// A character that is no hex digit restarts the value, so "12 34" gives 0x34 and "12G" ends at 0.
// A ninth digit pushes the first out of the 32 bits: 123456789 leaves 0x23456789. The last literal
// is split because the hex escape would otherwise take the A as one more digit.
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
    // The first %d uses up the sole argument; the second has none left and stays as written.
    EXPECT_EQ(TextFormat::format("%d and %d", {1LL}), "1 and %d");
    // In C's printf %n writes through a pointer; here it comes out as plain text although an
    // argument is at hand.
    EXPECT_EQ(TextFormat::format("%n%p", {1LL}), "%n%p");
}

TEST(TextFormat, AHugeWidthOrPrecisionShowsAsWrittenAtOnce) {
    // The refused placeholder still uses up its argument, so %d gets the 5. Otherwise %d would
    // meet the text x and stay unfilled.
    EXPECT_EQ(TextFormat::format("[%2147483647s] %d", {std::string("x"), 5LL}), "[%2147483647s] 5");
    EXPECT_EQ(TextFormat::format("%.2000000000f mm", {1.5}), "%.2000000000f mm");
    // The limit lies between two and three digits: %100d is left as written while %99d pads, which
    // makes the seventh character a space.
    EXPECT_EQ(TextFormat::format("%100d|%99d|%.99f", {1LL, 2LL, 0.5}).substr(0, 7), "%100d| ");
}

TEST(ByteText, TakesOneOrTwoHexDigitsATokenAndNamesTheFirstThatIsNoByte) {
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
        // When this is set, bytes stays empty: the 56 read before VA is not handed out. An empty
        // string here means an empty place between commas, which differs from nullopt, no fault.
        std::optional<std::string> bad;
    } cases[] = {
        {"56,41,0D", {0x56, 0x41, 0x0D}, std::nullopt},
        {"56, 41 ,0d,", {0x56, 0x41, 0x0D}, std::nullopt},  // blanks around a token, a comma at the end
        {"1", {0x01}, std::nullopt},
        {"", {}, std::nullopt},
        {"56,VA,0D", {}, std::string("VA")},
        {"56,,0D", {}, std::string("")},
        {",", {}, std::string("")},
        {"1FF", {}, std::string("1FF")},  // not cut to its low byte
        {"0x41", {}, std::string("0x41")},
        {"56 41 0D", {0x56, 0x41, 0x0D}, std::nullopt},  // blanks alone separate too
        {" 56\t41 , 0d ", {0x56, 0x41, 0x0D}, std::nullopt},
        {"5 6", {0x05, 0x06}, std::nullopt},
        {"56 ,, 41", {}, std::string("")},
        {"56 410D", {}, std::string("410D")},
    };
    for (const auto& c : cases) {
        ByteText::Parsed parsed = ByteText::parse(c.text);
        EXPECT_EQ(parsed.bytes, c.bytes) << c.text;
        EXPECT_EQ(parsed.badToken, c.bad) << c.text;
    }
    EXPECT_EQ(ByteText::format({0x0D, 0x0A, 0xFF}), "0D,0A,FF");
    EXPECT_EQ(ByteText::format({}), "");
}

TEST(NumberText, ReadsTheCFormWhateverTheLocale) {
    // atof reads as far as it can: it skips leading blanks, stops at the unit in "-70.125mm", and
    // gives 0.0 where no number starts.
    EXPECT_DOUBLE_EQ(NumberText::atof("40.25"), 40.25);
    EXPECT_DOUBLE_EQ(NumberText::atof("  -70.125mm"), -70.125);
    EXPECT_DOUBLE_EQ(NumberText::atof("+3"), 3.0);
    EXPECT_DOUBLE_EQ(NumberText::atof("abc"), 0.0);
    EXPECT_DOUBLE_EQ(NumberText::atof(""), 0.0);
    // parseDecimal takes the whole text or nothing, apart from blanks around it. A comma may stand
    // for the point, but a digit has to come first, so ".5" is refused.
    EXPECT_EQ(NumberText::parseDecimal("25,5"), 25.5);
    EXPECT_EQ(NumberText::parseDecimal(" -0.5 "), -0.5);
    EXPECT_EQ(NumberText::parseDecimal("7"), 7.0);
    for (const char* bad : {"", "-", "1.2.3", "1e5", "25 C", ".5", "inf", "nan"})
        EXPECT_EQ(NumberText::parseDecimal(bad), std::nullopt) << bad;
    EXPECT_EQ(NumberText::parseInteger("-2147483648"), -2147483648LL);
    EXPECT_EQ(NumberText::parseInteger(" 3000000000 "), 3000000000LL);
    // Twenty nines exceed a signed 64-bit integer (at most about 9.2e18) and give nullopt, not a
    // clamped value.
    for (const char* bad : {"", "1.0", "12a", "99999999999999999999"})
        EXPECT_EQ(NumberText::parseInteger(bad), std::nullopt) << bad;
}

TEST(StringCatalogue, EveryLinkMessageFormatsWithItsArguments) {
    const auto& english = StringCatalogue::english();
    for (int id : {101, 102, 103, 104}) {
        auto text = english.text(id);
        ASSERT_TRUE(text) << id;
        std::string message = TextFormat::format(*text, {std::string("/dev/ttyUSB0"), 13LL});
        EXPECT_NE(message.find("/dev/ttyUSB0"), std::string::npos) << message;
        EXPECT_NE(message.find("13"), std::string::npos) << message;
        // A placeholder whose kind or position does not suit these arguments would be left as
        // written, and its percent sign shows that here.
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
    // Lines count from 1 and a good line before the bad one does not save the parse.
    EXPECT_FALSE(catalogue.parse("201 ok\nnot an entry\n", &error));
    EXPECT_NE(error.find("line 2"), std::string::npos);
}

}  // namespace veltrano

namespace veltrano {

TEST(EnglishCatalogue, HoldsEveryIdWithTheFixedTextsAndPlaceholders) {
    const auto& english = StringCatalogue::english();
    int count = 0;
    for (int id = 100; id <= 265; ++id) {
        // The gaps are 199, 220 to 227, 229 to 234, 236 and 237. That leaves 99 + 20 + 1 + 1 + 28
        // = 149 ids, the count checked below.
        bool used = (id <= 198) || (id >= 200 && id <= 219) || id == 228 || id == 235 || id >= 238;
        EXPECT_EQ(english.text(id).has_value(), used) << id;
        count += english.text(id).has_value();
    }
    EXPECT_EQ(count, 149);
    const std::pair<int, const char*> fixed[] = {
        {107, "Select Communications Port"}, {120, "Cancel"}, {122, "Data Format"}, {127, "Measurement Mode"},
        {140, "Resolution"}, {141, "mm"}, {142, "Stroke Length"}, {153, "Advanced Measurement Setup"},
        {155, "1 Magnet"}, {156, "2 Magnets"}, {157, "Normal Position Output"}, {158, "Differential Position"},
        {159, "Velocity"}, {162, "No Extension"}, {163, "Parity"}, {164, "Temperature"}, {169, "Data Bits"},
        {173, "Format"}, {174, "Measurement Direction"}, {176, "Error Skip Count"}, {177, "Number of Magnets"},
        {178, "Extension"}, {179, "Unlock"}, {180, "Apply Changes"}, {185, "Calculate Offset"},
        {186, "SE Distance"}, {187, "Dead Zone"}, {189, "Clear"}, {190, "Save To Disk"}, {215, "Sensor Type"},
        {218, "About Karsholt Veltrano"}, {228, "Enter Password"}, {241, "OK"}, {246, "Vexal Interface"},
        {248, "Send"}, {249, "Receive"}, {250, "Execute"}, {251, "Manual Communications"}, {262, "Magnet Position"},
    };
    for (const auto& [id, text] : fixed) EXPECT_EQ(english.text(id), std::optional<std::string>(text)) << id;
    // Each text with placeholders formats with the arguments its users pass.
    struct Placeholders {
        int id;
        std::vector<FormatArg> args;
        // A fragment of the filled text, not the whole. For 239 it covers the first number; the
        // other two are checked by the absence of a percent sign.
        const char* expected;
    } filled[] = {
        {114, {7LL}, "COM7"},
        {123, {(long long)'D'}, "D"},
        {124, {25LL}, "25"},
        {125, {24LL}, "24"},
        {167, {3LL}, "COM3"},
        {170, {(long long)'N'}, "N"},
        {192, {std::string("/tmp/x.dat"), 13LL}, "/tmp/x.dat"},
        {239, {2LL, 3LL, 4LL}, "language 2"},
        {247, {std::string("/dev/ttyS1"), 5LL}, "node 5"},
        {260, {9LL}, "9"},
    };
    for (const auto& p : filled) {
        std::string message = TextFormat::format(*english.text(p.id), p.args);
        EXPECT_NE(message.find(p.expected), std::string::npos) << p.id << ": " << message;
        EXPECT_EQ(message.find('%'), std::string::npos) << p.id << ": " << message;
    }
}

}  // namespace veltrano
