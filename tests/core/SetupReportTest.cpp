#include <gtest/gtest.h>

#include <string>

#include "core/platform/FileNames.h"
#include "core/report/SetupReport.h"
#include "core/report/SetupReportHtml.h"
#include "core/sim/SimulatedSensor.h"
#include "core/files/StringCatalogue.h"

using namespace veltrano;

namespace {

std::string english(int id) { return StringCatalogue::english().text(id).value_or("#" + std::to_string(id)); }

// What a read of every field gives: the simulated sensor's stored fields, as its replies carry them.
std::map<char, std::string> storedReplies(int type) {
    SimulatedSensor sensor{SimulatedSensor::Options{type, false, true}};
    return sensor.storedFields();
}

const SetupReport::Row* rowNamed(const SetupReport& report, const std::string& name) {
    for (const auto& row : report.rows)
        if (row.name == name) return &row;
    return nullptr;
}

size_t count(const std::string& text, const std::string& part) {
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

}  // namespace

// Each type's report holds its identity, only the rows its fields fill, each decoded with its
// unit and raw text, and the SSI word its stored output settings make.
TEST(SetupReport, HoldsEveryFieldOfTheTypeDecodedWithItsRawTextAndTheWord) {
    struct Case {
        int type;
        size_t rows;  // the information table's rows of the type's fields
        const char* resolution;
        int clocks;
    } cases[] = {
        {0, 13, "0.010", 25},
        {1, 14, "0.005", 24},
        {2, 17, "0.002", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        auto replies = storedReplies(c.type);
        SetupReport report = SetupReport::fromReplies(c.type, replies, english);
        EXPECT_EQ(report.factoryText, replies.at('F'));
        EXPECT_EQ(report.version, replies.at('V'));
        EXPECT_EQ(report.rows.size(), c.rows);
        const SetupReport::Row* resolution = rowNamed(report, "Resolution");
        ASSERT_TRUE(resolution);
        EXPECT_EQ(resolution->value, c.resolution);
        EXPECT_EQ(resolution->unit, "mm");
        EXPECT_EQ(resolution->raw, replies.at('A'));
        EXPECT_EQ(rowNamed(report, "Factory Selector") != nullptr, c.type == 2);
        ASSERT_TRUE(report.output);

        std::string page = SetupReportHtml::render(report, english);
        EXPECT_NE(page.find(replies.at('F')), std::string::npos);
        EXPECT_NE(page.find("<td>" + std::string(c.resolution) + "</td><td>mm</td>"), std::string::npos);
        // The position spans every clock of these words.
        EXPECT_NE(page.find("colspan=\"" + std::to_string(c.clocks) + "\" bgcolor=\"#cfe3f7\"><small>Position<"),
                  std::string::npos);
        EXPECT_NE(page.find("<td>Clocks per Word</td><td>" + std::to_string(c.clocks) + "</td>"), std::string::npos);
        // The configuration word fills four rows; its raw text stands once.
        EXPECT_EQ(count(page, "<td>" + replies.at('D') + "</td>"), 1u);
    }
}

TEST(SetupReport, FieldsNotReadStayEmptyAndLeaveTheWordOut) {
    auto replies = storedReplies(2);
    replies.erase('K');
    SetupReport report = SetupReport::fromReplies(2, replies, english);
    const SetupReport::Row* setup = rowNamed(report, "Advanced Measurement Setup");
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->value, "");
    EXPECT_EQ(setup->raw, "");
    // Without 'K' the extension is not known, so no word is drawn from a guess.
    EXPECT_FALSE(report.output);
    EXPECT_NE(SetupReportHtml::render(report, english).find("Not available"), std::string::npos);
}

// A factory text is whatever the sensor was given, and a file's name whatever the user chose:
// neither may become markup in the report.
TEST(SetupReport, EscapesWhatTheSensorAndFilesSay) {
    auto replies = storedReplies(1);
    replies['F'] = "<b>&\"x'";
    SetupReport report = SetupReport::fromReplies(1, replies, english);
    report.port = "sim:1 <i>";
    report.lastCheck = SetupReport::LastCheck{"Compared with <script>.dat", "1 differs", "sensor", "a&b.dat", {}};
    FieldComparison::Row differing;
    differing.field = 'A';
    differing.name = "Resolution";
    differing.left = "0.005 mm";
    differing.leftRaw = "00000005";
    differing.right = "<0.010> mm";
    differing.rightRaw = "0000001<";
    differing.differs = true;
    report.lastCheck->differing.push_back(differing);

    std::string page = SetupReportHtml::render(report, english);
    for (const char* raw : {"<b>&", "<i>", "<script>", "a&b", "<0.010>"})
        EXPECT_EQ(page.find(raw), std::string::npos) << raw;
    for (const char* escaped : {"&lt;b&gt;&amp;&quot;x&#39;", "sim:1 &lt;i&gt;", "Compared with &lt;script&gt;.dat",
                                "a&amp;b.dat", "&lt;0.010&gt; mm [0000001&lt;]"})
        EXPECT_NE(page.find(escaped), std::string::npos) << escaped;
}

TEST(SetupReport, DatesAreDigitsWhateverTheLocale) {
    std::tm noon{};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 11;
    noon.tm_mday = 16;
    noon.tm_hour = 14;
    noon.tm_min = 5;
    noon.tm_isdst = -1;
    std::time_t when = std::mktime(&noon);
    EXPECT_EQ(SetupReport::localDate(when), "2026-12-16");
    EXPECT_EQ(SetupReport::localDateTime(when), "2026-12-16 14:05");
}

TEST(FileNames, SuggestedNameIsTheFactoryTextMadeSafeAndTheDate) {
    struct Case {
        const char* factoryText;
        const char* expected;
    } cases[] = {
        {"FACT0001", "FACT0001-2026-12-16.dat"},
        {"KS/05\\12", "KS_05_12-2026-12-16.dat"},
        {"a<b>c:d\"", "a_b_c_d_-2026-12-16.dat"},
        {"p|q?r*s", "p_q_r_s-2026-12-16.dat"},
        {"CON.TXT", "CON_TXT-2026-12-16.dat"},  // a dot would make "CON" a Windows device
        {"AB CD \t", "AB_CD__-2026-12-16.dat"},
        {"\x01\x7f\xc3\xa4", "sensor-2026-12-16.dat"},
        {"", "sensor-2026-12-16.dat"},
        {"////", "sensor-2026-12-16.dat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNames::suggested(c.factoryText, "2026-12-16", "dat"), c.expected) << c.factoryText;
    EXPECT_EQ(FileNames::suggested("FACT0001", "2026-12-16", "pdf"), "FACT0001-2026-12-16.pdf");
}
