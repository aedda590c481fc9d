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
