/*
 * Checks that a sensor's output settings survive the way from field replies to choices and back.
 * Replies are decoded into an OutputSettings, read() gives the choices, a test alters them,
 * check() rules on them and encode() turns them into field texts for a fresh object to decode. The
 * object also keeps the offset count, so encode() depends on what was last decoded or passed to
 * written(). The last two tests cover the same choices as name=value texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fields/FieldCatalogue.h"
#include "core/fields/OutputSettingNames.h"
#include "core/fields/OutputSettings.h"

using namespace veltrano;

namespace {

// The replies of a sensor holding 25-bit binary forward output at 0.005 mm, error skip 16,
// gradient 28.10 m/s, offset 2004 counts (10.02 mm: a count that
// a round trip through mm would truncate), 500 mm long, and for type 2 no extension.
OutputSettings readSensor(int sensorType) {
    OutputSettings settings(sensorType);
    const std::pair<char, const char*> replies[] = {{'D', "001019"}, {'A', "00000005"}, {'U', "002810"},
                                                    {'N', "0007D4"}, {'L', "A0000500"}, {'K', "000001"}};
    // The type's own field list picks from the one table, so a reply to a field that this type is
    // not read for never reaches decode().
    for (const auto& [field, reply] : replies)
        if (FieldCatalogue::outputReadFields(sensorType).find(field) != std::string::npos) settings.decode(field, reply);
    return settings;
}

// What a sensor replies after the writes: the written texts read back as they were sent.
OutputSettings readBack(const OutputSettings& before, const OutputChoices& wanted, std::optional<double> offset) {
    OutputSettings after(before.sensorType());
    for (char field : FieldCatalogue::outputReadFields(before.sensorType())) {
        // Fields that are read but not written get the fixed texts of readSensor(). U has its own
        // and whatever else is left gets the L text, so a further read-only field needs its own
        // branch here.
        std::string reply = FieldCatalogue::outputWriteFields(before.sensorType()).find(field) != std::string::npos
                                ? before.encode(field, wanted, offset)
                                : field == 'U' ? "002810" : "A0000500";
        after.decode(field, reply);
    }
    return after;
}

}  // namespace

// Every choice the page offers goes out and comes back unchanged, for every type; the scale
// factor follows the resolution and the offset's counts follow it too, so the offset in mm stays.
TEST(OutputSettings, EveryChoiceTheWindowOffersRoundTripsThroughTheFields) {
    for (int type : {0, 1, 2}) {
        OutputSettings sensor = readSensor(type);
        ASSERT_TRUE(sensor.complete());
        // Counts the combinations check() lets through. Without it, a check() that refused
        // everything would skip the whole loop body and the test would pass.
        int tried = 0;
        for (int bits : {24, 25})
            for (bool gray : {false, true})
                for (bool reverse : {false, true})
                    for (bool sync : {false, true})
                        for (int resolution : OutputSettings::resolutionsUm())
                            for (int skip : {0, 16, 255})
                                for (int measurement : {0, 1, 2})
                                    for (int extension : {0, 1, 2}) {
                                        if (type != 2 && (measurement != 0 || extension != 0)) continue;
                                        // The last member goes with the measurement: 2 when that
                                        // is 1, otherwise 1. The name test below gets the same
                                        // pair from measurement=differential.
                                        OutputChoices wanted{bits, gray, reverse, sync, resolution, skip,
                                                             extension, measurement, measurement == 1 ? 2 : 1};
                                        if (sensor.check(wanted) != 0) continue;
                                        ++tried;
                                        OutputSettings after = readBack(sensor, wanted, std::nullopt);
                                        ASSERT_EQ(after.read(), wanted) << "type " << type << " resolution " << resolution;
                                        // A coarser count truncates, so the offset may move by
                                        // less than one count: at 100 µm, 10.02 mm becomes 100
                                        // counts, which is 10.00 mm and within the 0.1 mm allowed.
                                        EXPECT_NEAR(after.offsetMm(), 10.02, resolution * 0.001)
                                            << "type " << type << " resolution " << resolution;
                                        EXPECT_EQ(sensor.encode('S', wanted, std::nullopt),
                                                  readBack(after, wanted, std::nullopt).encode('S', wanted, std::nullopt));
                                    }
        EXPECT_GT(tried, 0) << "type " << type;
    }
}

// The rules the page and the command line both apply, each with its message.
TEST(OutputSettings, RefusesWhatTheSensorTypeCannotDo) {
    struct Case {
        int type;
        void (*change)(OutputChoices&);
        int message;
    } cases[] = {
        {2, [](OutputChoices& c) { c.errorSkip = 256; }, 302},
        {0, [](OutputChoices& c) { c.resolutionUm = 5; }, 182},
        {1, [](OutputChoices& c) { c.resolutionUm = 5; }, 0},
        {0, [](OutputChoices& c) { c.synchronous = true; }, 183},
        {2, [](OutputChoices& c) { c.reverse = c.synchronous = true; }, 242},
        {2, [](OutputChoices& c) { c.dataBits = 26; }, 181},
        {2, [](OutputChoices& c) { c.resolutionUm = 3; }, 181},
    };
    for (const Case& c : cases) {
        OutputSettings sensor = readSensor(c.type);
        OutputChoices wanted = sensor.read();
        // The sensor was read at 5 µm, which type 0 refuses with 182. Moving to 10 first leaves
        // the case's own change as the cause of the message.
        wanted.resolutionUm = 10;
        c.change(wanted);
        EXPECT_EQ(sensor.check(wanted), c.message) << "type " << c.type << " message " << c.message;
    }
}

// The count read goes back untouched while offset and resolution stay; a new offset or
// resolution converts anew, and an offset beyond the 24 bits is caught before it is cut.
TEST(OutputSettings, TheOffsetGoesBackAsReadUnlessItOrTheResolutionChanges) {
    OutputSettings sensor = readSensor(2);
    OutputChoices same = sensor.read();
    // Converted through mm, 10.02 / 0.005 would land just under 2004 and be cut to 2003, or
    // 0007D3. Sending the kept count avoids that.
    EXPECT_EQ(sensor.encode('N', same, std::nullopt), "0007D4");
    EXPECT_EQ(sensor.encode('N', same, 12.5), "0009C4");  // 2500 counts
    OutputChoices coarser = same;
    coarser.resolutionUm = 10;
    EXPECT_EQ(sensor.encode('N', coarser, std::nullopt), "0003E9");  // 10.02 mm, truncated
    EXPECT_FALSE(sensor.offsetThatDoesNotFit(same, 12.5));
    // 50000 mm at 0.005 mm is 10,000,000 counts, which 24 bits could hold unsigned but which is
    // over the signed limit of 8,388,607. The offending offset comes back; an empty result means
    // it fits.
    EXPECT_EQ(sensor.offsetThatDoesNotFit(same, 50000.0), 50000.0);
    // written() makes the sent values the new base. Without it the next line would still convert
    // the 10.02 mm read at first and give 0003E9.
    sensor.written(coarser, 12.5);
    EXPECT_EQ(sensor.encode('N', coarser, std::nullopt), "0004E2");  // 1250 counts at 0.010 mm
}

TEST(OutputSettingNames, NamesAndValuesReadAndWrittenAlike) {
    OutputSettings sensor = readSensor(2);
    std::vector<std::string> assignments;
    for (const auto& [name, value] : OutputSettingNames::describe(sensor)) assignments.push_back(name + "=" + value);
    EXPECT_EQ(assignments, (std::vector<std::string>{"bits=25", "code=binary", "direction=forward", "resolution=0.005",
                                                     "mode=async", "skip=16", "offset=10.020", "extension=none",
                                                     "measurement=position"}));
    OutputSettingNames::Change change;
    ASSERT_FALSE(OutputSettingNames::change(
        {"bits=24", "code=gray", "direction=reverse", "resolution=0.1", "mode=sync", "skip=10", "offset=-12.5",
         "extension=parity", "measurement=differential"},
        2, sensor.read(), &change));
    // Resolution is a text in mm but is kept in µm, so 0.1 becomes 100. Reverse with synchronous
    // passes here although check() refuses that pair with 242, so a caller needs check() as well.
    EXPECT_EQ(change.choices, (OutputChoices{24, true, true, true, 100, 10, 1, 1, 2}));
    EXPECT_EQ(change.offsetMm, -12.5);
}

TEST(OutputSettingNames, RefusesUnknownNamesValuesAndSettingsTheTypeLacks) {
    struct Case {
        int type;
        const char* assignment;
        const char* saying;
    } cases[] = {
        {2, "colour=red", "unknown setting \"colour\""},
        {2, "bits", "is no setting"},
        {2, "bits=26", "bits takes 24 or 25"},
        {2, "resolution=0.003", "0.001, 0.002, 0.005"},
        {2, "resolution=5", "resolution takes"},
        {2, "skip=256", "from 0 to 255"},
        {2, "skip=-1", "from 0 to 255"},
        {2, "offset=12,5", "with a point"},
        {2, "offset=1e3", "with a point"},
        {2, "offset=nan", "with a point"},
        {2, "code=Gray", "binary or gray"},
        {0, "extension=parity", "a type 0 sensor has no such setting"},
        {1, "measurement=velocity", "a type 1 sensor has no such setting"},
    };
    for (const Case& c : cases) {
        OutputSettingNames::Change change;
        auto problem = OutputSettingNames::change({c.assignment}, c.type, OutputChoices{}, &change);
        ASSERT_TRUE(problem) << c.assignment;
        // Only a fragment is looked for, so the rest of the wording may change without touching
        // the table.
        EXPECT_NE(problem->find(c.saying), std::string::npos) << *problem;
    }
}
