/*
 * Feeds typed passwords to `CliPassword` through string streams and checks the exit status and
 * which stream each text goes to. An accepted password gives one settings line on the output; a
 * refused one gives a reason on the error stream and leaves the output empty.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "CliPassword.h"
#include "ExitCode.h"
#include "core/config/UnlockSetting.h"

namespace veltrano::cli {
namespace {

struct PasswordRun {
    int status;
    std::string out, err;
};

PasswordRun runPassword(const std::string& input, bool terminal = false) {
    std::istringstream in(input);
    std::ostringstream out, err;
    int status = CliPassword(in, out, err, terminal).run();
    return {status, out.str(), err.str()};
}

// The line printed must unlock with the password typed: its own salt derives the same key.
TEST(CliPassword, PrintsTheSettingsLineOfAPasswordTypedTwice) {
    // Line feeds, carriage returns with line feeds, and a last line without an end must give the
    // same password; a carriage return left in it would change the derived key.
    for (const char* input : {"Expert 7\nExpert 7\n", "Expert 7\r\nExpert 7\r\n", "Expert 7\nExpert 7"}) {
        PasswordRun run = runPassword(input);
        ASSERT_EQ(run.status, kExitOk) << run.err;
        EXPECT_EQ(run.err, "");
        ASSERT_EQ(run.out.rfind("UnlockPassword=pbkdf2-sha256:200000:", 0), 0u) << run.out;
        std::string line = run.out.substr(0, run.out.size() - 1);
        EXPECT_EQ(run.out.back(), '\n');
        // The prefix checked above is 36 characters long (15 for `UnlockPassword=`, 14 for
        // `pbkdf2-sha256:`, 7 for `200000:`), so the 32 after it are the salt. Deriving again with
        // that salt makes the lines comparable.
        EXPECT_EQ(line, UnlockSetting::lineFor("EXPERT 7", line.substr(36, 32))) << "letter case does not count";
    }
}

TEST(CliPassword, RefusesWithAReasonAndPrintsNoLine) {
    struct Case {
        const char* input;
        const char* reason;
    } cases[] = {
        {"Expert 7\nExpert 8\n", "the two passwords differ"},
        {"Expert 7\n", "fewer than two lines"},
        {"", "fewer than two lines"},
        {"\n\n", "the password is empty"},
        {"gr\xc3\xbcn\ngr\xc3\xbcn\n", "printable ASCII"},
    };
    // Two empty lines do match each other, so that case must be refused for being empty, not for
    // differing.
    for (const Case& c : cases) {
        PasswordRun run = runPassword(c.input);
        EXPECT_EQ(run.status, kExitPasswordRefused) << c.input;
        EXPECT_EQ(run.out, "") << c.input;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
}

// At a terminal the questions and the hint go to the error stream: the output is the line alone.
TEST(CliPassword, AtATerminalOnlyTheLineGoesToTheOutput) {
    PasswordRun run = runPassword("Expert 7\nExpert 7\n", true);
    ASSERT_EQ(run.status, kExitOk) << run.err;
    EXPECT_NE(run.err.find("New expert password: "), std::string::npos);
    EXPECT_NE(run.err.find("Type it again: "), std::string::npos);
    EXPECT_NE(run.err.find("/etc/veltrano/veltrano.ini"), std::string::npos);
    // The first line feed is also the last character, so the output is exactly one line.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);
    EXPECT_EQ(run.out.rfind("UnlockPassword=", 0), 0u);
}

}  // namespace
}  // namespace veltrano::cli
