/*
 * Checks the temperature compensation table from single values up to whole files. A temperature
 * becomes a signed 16-bit code in half degrees, and each code is written with its 32-bit value as
 * a line of hexadecimal text below a fixed header. Reading reverses this and adds the entries to
 * the caller's list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "core/files/TempCompTable.h"
#include "support/TestHost.h"

namespace veltrano {

TEST(TempCompTable, TemperaturesBecomeHalfDegreeCodes) {
    struct Case {
        double temperature;
        int16_t code;
        double shown;
    } cases[] = {{25.3, 50, 25.0}, {-10.7, -21, -10.5}, {0.4, 0, 0.0}, {16383.5, 32767, 16383.5}, {-16384.0, -32768, -16384.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(temperatureToCode(c.temperature), c.code) << c.temperature;
        EXPECT_EQ(temperatureCodeInRange(c.temperature), c.code) << c.temperature;
        EXPECT_DOUBLE_EQ(codeToTemperature(c.code), c.shown);
    }
    // What a code cannot hold is refused rather than cut to 16 bits; the conversion itself stays defined.
    for (double outside : {16384.0, -16384.5, 99999999999.0, -1e300, std::nan("")}) {
        EXPECT_EQ(temperatureCodeInRange(outside), std::nullopt) << outside;
        temperatureToCode(outside);
    }
}

TEST(TempCompTable, WritesTheHeaderAndSignExtendedCodes) {
    // A negative code is widened to 32 bits, so -21 is written as FFFFFFEB, while 50 is padded to
    // four digits only.
    EXPECT_EQ(TempCompTable::format({{50, 100}, {-21, -1}}),
              "~~~KARSHOLT_SSI_TEMP_COMPENSATION_LOOKUPTABLE~~~\r\n0032,00000064\r\nFFFFFFEB,FFFFFFFF\r\n");
    EXPECT_EQ(TempCompTable::format({{32767, 0}, {-1, INT32_MIN}}),
              "~~~KARSHOLT_SSI_TEMP_COMPENSATION_LOOKUPTABLE~~~\r\n7FFF,00000000\r\nFFFFFFFF,80000000\r\n");
    EXPECT_EQ(TempCompTable::format({}), "~~~KARSHOLT_SSI_TEMP_COMPENSATION_LOOKUPTABLE~~~\r\n");
}

TEST(TempCompTable, EveryCodeAndTheExtremeValuesSurviveARoundTrip) {
    std::vector<TempCompEntry> written;
    const int32_t values[] = {0, 1, -1, INT32_MAX, INT32_MIN, 0x12345678};
    // The counter is an int because an int16_t could never pass 32767 to end the loop. Adding
    // 32768 makes the index start at 0, so the six values repeat over all codes.
    for (int code = -32768; code <= 32767; ++code)
        written.push_back({static_cast<int16_t>(code), values[static_cast<size_t>(code + 32768) % 6]});
    std::string path = test::temporaryPath("-tempcomp.csv");
    ASSERT_EQ(TempCompTable::write(path, written), 0);
    std::vector<TempCompEntry> read;
    int error = 0;
    ASSERT_EQ(TempCompTable::read(path, &read, &error), TempCompTable::ReadResult::Ok);
    EXPECT_EQ(read, written);
    std::remove(path.c_str());
}

TEST(TempCompTable, ReadsTheLinesPeopleEdit) {
    using Entries = std::vector<TempCompEntry>;
    struct Case {
        const char* content;
        TempCompTable::ReadResult result;
        Entries entries;
    } cases[] = {
        {"~~~KARSHOLT_SSI_TEMP_COMPENSATION_LOOKUPTABLE~~~\r\n", TempCompTable::ReadResult::Ok, {}},
        {"~~~KARSHOLT_SSI_TEMP_COMPENSATION_LOOKUPTABLE~~~\n0032,00000064\n\nFFFFFFEB,FFFFFFFF\n",
         TempCompTable::ReadResult::Ok, {{50, 100}, {0, 0}, {-21, -1}}},
        {" ~~~KARSHOLT_SSI_TEMP_COMPENSATION_LOOKUPTABLE~~~\r\n0032,00000064\r\n", TempCompTable::ReadResult::NotATable, {}},
        {"~~~karsholt_ssi_temp_compensation_lookuptable~~~\n", TempCompTable::ReadResult::NotATable, {}},
        {"", TempCompTable::ReadResult::NotATable, {}},
    };
    // A blank line between entries counts as an entry {0, 0}. The header must match exactly,
    // including case and leading space, and a refused text leaves the list as it was.
    for (const auto& c : cases) {
        Entries entries{{7, 7}};  // reading appends behind what is there
        EXPECT_EQ(TempCompTable::parse(c.content, &entries), c.result) << c.content;
        Entries expected{{7, 7}};
        expected.insert(expected.end(), c.entries.begin(), c.entries.end());
        EXPECT_EQ(entries, expected) << c.content;
    }
    std::vector<TempCompEntry> entries;
    int error = 0;
    EXPECT_EQ(TempCompTable::read(test::temporaryPath("-absent.csv"), &entries, &error), TempCompTable::ReadResult::CannotOpen);
    EXPECT_EQ(error, ENOENT);
}

}  // namespace veltrano
