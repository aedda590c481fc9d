/*
 * Runs whole command lines inside the test process and compares the frames they exchange with
 * stored traces. Both tests go through runTraced(), which parses the arguments, runs a CliSession
 * on string streams and picks the TX and RX lines out of the log file it left. The first test
 * walks a table of commands, some of them fed with backup files written beforehand. The second
 * covers the raw command, whose bytes are taken from its argument and its printed reply instead of
 * the log.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "CliOptions.h"
#include "CliSession.h"
#include "ExitCode.h"
#include "core/files/BackupFile.h"
#include "core/sim/SensorFactoryValues.h"
#include "core/text/ByteText.h"
#include "core/text/TextFormat.h"
#include "support/TestHost.h"
#include "support/WireTrace.h"

// Each command's frames against the simulated sensor, as its --log file records them, kept in a
// golden file: a rework of the sequences behind the commands must leave them as they are.
namespace veltrano::cli {

namespace {

// Filled by position: the member order must match the brace lists in runTraced().
struct TracedRun {
    int status;
    std::string err;
    std::vector<std::string> frames;
    std::string out;
};

std::vector<std::string> frameLines(const std::string& logPath) {
    std::ifstream file(logPath, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) {
        // Binary mode keeps the CR of a CRLF line end, so it is taken off here and the traces are
        // the same on each platform.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // With start 0, rfind is a prefix test. A bare "RX: " passes too, so an empty reply keeps
        // its place in the trace, while error and other text lines are left out.
        if (line.rfind("TX: ", 0) == 0 || line.rfind("RX: ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

TracedRun runTraced(std::vector<std::string> args, const std::string& logPath) {
    // The option goes into this function's own copy, so the caller can still print its argument
    // list without the log path in it.
    args.insert(args.end(), {"--log", logPath});
    std::string error;
    auto options = CliOptionParser::parse(args, &error);
    // A command line that does not parse returns the parser's message as err, which the caller's
    // status check then prints.
    if (!options) return {kExitUsage, error, {}, {}};
    std::ostringstream out, err;
    // The session is a temporary and ends with this statement, before its log is read and removed.
    int status = CliSession(*options, out, err).run();
    TracedRun run{status, err.str(), frameLines(logPath), out.str()};
    // The cases share one log path; removing the file keeps one run's frames out of the next run's
    // trace.
    std::remove(logPath.c_str());
    return run;
}

// A raw exchange leaves no frame in the log: its bytes are the ones given and the ones printed.
std::vector<std::string> rawExchangeLines(const std::string& sent, const std::string& printed) {
    auto bytesLine = [](const char* prefix, const std::string& text) {
        std::string line = prefix;
        for (uint8_t byte : ByteText::parse(text).bytes) line += TextFormat::printf("[%02X]", byte);
        return line;
    };
    return {bytesLine("RAW TX: ", sent), bytesLine("RAW RX: ", printed)};
}

// A type-2 sensor's fields, each different from the factory's.
BackupFile::Values changedType2Values() {
    return {{'D', "020819"}, {'A', "00000005"}, {'L', "P21000"}, {'U', "00002900"}, {'S', "000102"}, {'P', "00123456"},
            {'Z', "0FAA40"}, {'N', "FFFE70"},   {'M', "0FAA11"}, {'J', "000002"},   {'K', "000003"}, {'O', "0004B0"}};
}

}  // namespace

TEST(CliWireTrace, EachCommandSendsTheFramesOfItsGoldenTrace) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    const std::string file = settings.path() + ".dat";
    const std::string logPath = settings.path() + ".log";
    const std::string restoreFile = settings.path() + ".restore.dat";
    ASSERT_EQ(BackupFile::write(restoreFile, changedType2Values()), 0);
    // The factory's type-2 values with one field changed: apply writes that one and stores once.
    const std::string applyFile = settings.path() + ".apply.dat";
    BackupFile::Values oneChanged;
    for (const auto& [field, value] : SensorFactoryValues::forType(2)) oneChanged[static_cast<unsigned char>(field)] = value;
    // A type-2 backup holds no F or V, so these two are taken out to leave the fields that a
    // backup file carries.
    oneChanged.erase('F');
    oneChanged.erase('V');
    const std::string unchangedFile = settings.path() + ".unchanged.dat";
    // This file must be written before N changes below, or both files would hold the change.
    ASSERT_EQ(BackupFile::write(unchangedFile, oneChanged), 0);
    oneChanged['N'] = "000123";
    ASSERT_EQ(BackupFile::write(applyFile, oneChanged), 0);
    // Each case names its golden trace, the arguments and the expected exit status. The compare
    // case comes after an apply of the same file and still expects a difference in N: a run starts
    // from the factory values, not from what the run before it wrote.
    struct Case {
        const char* trace;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"cli-connect", {"--port", "sim:2", "connect"}, kExitOk},
        {"cli-info-type0", {"--port", "sim:0", "info"}, kExitOk},
        {"cli-info-type1", {"--port", "sim:1", "info"}, kExitOk},
        {"cli-info-type2", {"--port", "sim:2", "info"}, kExitOk},
        {"cli-read", {"--port", "sim:2", "read", "D", "A", "S"}, kExitOk},
        {"cli-write", {"--port", "sim:2", "write", "A", "00000005"}, kExitOk},
        {"cli-store-type0", {"--port", "sim:0", "store"}, kExitOk},
        {"cli-store-type1", {"--port", "sim:1", "store"}, kExitOk},
        {"cli-store-type2", {"--port", "sim:2", "store"}, kExitOk},
        {"cli-backup", {"--port", "sim:2", "backup", file}, kExitOk},
        {"cli-restore", {"--port", "sim:2", "restore", restoreFile}, kExitOk},
        {"cli-monitor", {"--port", "sim:2", "monitor", "100", "3"}, kExitOk},
        {"cli-get", {"--port", "sim:2", "get"}, kExitOk},
        {"cli-set", {"--port", "sim:2", "set", "bits=24", "resolution=0.01"}, kExitOk},
        {"cli-set-unchanged", {"--port", "sim:0", "set", "bits=25"}, kExitOk},
        {"cli-apply-one-field", {"--port", "sim:2", "apply", applyFile}, kExitOk},
        {"cli-compare", {"--port", "sim:2", "compare", applyFile}, kExitDiffers},
        {"cli-apply-unchanged", {"--port", "sim:2", "apply", unchangedFile}, kExitOk},
        {"cli-no-connect-read", {"--port", "sim:2", "--no-connect", "read", "V"}, kExitReadFailed},
        {"cli-no-connect-typed-info", {"--port", "sim:2", "--no-connect", "--type", "2", "info"}, kExitReadFailed},
    };
    for (const Case& c : cases) {
        TracedRun run = runTraced(c.args, logPath);
        EXPECT_EQ(run.status, c.status) << c.trace << ": " << run.err;
        std::string command = "veltrano-cli";
        // File paths depend on the machine and the run, so the command line kept in the trace
        // shows FILE in their place.
        for (const std::string& arg : c.args) command += " " + (arg == file || arg == restoreFile || arg == applyFile || arg == unchangedFile ? "FILE" : arg);
        EXPECT_TRUE(test::WireTrace::matchesGolden(c.trace, {command}, run.frames)) << c.trace;
    }
    std::remove(file.c_str());
    std::remove(restoreFile.c_str());
    std::remove(applyFile.c_str());
    std::remove(unchangedFile.c_str());
}

TEST(CliWireTrace, ARawExchangeSendsTheBytesGivenAndShowsTheReply) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    const std::string logPath = settings.path() + ".log";
    TracedRun run = runTraced({"--port", "sim:2", "raw", "56,41,0D"}, logPath);
    ASSERT_EQ(run.status, kExitOk) << run.err;
    // The reply is the first printed line; without a line end, find() gives npos and the whole
    // output is taken.
    std::string printed = run.out.substr(0, run.out.find('\n'));
    for (const std::string& line : rawExchangeLines("56,41,0D", printed)) run.frames.push_back(line);
    EXPECT_TRUE(test::WireTrace::matchesGolden(
        "cli-raw", {"veltrano-cli --port sim:2 raw 56,41,0D", "the RAW lines: the bytes given and the reply printed"},
        run.frames));
}

}  // namespace veltrano::cli
