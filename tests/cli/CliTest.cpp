/*
 * Drives the command line in-process, from a list of arguments to the exit status and the text on
 * both output streams. Arguments go through CliOptionParser into steps, and CliSession runs these
 * on the given port, usually a simulated sensor chosen by "sim:" and its type number. Tests that
 * need only status and text go through runCli; those that look at the sensor afterwards keep the
 * session object themselves. Each session test sets up its ScopedSettings before the first run,
 * and the path of these settings also gives the stem for its scratch files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "CliOptions.h"
#include "CliSession.h"
#include "ExitCode.h"
#include "core/files/BackupFile.h"
#include "core/text/CNumberFormat.h"
#include "core/sim/SensorFactoryValues.h"
#include "core/sim/SimulatedSensor.h"
#include "support/TestHost.h"

namespace veltrano::cli {

// Options may stand before or after the commands and do not count as steps. A step's arguments run
// up to the next command word or option, so "read A S" followed by --log is one step with two
// letters.
TEST(CliOptions, AcceptsStepsInOrderWithOptionsAnywhere) {
    std::string error;
    auto options = CliOptionParser::parse({"--port", "sim:1", "write", "A", "00000005", "store", "read", "A", "S",
                                           "--log", "out.log"},
                                          &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->port, "sim:1");
    EXPECT_EQ(options->logFile, "out.log");
    // The steps are write, store and read: "A" and "00000005" belong to the write, and --log with
    // its value adds no step.
    ASSERT_EQ(options->steps.size(), 3u);
    EXPECT_EQ(options->steps[0].kind, CliStep::Kind::Write);
    EXPECT_EQ(options->steps[0].arguments, (std::vector<std::string>{"A", "00000005"}));
    EXPECT_EQ(options->steps[2].arguments, (std::vector<std::string>{"A", "S"}));
}

// A refused command line gives an empty optional and fills the error string. The checks look for a
// characteristic part of the message, so the words around it may change without breaking them.
TEST(CliOptions, ExplainsWhatIsWrongWithBadArguments) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "no command given"},
        {{"read"}, "read needs at least one field letter"},
        {{"read", "d"}, "not a field letter"},
        {{"write", "A"}, "write needs a field letter and its data"},
        {{"write", "F", "123456789"}, "at most 8 printable characters"},
        {{"raw", "56,4G"}, "comma-separated hex"},
        {{"raw", "56,,0D"}, "comma-separated hex"},
        {{"store", "now"}, "store takes no arguments"},
        {{"--port"}, "--port needs a value"},
        {{"--speed", "9600", "read", "V"}, "unknown option: --speed"},
        {{"fetch"}, "unknown command: fetch"},
        {{"--log-times", "connect"}, "--log-times needs --log FILE"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(CliOptionParser::parse(c.args, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Spaces around a byte and lower-case digits are accepted in a raw list: "56, 41,0d" parses
    // like "56,41,0D".
    std::string error;
    ASSERT_TRUE(CliOptionParser::parse({"raw", "56, 41,0d"}, &error)) << error;
    // The bytes are judged one by one, and the message quotes the one that failed: the list starts
    // well with 56, but VA holds a letter beyond F.
    EXPECT_FALSE(CliOptionParser::parse({"raw", "56,VA,0D"}, &error));
    EXPECT_NE(error.find("\"VA\" is no byte"), std::string::npos) << error;
}

namespace {

// The other CLI test file has a larger struct of the same name. Both sit in unnamed namespaces,
// which keeps the two definitions apart when the files are linked into one program.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// A command line that does not parse comes back as kExitUsage with the parser's message in err, so
// a table of cases can mix usage errors with failures of a run. The session is a temporary
// destroyed before the function returns, so callers read its files only after it is gone.
CliRun runCli(const std::vector<std::string>& args) {
    std::string error;
    auto options = CliOptionParser::parse(args, &error);
    if (!options) return {kExitUsage, "", error};
    std::ostringstream out, err;
    int status = CliSession(*options, out, err).run();
    return {status, out.str(), err.str()};
}

}  // namespace

TEST(CliSession, ReadsEveryFieldOfEachSimulatedType) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    for (int type : {0, 1, 2}) {
        std::vector<std::string> args{"--port", "sim:" + std::to_string(type), "connect", "read"};
        std::string expected;
        auto factory = SensorFactoryValues::forType(type);
        // Each field letter goes into the arguments and its factory value into the expected text
        // in the same pass. The comparison is therefore exact in order as well: the values must be
        // printed in the order in which the letters were given.
        for (char field : SensorFactoryValues::fieldIds(type)) {
            args.push_back(std::string(1, field));
            expected += std::string(1, field) + " " + factory.at(field) + "\n";
        }
        CliRun run = runCli(args);
        EXPECT_EQ(run.status, kExitOk) << run.err;
        // The version and type lines come from the connect step, which stands before read and so
        // prints first.
        EXPECT_EQ(run.out, "version " + factory.at('V') + "\ntype " + std::to_string(type) + "\n" + expected);
    }
}

TEST(CliSession, WritesStoresAndSavesTheLogWithCrLf) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string logPath = settings.path() + ".log";
    // No connect step is given, yet the log checked below opens with a read of field V (hex 56):
    // the session identifies the sensor by itself before the first command.
    CliRun run = runCli({"--port", "sim:0", "write", "A", "00000020", "store", "read", "A", "--log", logPath});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.out, "wrote A 00000020\nstored (command C)\nA 00000020\n");
    std::ifstream file(logPath, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a string.
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The 21 characters are the 19 of the entry and its CR LF. The file is read in binary mode, as
    // text mode on Windows would turn CR LF into LF and hide the difference.
    EXPECT_EQ(content.substr(0, 21), "TX: [56][Get][TERM]\r\n");
    // The data travels as character codes: 00000020 is six times 30, then 32 and 30. The search
    // spans two log lines, so it also proves that the store command (hex 43, C) follows the write
    // with no other entry between them.
    EXPECT_NE(content.find("TX: [41][Set][30][30][30][30][30][30][32][30][TERM]\r\nTX: [43][Set][TERM]\r\n"),
              std::string::npos);
    file.close();  // Windows replaces no file that is open
    // With times: each line as before, after its local date and time and a tab.
    run = runCli({"--port", "sim:0", "read", "A", "--log", logPath, "--log-times"});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    // The same path is used again, and its first line must now carry a time, which holds only if
    // the second run starts the log afresh instead of appending. getline takes off the LF but
    // leaves the CR, hence the \r that ends the pattern.
    std::ifstream timed(logPath, std::ios::binary);
    std::string line;
    ASSERT_TRUE(std::getline(timed, line));
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\tTX: \[56\]\[Get\]\[TERM\]\r)")))
        << line;
    std::remove(logPath.c_str());
}

TEST(CliSession, EachFailureHasItsMessageAndStatus) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    // Error 2 is the system's code for a file that does not exist, on Linux and on Windows alike,
    // so both variants of the missing port expect the same text. The simulated "vanish" fault must
    // be reported in the same way as a real missing port.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
#ifdef _WIN32
        {{"--port", "\\\\.\\COM254", "connect"}, kExitPort, "cannot be opened (error 2)"},
#else
        {{"--port", "/dev/nonexistent-port", "connect"}, kExitPort, "cannot be opened (error 2)"},
#endif
        {{"--port", "sim:2", "--sim-fault", "silent", "connect"}, kExitSilent, "did not answer the wake-up"},
        {{"--port", "sim:2", "--sim-fault", "vanish", "connect"}, kExitPort, "cannot be opened (error 2)"},
        {{"--port", "sim:2", "--sim-fault", "melt", "connect"}, kExitUsage, "unknown simulated fault"},
        {{"--port", "COM0", "connect"}, kExitUsage, "--port takes a COM number"},
        {{"--port", "ttyS0", "connect"}, kExitUsage, "--port takes a COM number"},
        {{"--port", "sim:1", "read", "J"}, kExitReadFailed, "reading field J failed"},
    };
    // Each case is a fresh run with its own session, so a fault set in one does not carry over to
    // the next.
    for (const auto& c : cases) {
        CliRun run = runCli(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// The message has to name both the version that was read and the path of the settings file in use,
// so that the user knows which value was not recognised and where the bounds are kept.
TEST(CliSession, AnUnknownTypePointsAtTheRevisionBounds) {
    test::ScopedSettings settings("");
    CliRun run = runCli({"--port", "sim:2", "connect"});
    EXPECT_EQ(run.status, kExitUnknownType);
    EXPECT_NE(run.err.find("version 121A07 is of no known type"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(settings.path()), std::string::npos) << run.err;
}

TEST(CliSession, RawExchangePrintsTheBytesThatCameBack) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    // The bytes are sent as given, so the closing 0D is part of the argument. The first reply
    // spells 0A1819 and a carriage return in character codes. The second exchange gets no answer,
    // which prints a line of its own but is no failure: the run still ends with kExitOk.
    CliRun run = runCli({"--port", "sim:1", "raw", "56,41,0D", "raw", "5A,5A,0D"});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.out, "30,41,31,38,31,39,0D\n(nothing received)\n");
}

}  // namespace veltrano::cli

namespace veltrano::cli {

TEST(CliSession, InfoPrintsTheDecodedTableForTheSensorType) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    CliRun run = runCli({"--port", "sim:1", "info"});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    // Each entry ends in its line break, so a value with something extra behind it does not match.
    // The column padding is part of the text too. Fields that this sensor type lacks still get a
    // row, marked "Not available".
    for (const char* line : {"Data Format                 24 Bit, Binary Code\n",
                             "Resolution                  0.005                                           mm\n",
                             "Stroke Length               1000                                            mm\n",
                             "Extended Timing             06A9                                            hex\n",
                             "Factory Selector            Not available\n",
                             "Error Skip Count            10 (0A hex)\n",
                             "Advanced Measurement Setup  Not available\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;

    // With --no-connect and a given type the wake-up is skipped, so the silent sensor is first
    // noticed when a field is read. The status is therefore kExitReadFailed and not the
    // kExitSilent that a connect would give.
    CliRun failed = runCli({"--port", "sim:2", "--sim-fault", "silent", "--no-connect", "--type", "2", "info"});
    EXPECT_EQ(failed.status, kExitReadFailed);
    EXPECT_NE(failed.err.find("Unable to read sensor field D."), std::string::npos) << failed.err;
}

}  // namespace veltrano::cli

namespace veltrano::cli {

TEST(CliSession, MonitorPrintsPositionsAndPutsTheSensorBack) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    CliRun run = runCli({"--port", "sim:2", "monitor", "50", "3", "read", "D"});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    // The loop below counts lines that end in " mm". Its size check must come before the substr,
    // because size() - 3 would wrap around on a shorter line and substr would throw.
    int positions = 0;
    while (std::getline(lines, line) && line.size() > 3 && line.substr(line.size() - 3) == " mm") ++positions;
    EXPECT_EQ(positions, 3);
    // This is the line that stopped the count, not a newly read one. It also keeps the statistics
    // line, which ends in mm as well, from being counted as a position.
    EXPECT_EQ(line.substr(0, 11), "samples 3, ");
    std::getline(lines, line);
    EXPECT_EQ(line.substr(0, 13), "position min ");
    std::getline(lines, line);
    EXPECT_EQ(line, "D 000819");  // the word as it was: set-up mode again
    std::string error;
    // A first number of 0 and a third number are both refused while parsing, so no session is
    // needed to check them.
    EXPECT_FALSE(CliOptionParser::parse({"monitor", "0"}, &error));
    EXPECT_FALSE(CliOptionParser::parse({"monitor", "3", "4", "5"}, &error));
}

}  // namespace veltrano::cli

namespace veltrano::cli {

namespace {
// Reads in binary mode so that line ends are compared as they stand in the file. A file that
// cannot be opened gives an empty string, not an error.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

// The summary is the statistics of the samples recorded: worked out here again from the CSV file.
TEST(CliSession, MonitorRecordsEverySampleAndSumsThemUpExactly) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string csv = settings.path() + ".csv";
    CliRun run = runCli({"--port", "sim:2", "monitor", "50", "12", "--csv", csv});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    CNumberFormat pointAsSeparator;  // the file's numbers, and those worked out here, in the C form
    std::istringstream rows(contentOf(csv));
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row, "seconds,position_mm,raw,flags");
    std::vector<double> positions;
    // Starts below zero so that a first sample at 0 seconds passes the strict comparison. After
    // that each row must be later than the one before; two rows with the same time would fail.
    double lastSecond = -1;
    while (std::getline(rows, row)) {
        std::istringstream cells(row);
        // The fourth column, flags, is left unread. A cell that is no number makes std::stod
        // throw, which fails the test as well.
        std::string seconds, millimetres, raw;
        std::getline(cells, seconds, ',');
        std::getline(cells, millimetres, ',');
        std::getline(cells, raw, ',');
        EXPECT_GT(std::stod(seconds), lastSecond) << row;
        lastSecond = std::stod(seconds);
        EXPECT_EQ(raw.size(), 8u) << row;
        positions.push_back(std::stod(millimetres));
    }
    ASSERT_EQ(positions.size(), 12u);
    double mean = 0, squares = 0;
    for (double p : positions) mean += p / 12;
    // The sum of squares is divided by 11 further down, one less than the 12 samples: the summary
    // gives the standard deviation of a sample, not of a whole population. Dividing by 12 would
    // give a smaller figure.
    for (double p : positions) squares += (p - mean) * (p - mean);
    char expected[200];
    // The figures are compared as text, so the number of decimals counts: three for minimum and
    // maximum, four for mean and deviation.
    std::snprintf(expected, sizeof expected, "position min %.3f mm, max %.3f mm, mean %.4f mm, standard deviation %.4f mm",
                  *std::min_element(positions.begin(), positions.end()), *std::max_element(positions.begin(), positions.end()),
                  mean, std::sqrt(squares / 11));
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out << "\nexpected: " << expected;
    EXPECT_NE(run.out.find("samples 12, "), std::string::npos) << run.out;
    std::remove(csv.c_str());
}

#ifndef _WIN32
// A recording cut short by a full disk ends the run with its own status, the sensor put back:
// the file size limit stands in for the full disk.
TEST(CliSession, MonitorStopsWhenItsFileCannotBeWrittenFurtherAndPutsTheSensorBack) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string csv = settings.path() + ".csv";
    std::string error;
    auto options = CliOptionParser::parse({"--port", "sim:2", "monitor", "50", "40", "--csv", csv}, &error);
    ASSERT_TRUE(options) << error;
    std::ostringstream out, err;
    // The session is kept in a variable, not run through runCli, because the simulated sensor is
    // examined after the run.
    CliSession session(*options, out, err);
    const rlim_t kFileBytes = 100;  // the header and two or three rows
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
    // write fail with an error instead, which is what the session has to handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    // Only the soft limit is lowered. The hard limit stays as it was, since a process without
    // privileges could not raise it again.
    limited.rlim_cur = kFileBytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    int status = session.run();
    // The limit applies to the whole process, so it is lifted before the checks, whose own output
    // may go to a file. No assertion stands between setting and lifting it, so no early return can
    // leave it in force.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(status, kExitFile) << err.str();
    EXPECT_NE(err.str().find("could not be written further"), std::string::npos) << err.str();
    EXPECT_LE(contentOf(csv).size(), kFileBytes);
    EXPECT_EQ(session.simulatedSensor()->mode(), SimulatedSensor::Mode::SetUp);
    EXPECT_EQ(session.simulatedSensor()->storedField('D'), "000819");
    std::remove(csv.c_str());
}
#endif

// The second sensor must hold what was written into the first: the factory values with the
// changes, as its own stored fields show, not as the backup file reads.
TEST(CliSession, ABackupRestoresIntoAnotherSensorWithEveryFieldEqual) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string file = settings.path() + ".dat";
    // One case for each sensor type, as the types differ in their fields. The changed values let
    // the final comparison tell a real restore from a sensor that merely kept its factory values.
    struct Case {
        int type;
        std::map<char, std::string> changes;  // written and stored before the backup
    } cases[] = {
        {0, {{'N', "000123"}, {'D', "020319"}}},
        {1, {{'M', "06A90F"}, {'P', "00001234"}}},
        {2, {{'K', "010102"}, {'J', "000002"}, {'O', "00ABCD"}}},
    };
    for (const auto& c : cases) {
        std::string port = "sim:" + std::to_string(c.type);
        std::vector<std::string> first = {"--port", port};
        // Builds a single command line. For type 0 it reads: write D 020319, write N 000123,
        // store, backup and the file name; D comes first because the map is sorted by letter.
        for (const auto& [field, value] : c.changes) first.insert(first.end(), {"write", std::string(1, field), value});
        first.insert(first.end(), {"store", "backup", file});
        CliRun backup = runCli(first);
        ASSERT_EQ(backup.status, kExitOk) << backup.err;

        std::string error;
        auto options = CliOptionParser::parse({"--port", port, "restore", file}, &error);
        ASSERT_TRUE(options) << error;
        std::ostringstream out, err;
        // A new session brings its own simulated sensor, so the changed values can reach it only
        // through the backup file.
        CliSession second(*options, out, err);
        ASSERT_EQ(second.run(), kExitOk) << err.str();
        std::map<char, std::string> expected = SensorFactoryValues::forType(c.type);
        // Changed fields replace the factory value and the others keep theirs, so the comparison
        // also catches a field that the restore altered by mistake.
        for (const auto& [field, value] : c.changes) expected[field] = value;
        EXPECT_EQ(second.simulatedSensor()->storedFields(), expected) << port;
    }
    std::remove(file.c_str());
}

TEST(CliSession, AFailedBackupLeavesAnExistingFileAsItWas) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string file = settings.path() + ".dat";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the run starts.
    std::ofstream(file, std::ios::binary) << "precious\r\n";
    // Skipping the wake-up lets the run get as far as the backup itself, which then fails on its
    // first field, D.
    CliRun run = runCli({"--port", "sim:2", "--sim-fault", "silent", "--no-connect", "--type", "2", "backup", file});
    EXPECT_EQ(run.status, kExitReadFailed);
    EXPECT_NE(run.err.find("Unable to read sensor field D."), std::string::npos) << run.err;
    EXPECT_EQ(contentOf(file), "precious\r\n");
    std::remove(file.c_str());
}

TEST(CliSession, ARestoreChecksTheWholeFileBeforeTheFirstWrite) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string file = settings.path() + ".dat";
    std::string log = settings.path() + ".log";
    // A complete file for type 0 with its eight fields. The cases below are variations of it:
    // restored into another type, with a line added, or replaced by a header alone or a foreign
    // header.
    std::string type0 = BackupFile::format({{'D', "020519"}, {'A', "00000010"}, {'L', "R20500"}, {'U', "283000"},
                                            {'S', "023600"}, {'P', "0000A3F2"}, {'Z', "068332"}, {'N', "000190"}});
    // The added line is number 10 because the header and eight fields come before it; it names D
    // (hex 44) a second time with an unusable value. The successful restore reports command E,
    // while a store step on the same type reports C.
    struct Case {
        std::string content;
        const char* port;
        int status;
        const char* message;
    } cases[] = {
        {type0, "sim:2", kExitBadRestoreFile, "fields M, J, K, O of this sensor type"},
        {type0, "sim:0", kExitOk, "restore: store command E"},
        {type0 + "44:ZZZZZZ\r\n", "sim:0", kExitBadRestoreFile, "Line 10 of the file: the value \"ZZZZZZ\" of field D"},
        {"~~~VELTRANO_BACKUP_FILE~~~\r\n", "sim:0", kExitBadRestoreFile, "fields D, A, L, U, S, P, Z, N"},
        {"VELTRANO BACKUP\r\n44:000819\r\n", "sim:0", kExitBadRestoreFile, "not a Veltrano parameter backup"},
    };
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::binary) << c.content;
        CliRun run = runCli({"--port", c.port, "restore", file, "--log", log});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // In the log, [Set] marks the frames that write a field or store. A refused file must
        // leave none, so even the valid fields ahead of a bad line were not sent. The successful
        // case does log such frames, so this relies on each run starting the log afresh.
        if (c.status != kExitOk) {
            EXPECT_EQ(contentOf(log).find("[Set]"), std::string::npos);
        }
    }
    // A file that cannot be opened ends with kExitFile, which keeps it apart from
    // kExitBadRestoreFile for a file that was read but refused.
    std::string absent = test::temporaryPath("-absent.dat");
    CliRun missing = runCli({"--port", "sim:2", "restore", absent});
    EXPECT_EQ(missing.status, kExitFile);
    EXPECT_NE(missing.err.find("The file " + absent + " cannot be opened (error 2)."), std::string::npos) << missing.err;
    // The store command that ends a restore is checked like every field.
    std::ofstream(file, std::ios::binary) << type0;
    // The fault strikes only at the store command, after the fields have gone out. The run must
    // then say how far it got and must not print its line of success.
    CliRun unplugged = runCli({"--port", "sim:0", "--sim-fault", "unplug-on-store", "restore", file});
    EXPECT_EQ(unplugged.status, kExitLinkFailed) << unplugged.err;
    EXPECT_NE(unplugged.err.find("Every field was written, but the store command did not reach the sensor"), std::string::npos)
        << unplugged.err;
    EXPECT_EQ(unplugged.out.find("restored"), std::string::npos);
    std::remove(file.c_str());
    std::remove(log.c_str());
}

}  // namespace veltrano::cli

namespace veltrano::cli {

TEST(CliSession, FilesThatCannotBeUsedEndWithStatus8BeforeTheSensorIsRead) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string readOnly = settings.path() + ".readonly.dat";
    std::ofstream(readOnly, std::ios::binary) << "keep";
    // Takes the write permission from owner, group and others, which leaves the file readable for
    // the content check at the end.
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                               std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    const std::string folder = std::filesystem::temp_directory_path().string();
#ifdef _WIN32
    const std::string device = "COM7.dat";  // a serial port there
#else
    // A device that exists and can be opened but has no end: a restore that tried to read it whole
    // would not finish. It has to be turned down for its kind, not for a failed read.
    const std::string device = "/dev/zero";
#endif
    // The same status covers the files of four different uses: backup target, restore source,
    // settings and log.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--port", "sim:2", "backup", folder}, folder + " is not a regular file"},
        {{"--port", "sim:2", "backup", readOnly}, "is read-only and is left as it is"},
        {{"--port", "sim:2", "restore", device}, device + " is not a regular file"},
        {{"--port", "sim:2", "--settings", device, "connect"}, device + " is not a regular file"},
        {{"--port", "sim:2", "--log", folder, "connect"}, folder + " is not a regular file"},
    };
    for (const auto& c : cases) {
        CliRun run = runCli(c.args);
        EXPECT_EQ(run.status, kExitFile) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(": field"), std::string::npos) << run.err;  // no field was read or written
    }
    EXPECT_EQ(contentOf(readOnly), "keep");
    // The write permission is given back first because Windows does not delete a read-only file.
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    std::remove(readOnly.c_str());
}

}  // namespace veltrano::cli
