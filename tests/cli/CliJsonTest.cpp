/*
 * Runs the CLI in-process with `--json` on simulated sensors, parses what it wrote to standard
 * output and checks the document against the exit status, the error text and the fields the sensor
 * stored. Tests of one port with one document go through `runJson`; the monitor test and the test
 * of several ports set up their own run, because their output or their runner differs. The helpers
 * `member` and `command` then walk the parsed document: a missing key or index is recorded as a
 * failure, and the walk goes on with an empty value instead of stopping.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "CliOptions.h"
#include "CliPortRun.h"
#include "CliSession.h"
#include "ExitCode.h"
#include "core/files/BackupFile.h"
#include "core/sim/SensorFactoryValues.h"
#include "core/sim/SimulatedSensor.h"
#include "support/JsonReader.h"
#include "support/TestHost.h"

namespace veltrano::cli {
namespace {

// A --json run on one port, its document read back as a script would read it; the simulated
// sensor is kept for what it stored.
struct JsonRun {
    int status = 0;
    std::string out, err;
    JsonValue document;
    std::map<char, std::string> stored;
};

// Appends `--json` itself, so callers leave it out. When the options are refused, the failure is
// already recorded and the default result comes back with status 0, so a passing status check
// alone does not show that a session ran.
JsonRun runJson(std::vector<std::string> args) {
    args.push_back("--json");
    std::string error;
    auto options = CliOptionParser::parse(args, &error);
    EXPECT_TRUE(options) << error;
    if (!options) return {};
    std::ostringstream out, err;
    CliSession session(*options, out, err);
    JsonRun run;
    run.status = session.run();
    run.out = out.str();
    run.err = err.str();
    // The fields are read after `run()`, so they show the end state, and copied into the result,
    // because the session ends with this function.
    if (auto* sensor = session.simulatedSensor()) run.stored = sensor->storedFields();
    auto document = test::JsonReader::parse(run.out, &error);
    EXPECT_TRUE(document) << error << "\n" << run.out;
    if (document) run.document = *document;
    return run;
}

// A single object of namespace lifetime, so that the lookups below can return a reference even
// when they find nothing.
const JsonValue kMissing;

// Uses EXPECT because GoogleTest's ASSERT macros need a function returning void. The reference
// returned is meant to point into `value`, so callers keep the parsed document in a named variable
// while they use it.
const JsonValue& member(const JsonValue& value, const std::string& key) {
    const JsonValue* found = value.find(key);
    EXPECT_NE(found, nullptr) << key;
    return found ? *found : kMissing;
}

// The index counts commands in the order given on the command line, not arguments: in `write N
// 001234 store backup FILE`, write is 0, store is 1 and backup is 2.
const JsonValue& command(const JsonRun& run, size_t index) {
    const JsonValue& commands = member(run.document, "commands");
    EXPECT_LT(index, commands.size());
    // EXPECT_LT records a failure but does not return, so the range is tested again before `at()`.
    return index < commands.size() ? commands.at(index) : kMissing;
}

std::string tempPath(const std::string& name) {
    // The process id keeps test processes running side by side out of each other's files; within
    // one process, `name` has to tell them apart.
    return (std::filesystem::temp_directory_path() / ("veltrano-json-" + std::to_string(::getpid()) + "-" + name)).string();
}

}  // namespace

// What the document says the sensor holds is what it stored; stdout holds the document alone.
TEST(CliJson, BackupCompareAndGetGiveTheSensorsStoredValuesAsValues) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string file = tempPath("backup.dat");
    // The order matters: compare reads the file that backup has just written, so the two must
    // agree. The commands are numbered write 0, store 1, backup 2, compare 3 and get 4, which are
    // the indexes used below.
    JsonRun run = runJson({"--port", "sim:2", "write", "N", "001234", "store", "backup", file, "compare", file, "get"});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(member(run.document, "status").asInteger(), 0);
    // On success the key is absent altogether, so this uses `find` directly; `member` would count
    // its absence as a failure.
    EXPECT_EQ(run.document.find("error"), nullptr);
    EXPECT_EQ(member(member(run.document, "sensor"), "version").asText(), SensorFactoryValues::forType(2).at('V'));
    EXPECT_EQ(member(member(run.document, "sensor"), "type").asInteger(), 2);

    const JsonValue& fields = member(command(run, 2), "fields");
    // Stops the test on a wrong count, because the loop takes that many letters from the front of
    // the field order as the expected set of fields.
    ASSERT_EQ(fields.size(), static_cast<size_t>(BackupFile::stepCount(2)));
    for (char field : BackupFile::fieldOrder().substr(0, fields.size()))
        EXPECT_EQ(member(fields, std::string(1, field)).asText(), run.stored.at(field)) << field;
    // The value has to stay text: as a number, 001234 would lose its leading zeros.
    EXPECT_EQ(member(fields, "N").asText(), "001234");

    const JsonValue& compare = command(run, 3);
    EXPECT_TRUE(member(compare, "equal").asBool());
    EXPECT_EQ(member(compare, "differing").size(), 0u);
    EXPECT_EQ(member(compare, "fields").size(), fields.size());

    // Here the settings carry their own JSON kinds, unlike the raw field texts above, and the unit
    // stands in a separate object, so a script can use the number without cutting off "mm".
    const JsonValue& named = member(command(run, 4), "settings");
    EXPECT_EQ(member(named, "bits").kind(), JsonValue::Kind::Integer);
    EXPECT_EQ(member(named, "resolution").kind(), JsonValue::Kind::Real);
    EXPECT_EQ(member(named, "code").kind(), JsonValue::Kind::Text);
    EXPECT_EQ(member(member(command(run, 4), "units"), "resolution").asText(), "mm");
    std::remove(file.c_str());
}

// A sensor that forgets a write: the document says so, and what it says it holds is what it holds.
TEST(CliJson, AFailedProofNamesWhatTheSensorHoldsAndTheError) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    // Both assignments belong to one set command, so its result is at index 0.
    JsonRun run = runJson({"--port", "sim:2", "--sim-fault", "forget-write", "set", "skip=10", "code=gray"});
    ASSERT_EQ(run.status, kExitNotHeld) << run.err;
    EXPECT_EQ(member(run.document, "status").asInteger(), kExitNotHeld);
    EXPECT_NE(member(run.document, "error").asText().find("does not hold what was written"), std::string::npos);
    const JsonValue& set = command(run, 0);
    EXPECT_EQ(member(set, "status").asInteger(), kExitNotHeld);
    EXPECT_GT(member(set, "written").size(), 0u);
    const JsonValue& proof = member(set, "proof");
    EXPECT_FALSE(member(proof, "proven").asBool());
    const JsonValue& differences = member(proof, "differences");
    // With an empty list the loop below would check nothing and still pass.
    ASSERT_GT(differences.size(), 0u);
    for (size_t i = 0; i < differences.size(); ++i) {
        char field = member(differences.at(i), "field").asText().at(0);
        // Held must equal what the sensor stored and written must not; together they catch a
        // document that swaps the two or lists a field that was kept.
        EXPECT_EQ(member(differences.at(i), "held").asText(), run.stored.at(field)) << field;
        EXPECT_NE(member(differences.at(i), "written").asText(), run.stored.at(field)) << field;
    }
}

TEST(CliJson, ARunThatFailsBeforeAnyCommandSaysWhyInItsDocument) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    JsonRun run = runJson({"--port", "sim:2", "--sim-fault", "silent", "info"});
    ASSERT_EQ(run.status, kExitSilent);
    EXPECT_EQ(member(run.document, "status").asInteger(), kExitSilent);
    std::string error = member(run.document, "error").asText();
    EXPECT_NE(error.find("did not answer the wake-up"), std::string::npos) << error;
    // Searches instead of comparing, since standard error may carry more text around the same
    // message.
    EXPECT_NE(run.err.find(error), std::string::npos) << "the message on standard error: " << run.err;
    EXPECT_EQ(run.document.find("sensor"), nullptr);
    // The list is present but empty, so a script can walk it without first asking whether it
    // exists.
    EXPECT_EQ(member(run.document, "commands").size(), 0u);
}

// Sample lines first, each a JSON value of its own, then the document whose summary they make.
TEST(CliJson, MonitorWritesALineASampleAndTheirSummary) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    // `runJson` does not fit here: it parses the whole output as one document, while monitor puts
    // sample lines before it.
    std::vector<std::string> args{"--port", "sim:2", "monitor", "50", "4", "--json"};
    std::string error;
    auto options = CliOptionParser::parse(args, &error);
    ASSERT_TRUE(options) << error;
    std::ostringstream out, err;
    ASSERT_EQ(CliSession(*options, out, err).run(), kExitOk) << err.str();
    std::istringstream lines(out.str());
    std::string line, rest;
    double sum = 0;
    int valid = 0;
    // The count is tested before `getline`; the other way round, a fifth call would swallow the
    // first line of the document.
    for (int i = 0; i < 4 && std::getline(lines, line); ++i) {
        auto sample = test::JsonReader::parse(line, &error);
        ASSERT_TRUE(sample) << error << ": " << line;
        EXPECT_EQ(member(*sample, "port").asText(), "sim:2");
        // Samples that are not valid stay out of both sum and count, as the summary is expected to
        // count valid ones alone.
        if (!member(*sample, "valid").asBool()) continue;
        sum += member(*sample, "position_mm").asReal();
        ++valid;
        EXPECT_EQ(member(*sample, "raw").asText().size(), 8u);
    }
    // The delimiter is a null character, which JSON text does not contain, so this reads across
    // line ends to the end of the output.
    std::getline(lines, rest, '\0');
    auto document = test::JsonReader::parse(rest, &error);
    ASSERT_TRUE(document) << error << "\n" << rest;
    const JsonValue& commands = member(*document, "commands");
    ASSERT_EQ(commands.size(), 1u);
    const JsonValue& summary = member(commands.at(0), "summary");
    EXPECT_EQ(member(summary, "samples").asInteger(), valid);
    // With no valid sample the quotient is 0.0 / 0, which is NaN, and the comparison fails instead
    // of passing unnoticed.
    EXPECT_NEAR(member(summary, "mean_mm").asReal(), sum / valid, 1e-9);
}

// The report's document: every field's raw text as the sensor stored it, the word its stored
// settings make, and the proof that came before it.
TEST(CliJson, TheReportCarriesTheStoredFieldsTheWordAndTheProof) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string file = tempPath("report.html");
    JsonRun run = runJson({"--port", "sim:2", "set", "extension=parity", "report", file});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    const JsonValue& report = member(command(run, 1), "report");
    EXPECT_EQ(member(member(report, "sensor"), "factory").asText(), run.stored.at('F'));
    const JsonValue& fields = member(report, "fields");
    ASSERT_GT(fields.size(), 0u);
    for (size_t i = 0; i < fields.size(); ++i) {
        char field = member(fields.at(i), "field").asText().at(0);
        // A null raw value has no stored text to be compared with.
        if (member(fields.at(i), "raw").kind() == JsonValue::Kind::Null) continue;
        EXPECT_EQ(member(fields.at(i), "raw").asText(), run.stored.at(field)) << field;
    }
    const JsonValue& word = member(report, "ssi_word");
    const JsonValue& segments = member(word, "segments");
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(member(segments.at(1), "part").asText(), "parity");
    EXPECT_EQ(member(word, "clocks").asInteger(),
              member(segments.at(0), "clocks").asInteger() + member(segments.at(1), "clocks").asInteger());
    // The check recorded here comes from the set command before the report, whose proof found no
    // difference.
    EXPECT_EQ(member(member(report, "last_check"), "differing").size(), 0u);
    std::remove(file.c_str());
}

// Several ports: one document, each port's own in it, the worst status and who failed.
TEST(CliJson, SeveralPortsGiveOneDocumentWithEachPortsOwn) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string error;
    // The fault names its port, so sim:0 answers normally while sim:1 stays silent.
    auto options = CliOptionParser::parse({"--port", "sim:0", "--port", "sim:1", "--sim-fault", "sim:1=silent", "--json", "read", "V"},
                                          &error);
    ASSERT_TRUE(options) << error;
    std::ostringstream out, err;
    CliPortRun run(*options, out, err);
    ASSERT_EQ(run.run(), kExitSilent) << err.str();
    auto document = test::JsonReader::parse(out.str(), &error);
    ASSERT_TRUE(document) << error << "\n" << out.str();
    EXPECT_EQ(member(*document, "status").asInteger(), kExitSilent);
    // `rfind` with position 0 matches at the start alone, so the error must begin with the failing
    // port.
    EXPECT_EQ(member(*document, "error").asText().rfind("sim:1: ", 0), 0u) << member(*document, "error").asText();
    const JsonValue& ports = member(*document, "ports");
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(member(ports.at(0), "port").asText(), "sim:0");
    EXPECT_EQ(member(ports.at(0), "status").asInteger(), 0);
    // Each port's object has its own `commands` list, so the index starts again at 0 for every
    // port.
    const JsonValue& read = member(ports.at(0), "commands").at(0);
    EXPECT_EQ(member(member(read, "fields"), "V").asText(), SensorFactoryValues::forType(0).at('V'));
    EXPECT_EQ(member(ports.at(1), "port").asText(), "sim:1");
    EXPECT_EQ(member(ports.at(1), "status").asInteger(), kExitSilent);
}

}  // namespace veltrano::cli
