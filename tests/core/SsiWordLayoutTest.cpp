#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fields/SsiWordLayout.h"
#include "core/fields/SsiWordText.h"
#include "core/files/StringCatalogue.h"

using namespace veltrano;

namespace {

using Kind = SsiWordLayout::Kind;

std::string english(int id) { return StringCatalogue::english().text(id).value_or("#" + std::to_string(id)); }

OutputChoices choices(int bits, int extension, int measurement, int resolutionUm = 5) {
    OutputChoices made;
    made.dataBits = bits;
    made.extension = extension;
    made.measurement = measurement;
    made.magnets = measurement == 1 ? 2 : 1;
    made.resolutionUm = resolutionUm;
    return made;
}

// The word's parts as "P1-24 PAR25": kind, first and last clock.
std::string parts(const SsiWordLayout& layout) {
    std::string shown;
    for (const auto& segment : layout.segments()) {
        const char* names[] = {"P", "D", "V", "PAR", "T"};
        shown += (shown.empty() ? "" : " ") + std::string(names[static_cast<int>(segment.kind)]) +
                 std::to_string(segment.firstClock) +
                 (segment.clocks > 1 ? "-" + std::to_string(segment.firstClock + segment.clocks - 1) : "");
    }
    return shown;
}

}  // namespace

// What the controller must be set to, for each setting that changes the word's shape. Types 0
// and 1 have no measurement set-up: a 'K' left in their settings must not shape their word.
TEST(SsiWordLayout, ClocksAndPartsFollowTheSettingsOfEachType) {
    struct Case {
        int type;
        OutputChoices settings;
        int clocks;
        const char* parts;
    } cases[] = {
        {0, choices(24, 0, 0), 24, "P1-24"},        {1, choices(25, 0, 0), 25, "P1-25"},
        {0, choices(25, 1, 2), 25, "P1-25"},  // type 0 ignores extension and measurement
        {1, choices(24, 2, 1), 24, "P1-24"},        {2, choices(24, 0, 0), 24, "P1-24"},
        {2, choices(25, 1, 0), 26, "P1-25 PAR26"},  {2, choices(24, 2, 0), 32, "P1-24 T25-32"},
        {2, choices(25, 0, 1), 25, "D1-25"},        {2, choices(24, 1, 2), 25, "V1-24 PAR25"},
        {2, choices(25, 2, 1), 33, "D1-25 T26-33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", " + c.parts);
        SsiWordLayout layout = SsiWordLayout::of(c.type, c.settings);
        EXPECT_EQ(layout.clocks(), c.clocks);
        EXPECT_EQ(parts(layout), c.parts);
        // Every clock carries exactly one bit, the value's most significant first.
        EXPECT_EQ(layout.bitAt(1), c.settings.dataBits - 1);
        EXPECT_EQ(layout.bitAt(c.settings.dataBits), 0);
        EXPECT_FALSE(layout.segmentAt(0));
        EXPECT_FALSE(layout.segmentAt(c.clocks + 1));
    }
}

TEST(SsiWordLayout, TagsAndFactsNameEachClockCodeDirectionAndCount) {
    OutputChoices gray = choices(25, 1, 0, 10);
    gray.gray = true;
    gray.reverse = true;
    SsiWordLayout layout = SsiWordLayout::of(2, gray);
    EXPECT_EQ(SsiWordText::bitTag(layout, 1), "P24");
    EXPECT_EQ(SsiWordText::bitTag(layout, 25), "P0");
    EXPECT_EQ(SsiWordText::bitTag(layout, 26), "PAR");
    EXPECT_EQ(SsiWordText::bitTag(layout, 27), "");
    std::vector<std::pair<std::string, std::string>> expected = {
        {"Clocks per Word", "26"},
        {"Format", "Gray"},
        {"Measurement Direction", "Reverse"},
        {"Measurement Mode", "Asynchronous Measurement"},
        {"Resolution per Count", "0.01 mm"},
        {"Clocks 1 to 25", "Position, most significant bit first"},
        {"Clock 26", "Parity (even)"},
    };
    EXPECT_EQ(SsiWordText::facts(layout, english), expected);

    // A velocity's count is no length: no resolution is claimed for it.
    SsiWordLayout velocity = SsiWordLayout::of(2, choices(24, 2, 2));
    EXPECT_FALSE(velocity.resolutionPerCountUm());
    EXPECT_EQ(SsiWordText::bitTag(velocity, 25), "T7");
    EXPECT_EQ(SsiWordText::facts(velocity, english).back(),
              std::make_pair(std::string("Clocks 25 to 32"), std::string("Temperature, most significant bit first")));
}
