/*
 * Pins the arithmetic and the text forms of sensor fields: lengths, offsets and gradients become
 * counts, counts become field text, and replies are decoded into the rows of an information table.
 * Tables pair inputs with literal expected results, since truncation and cut digits decide the
 * last place. The simulated factory values tie the parts together: they are decoded, recalculated
 * and encoded again, and must give the same text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "core/text/HexValue.h"
#include "core/fields/FieldCatalogue.h"
#include "core/fields/FieldCodec.h"
#include "core/fields/SensorInfoTable.h"
#include "core/sim/SensorFactoryValues.h"
#include "core/files/StringCatalogue.h"

namespace veltrano {

// The expected numbers are literals and are not recomputed here, so a changed constant or rounding
// in the formulas shows up. In the offset cases 1 mm at 0.005 mm is 200 counts, and the top two
// bits of the code multiply it: 0x40 by 2 gives 400, 0xC0 by 8 gives 1600.
TEST(FieldCatalogue, ConversionsKeepTheirConstantsAndTruncation) {
    struct Case {
        const char* what;
        long long got;
        long long expected;
    } cases[] = {
        {"length timing 100 mm", FieldCatalogue::calcLengthTiming(100.0), 1126},
        {"length timing 2540 mm", FieldCatalogue::calcLengthTiming(2540.0), 4010},
        {"length timing 299.9 mm", FieldCatalogue::calcLengthTiming(299.9), 2323},
        {"length timing 300 mm", FieldCatalogue::calcLengthTiming(300.0), 1068},
        {"length timing 599 mm", FieldCatalogue::calcLengthTiming(599.0), 1963},
        {"length timing 600 mm", FieldCatalogue::calcLengthTiming(600.0), 1106},
        {"extended timing 100 mm", FieldCatalogue::calcExtendedTiming(100.0), 357},
        {"extended timing 2540 mm", FieldCatalogue::calcExtendedTiming(2540.0), 4010},
        {"scale factor 2830 m/s at 0.005 mm", FieldCatalogue::calcScaleFactor(2830.0, 0.005), 289792},
        {"offset -1 mm at 0.005 mm, multiplier 2", FieldCatalogue::calcOffsetCounts(-1.0, 0.005, 0x40), -400},
        {"offset -1 mm at 0.010 mm", FieldCatalogue::calcOffsetCounts(-1.0, 0.010, 0x00), -100},
        {"offset 1 mm at 0.005 mm, multiplier 8", FieldCatalogue::calcOffsetCounts(1.0, 0.005, 0xC0), 1600},
        {"offset 1 mm, code 0x20 is no multiplier", FieldCatalogue::calcOffsetCounts(1.0, 0.005, 0x20), 200},
        // Why a value the user did not change must go back as the count read: 29 counts at
        // 0.005 mm are 0.145 mm, and back they truncate to 28.
        {"29 counts there and back", FieldCatalogue::calcOffsetCounts(FieldCatalogue::countsToLength(29, 0.005), 0.005, 0), 28},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    // The literals, not the quotients: 1000 / 668 would give 1708 at 1002 mm.
    EXPECT_EQ(FieldCatalogue::calcLengthTiming(1002.0), 1707);
    EXPECT_DOUBLE_EQ(FieldCatalogue::countsToLength(-200, 0.005), -1.0);
}

// Converting a NaN or a double outside the range of int is undefined in C++, so the range has to
// be checked before the cast. 2147483647.9 still passes, because truncation brings it down to the
// largest int.
TEST(FieldCatalogue, NoInputReachesAnUndefinedConversion) {
    EXPECT_EQ(FieldCatalogue::truncatedToInt(-2.9), -2);
    EXPECT_EQ(FieldCatalogue::truncatedToInt(2147483647.9), 2147483647);
    for (double outside : {2147483648.0, -2147483649.0, 1e300, std::nan(""), HUGE_VAL})
        EXPECT_EQ(FieldCatalogue::truncatedToInt(outside), std::nullopt) << outside;
    // A resolution of 0 (field A read as 0) makes no number; the result is defined all the same.
    FieldCatalogue::calcScaleFactor(2830.0, 0.0);
    FieldCatalogue::calcScaleFactor(0.0, 0.0);
    FieldCatalogue::calcOffsetCounts(1e30, 0.005, 0xC0);
    struct Offset {
        double mm;
        double resolution;
        unsigned char multiplier;
        bool fits;
    } offsets[] = {
        {-1.0, 0.005, 0x40, true},        {41943.035, 0.005, 0x00, true},  {41943.04, 0.005, 0x00, false},
        {20971.52, 0.005, 0x40, false},   {-41943.04, 0.005, 0x00, true},  {1.0, 0.0, 0x00, false},
        {0.0, 0.0, 0x00, false},          {1e30, 0.001, 0x00, false},
    };
    // The multiplied count has to fit a signed 24-bit number: 41943.035 / 0.005 is 8388607 and
    // fits, 41943.04 gives 8388608 and does not, while -41943.04 lands on -8388608, the lower end
    // of that range. With multiplier 2 half the length, 20971.52, is already too much. A
    // resolution of 0 does not fit even for 0 mm.
    for (const auto& o : offsets)
        EXPECT_EQ(FieldCatalogue::offsetFits(o.mm, o.resolution, o.multiplier), o.fits) << o.mm << " at " << o.resolution;
    // The C library's conversion of digits, without overflow past 18 of them.
    struct Number {
        const char* text;
        long value;
    } numbers[] = {{"00000005", 5}, {" -12x", -12}, {"+7", 7}, {"x", 0}, {"", 0},
                   {"99999999999999999999999", LONG_MAX}, {"-99999999999999999999999", LONG_MIN},
                   {"9223372036854775807", LONG_MAX}, {"-9223372036854775808", LONG_MIN}};
    // The limits are written as LONG_MAX and LONG_MIN so that they hold for either width of long:
    // the two 19-digit texts are the exact limits of a 64-bit long and saturate a 32-bit one.
    for (const auto& n : numbers) EXPECT_EQ(FieldCodec::atoi(n.text), n.value) << n.text;
}

TEST(FieldCodec, DecodesAndEncodesEveryFieldForm) {
    auto format = FieldCodec::decodeDataFormat("C21819");
    EXPECT_EQ(format.flags, 0xC2u);
    EXPECT_EQ(format.errorSkipText, "18");
    EXPECT_EQ(format.dataBits, 25u);
    EXPECT_EQ(FieldCodec::encodeDataFormat(0xC2, 0x18, 25), "C21819");

    struct Offset {
        const char* text;
        int counts;
    } offsets[] = {{"FFFF38", -200}, {"ffff38", -200}, {"FEFFFF", 16711679}, {"800000", 8388608}, {"000190", 400}};
    // FFFF38 is read as 0xFFFF38 - 0x1000000 = -200, in either letter case. FEFFFF and 800000 stay
    // positive, so the top bit alone does not decide the sign.
    for (const auto& o : offsets) EXPECT_EQ(FieldCodec::decodeOffsetCounts(o.text), o.counts) << o.text;
    EXPECT_EQ(FieldCodec::encodeOffsetCounts(-400), "FFFE70");
    EXPECT_EQ(FieldCodec::encodeOffsetCounts(-200), "FFFF38");
    EXPECT_EQ(FieldCodec::encodeOffsetCounts(400), "000190");

    auto setup = FieldCodec::decodeMeasurementSetup("010102");
    EXPECT_EQ(setup.extension, 1);
    EXPECT_EQ(setup.mode, 1);
    EXPECT_EQ(setup.magnets, 2);
    EXPECT_EQ(FieldCodec::encodeMeasurementSetup(2, 0, 1), "020001");

    EXPECT_EQ(FieldCodec::lengthCode("R21000"), "R2");
    EXPECT_DOUBLE_EQ(FieldCodec::lengthMm("R21000"), 1000.0);
    EXPECT_EQ(FieldCodec::encodeLength("R2", "500"), "R20500");
    EXPECT_EQ(FieldCodec::encodeLength("P2", "25400"), "P225400");
    EXPECT_EQ(FieldCodec::encodeResolution(5), "00000005");
    EXPECT_EQ(FieldCodec::encodeGradient(2830.0), "283000");
    EXPECT_EQ(FieldCodec::encodeGradient(204818 * 0.01), "204817");  // the truncation the pages must avoid
    EXPECT_EQ(FieldCodec::encodeScaleFactor(289792), "046C00");
    // The count fills four hex digits and 32 follows: 1126 is 466 hex, which gives 0466 and then
    // 32.
    EXPECT_EQ(FieldCodec::encodeLengthTiming(1126), "046632");
    EXPECT_EQ(FieldCodec::encodeLengthTiming(4010), "0FAA32");
    EXPECT_EQ(FieldCodec::encodeLengthTiming(FieldCatalogue::calcLengthTiming(43640.0)), "000132");  // 10001 hex has five digits: the first is cut
    EXPECT_EQ(FieldCodec::encodeExtendedTiming(4010, 0x10), "0FAA10");
    EXPECT_EQ(FieldCodec::encodeHex6(0x3E8), "0003E8");
    EXPECT_EQ(FieldCodec::encodeText8("KS1"), "00000KS1");
    EXPECT_EQ(FieldCodec::padLeft("ABCDEFG", 6), "BCDEFG");
    EXPECT_EQ(FieldCodec::atoi("-12x"), -12);
    EXPECT_EQ(FieldCodec::atoi("x12"), 0);
}

TEST(FieldCatalogue, TheSimulatedFactoryValuesAgreeWithTheFormulas) {
    for (int type : {0, 1, 2}) {
        auto fields = SensorFactoryValues::forType(type);
        EXPECT_EQ(SensorFactoryValues::fieldIds(type), FieldCatalogue::fieldsOf(type));
        double resolution = FieldCodec::atoi(fields['A']) * 0.001;
        double gradient = FieldCodec::atoi(fields['U']) * 0.01;
        double length = FieldCodec::lengthMm(fields['L']);
        // These stored fields are results of others: S comes from U and A, and Z from L. Changing
        // one factory value means changing the ones calculated from it.
        EXPECT_EQ(FieldCodec::encodeScaleFactor(FieldCatalogue::calcScaleFactor(gradient, resolution)), fields['S']) << type;
        EXPECT_EQ(FieldCodec::encodeLengthTiming(FieldCatalogue::calcLengthTiming(length)), fields['Z']) << type;
        if (type > 0) {
            std::string timing = FieldCodec::encodeExtendedTiming(FieldCatalogue::calcExtendedTiming(length), 0);
            // Only the first four digits depend on the length; the last two are the byte passed to
            // encodeExtendedTiming, 0 here, which the factory value need not share.
            EXPECT_EQ(fields['M'].substr(0, 4), timing.substr(0, 4)) << type;
        }
    }
    EXPECT_EQ(FieldCatalogue::storeCommand(1), 'E');
    EXPECT_EQ(FieldCatalogue::storeCommand(2), 'C');
    EXPECT_EQ(FieldCatalogue::storeCommand(3), 0);
}

TEST(SensorInfoTable, DecodesRepliesIntoTheirRows) {
    auto text = [](int id) { return StringCatalogue::english().text(id).value_or(""); };
    using Rows = std::map<int, std::string>;
    struct Case {
        char field;
        const char* reply;
        Rows rows;
    } cases[] = {
        {'D', "0A1819", {{0, "25 Bit, Gray Code"}, {1, "Forward, Synchronous Measurement"}, {2, "1 x"}, {5, "24 (18 hex)"}}},
        {'D', "C51418", {{0, "24 Bit, Binary Code"}, {1, "Reverse, Continuous Position Output"}, {2, "8 x"}, {5, "20 (14 hex)"}}},
        {'D', "400018", {{0, "24 Bit, Binary Code"}, {1, "Forward, Asynchronous Measurement"}, {2, "2 x"}, {5, "0 (00 hex)"}}},
        {'A', "000005", {{3, "0.005"}}},
        {'L', "R21000", {{4, "1000"}}},
        {'V', "0A1819", {{8, "661529"}}},
        {'V', "FFFFFFFF", {{8, "-1"}}},
        {'U', "283000", {{9, "2830.00 (8.97527)"}}},
        {'U', "000000", {{9, "0.00"}}},
        {'U', "-00100", {{9, "-1.00"}}},
        {'Z', "06a932", {{12, "06A9"}}},
        {'N', "fffc18", {{13, "FFFC18"}}},
        {'K', "010102", {{16, "2 Magnets, Differential Position, Parity"}}},
        {'K', "030305", {{16, "Unknown Number of Magnets, Unknown Measurement Mode, Unknown Extension"}}},
    };
    // The whole map is compared, so a row too many fails as well as a wrong text. The V reply is
    // shown as a signed 32-bit decimal: 0A1819 gives 661529 and FFFFFFFF gives -1. The U value is
    // followed by 25400 divided by it, 8.97527 for 2830, and that part is left out when the value
    // is zero or negative.
    for (const auto& c : cases) EXPECT_EQ(SensorInfoTable::decode(c.field, c.reply, text), c.rows) << c.field << c.reply;
    EXPECT_EQ(SensorInfoTable::rows().size(), 18u);
    EXPECT_EQ(SensorInfoTable::readsFor(0), 10);
    EXPECT_EQ(SensorInfoTable::readsFor(1), 11);
    EXPECT_EQ(SensorInfoTable::readsFor(3), 14);
    // The 18 rows count from 0, so for type 1 the last three are absent.
    EXPECT_EQ(SensorInfoTable::absentRows(1), (std::vector<int>{15, 16, 17}));
}

}  // namespace veltrano
