#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "CliOptions.h"
#include "CliSession.h"
#include "ExitCode.h"
#include "core/files/BackupFile.h"
#include "core/sim/SensorFactoryValues.h"
#include "core/sim/SimulatedSensor.h"
#include "support/TestHost.h"

namespace veltrano::cli {

namespace {

struct ReportRun {
    int status;
    std::string err;
    std::string page;                    // the report written, "" when none
    std::map<char, std::string> stored;  // what the simulated sensor keeps
};

ReportRun runReport(const std::vector<std::string>& args, const std::string& path) {
    std::remove(path.c_str());
    std::string error;
    auto options = CliOptionParser::parse(args, &error);
    if (!options) return {kExitUsage, error, "", {}};
    std::ostringstream out, err;
    CliSession session(*options, out, err);
    int status = session.run();
    std::ifstream file(path, std::ios::binary);
    std::stringstream page;
    page << file.rdbuf();
    SimulatedSensor* sensor = session.simulatedSensor();
    std::remove(path.c_str());
    return {status, err.str(), page.str(), sensor ? sensor->storedFields() : std::map<char, std::string>{}};
}

bool holds(const std::string& page, const std::string& part) { return page.find(part) != std::string::npos; }

}  // namespace

// The report shows what the sensor holds after the run's changes, decoded and raw, its SSI word,
// and how the run's last check ended.
TEST(CliReport, WritesWhatTheSensorHoldsWithTheWordAndTheLastCheck) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string report = settings.path() + ".html";
    ReportRun set = runReport({"--port", "sim:2", "set", "code=gray", "extension=parity", "report", report}, report);
    ASSERT_EQ(set.status, kExitOk) << set.err;
    for (char field : {'F', 'D', 'K', 'N'}) EXPECT_TRUE(holds(set.page, set.stored.at(field))) << field;
    EXPECT_TRUE(holds(set.page, "25 Bit, Gray Code"));
    EXPECT_TRUE(holds(set.page, "<td>Clocks per Word</td><td>26</td>"));
    EXPECT_TRUE(holds(set.page, ">PAR<"));
    EXPECT_TRUE(holds(set.page, "<td>Port</td><td>sim:2</td>"));
    EXPECT_TRUE(holds(set.page, "Proof of what the sensor holds"));
    EXPECT_TRUE(holds(set.page, "proven"));

    // A compare with an equal file is the last check; a report without any check has none.
    std::string file = settings.path() + ".dat";
    BackupFile::Values values;
    for (const auto& [field, value] : SensorFactoryValues::forType(1))
        if (field != 'F' && field != 'V') values[static_cast<unsigned char>(field)] = value;
    ASSERT_EQ(BackupFile::write(file, values), 0);
    ReportRun compared = runReport({"--port", "sim:1", "compare", file, "report", report}, report);
    ASSERT_EQ(compared.status, kExitOk) << compared.err;
    EXPECT_TRUE(holds(compared.page, "Compared with " + file));
    EXPECT_TRUE(holds(compared.page, "9 fields compared: all equal"));
    EXPECT_TRUE(holds(compared.page, "<td>Clocks per Word</td><td>24</td>"));
    // Named after the sensor: its factory text fills in {factory}.
    std::string named = settings.path() + "." + SensorFactoryValues::forType(1).at('F') + ".html";
    ReportRun alone = runReport({"--port", "sim:1", "report", settings.path() + ".{factory}.html"}, named);
    ASSERT_EQ(alone.status, kExitOk) << alone.err;
    EXPECT_TRUE(holds(alone.page, SensorFactoryValues::forType(1).at('F')));
    EXPECT_FALSE(holds(alone.page, "Last Check"));
    std::remove(file.c_str());
}

// A file that is not HTML is refused before the port is opened; one that cannot be written ends with 8.
// A finding (a field that differs from the file, or one the sensor did not keep) ends the run
// with its status, yet the report after it is still written, to record it; nothing else runs.
TEST(CliReport, AFindingIsStillReportedAndNothingAfterItRuns) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string report = settings.path() + ".html";
    std::string file = settings.path() + ".dat";
    BackupFile::Values values;
    for (const auto& [field, value] : SensorFactoryValues::forType(1))
        if (field != 'F' && field != 'V') values[static_cast<unsigned char>(field)] = value;
    values['D'] = "020018";  // Gray code
    ASSERT_EQ(BackupFile::write(file, values), 0);
    std::string after = settings.path() + ".after.dat";  // what a command after the report would write
    struct Case {
        const char* finding;
        std::vector<std::string> args;
        int status;
        const char* recorded;
    } cases[] = {
        {"a field differs", {"--port", "sim:1", "compare", file, "report", report, "backup", after}, kExitDiffers,
         "1 differs (D)"},
        {"a field not held",
         {"--port", "sim:2", "--sim-fault", "forget-write", "set", "code=gray", "report", report, "backup", after},
         kExitNotHeld, "does not hold what was written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finding);
        std::remove(after.c_str());
        ReportRun run = runReport(c.args, report);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_TRUE(holds(run.page, c.recorded));
        EXPECT_FALSE(std::ifstream(after).good());
    }
    std::remove(file.c_str());
}

TEST(CliReport, RefusesFilesItCannotWriteBeforeReadingTheSensor) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    ReportRun pdf = runReport({"--port", "sim:2", "report", settings.path() + ".pdf"}, settings.path() + ".pdf");
    EXPECT_EQ(pdf.status, kExitUsage);
    EXPECT_TRUE(holds(pdf.err, "report needs the HTML file")) << pdf.err;
    std::string nowhere = settings.path() + ".none/sensor.html";
    ReportRun missing = runReport({"--port", "sim:2", "report", nowhere}, nowhere);
    EXPECT_EQ(missing.status, kExitFile) << missing.err;
}

}  // namespace veltrano::cli
