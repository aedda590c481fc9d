/*
 * Runs a VexalLink against two far ends: a fake port whose respond function answers each write,
 * and a simulated display behind the port name sim:vexal. The link takes its port and node from
 * the settings, so a test that builds one installs the settings text first. A request returns
 * before its result is known: the test sets a completion target, sends the request and waits in
 * completions.next(), and only then looks at the display text or the simulator.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/ports/SystemPortOpener.h"
#include "core/sim/SimulatedVexalDisplay.h"
#include "core/vexal/VexalLink.h"
#include "support/FakeSerialPort.h"
#include "support/TestHost.h"

namespace veltrano {

using Bytes = std::vector<uint8_t>;

namespace {

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The node goes in as a decimal number, so 1 gives VexalNodeID=1 and frames that begin with $1.
std::string vexalSettings(const std::string& port, int node) {
    return "[Karsholt Systems\\Veltrano]\nVexalComport=" + port + "\nVexalNodeID=" + std::to_string(node) + "\n";
}

}  // namespace

TEST(VexalLink, FramesCarryTheNodeDigitAndTheCommands) {
    EXPECT_EQ(VexalLink::frame(1, "RD"), bytesOf("$1RD\r"));
    EXPECT_EQ(VexalLink::frame(1, "WE"), bytesOf("$1WE\r"));
    EXPECT_EQ(VexalLink::frame(3, "SXB25"), bytesOf("$3SXB25\r"));
    // Each step looks at one value at most: step 1 at the code, step 2 at the bits, step 3 at the
    // resolution in thousandths. Three decimals are kept, so 5 gives SPR0.005 and 100 gives
    // SPR0.100.
    struct Case {
        int step;
        uint8_t code, bits, resolution;
        const char* command;
    } cases[] = {{0, 'B', 24, 5, "WE"},         {1, 'B', 24, 5, "SXTSSIBIN"}, {1, 'G', 24, 5, "SXTSSIGRAY"},
                 {2, 'B', 25, 5, "SXB25"},      {3, 'B', 24, 5, "SPR0.005"},  {3, 'B', 24, 100, "SPR0.100"},
                 {3, 'B', 24, 2, "SPR0.002"}};
    for (const auto& c : cases)
        EXPECT_EQ(VexalLink::settingsCommand(c.step, c.code, c.bits, c.resolution), c.command) << c.command;
}

TEST(VexalLink, OpensWithTheStartUpSequenceAndReadsTheDisplay) {
    test::ScopedSettings settings(vexalSettings("/dev/ttyVexal", 1));
    test::FakePortOpener opener;
    // Only the read command gets a value. The start-up commands need a bare acknowledgement,
    // without which openLink would not return 1.
    opener.state->respond = [](const Bytes& written) {
        return written == bytesOf("$1RD\r") ? bytesOf("*250.5\r") : bytesOf("*\r");
    };
    test::TestHost host;
    test::CompletionRecorder completions;
    VexalLink link(opener, host);
    ASSERT_EQ(link.openLink(), 1);
    EXPECT_EQ(opener.openedName, "/dev/ttyVexal");
    EXPECT_EQ(opener.state->baudRates, std::vector<int>{19200});
    // The list is compared whole and before any request is made, so a repeated, missing or
    // reordered start-up command fails here.
    EXPECT_EQ(opener.state->writes, (std::vector<Bytes>{bytesOf("$1WE\r"), bytesOf("$1SdP3\r"), bytesOf("$1SPUMM\r"),
                                                        bytesOf("$1SXAOFF\r"), bytesOf("$1SXE00000000\r"),
                                                        bytesOf("$1SXeFFFFFFFF\r")}));
    link.setCompletionTarget(&completions, WM_VEXAL_COMPLETE);
    link.requestDisplayRead();
    EXPECT_EQ(completions.next(), 1);
    EXPECT_EQ(link.getDisplayText(), "250.5");
    EXPECT_EQ(completions.lastMessage(), WM_VEXAL_COMPLETE);
    EXPECT_TRUE(host.messages().empty());
}

TEST(VexalLink, JudgesEachAnswerByItsAcknowledgement) {
    test::ScopedSettings settings(vexalSettings("/dev/ttyVexal", 1));
    // An answer counts when it begins with * and ends with a carriage return. So "*\r" is a
    // success with empty text, while "*" lacks its end and "?12\r" its acknowledgement; both give
    // 0 and the text ****.
    struct Case {
        std::string answer;
        int result;
        std::string text;
    } cases[] = {{"*250.5\r", 1, "250.5"}, {"*\r", 1, ""}, {"*", 0, "****"}, {"?12\r", 0, "****"}, {"", 0, "****"}};
    for (const auto& c : cases) {
        test::FakePortOpener opener;
        std::string answer = c.answer;
        // Start-up is acknowledged in every case, so the answer under test touches the read alone.
        opener.state->respond = [answer](const Bytes& written) {
            return written == bytesOf("$1RD\r") ? bytesOf(answer) : bytesOf("*\r");
        };
        test::TestHost host;
        test::CompletionRecorder completions;
        VexalLink link(opener, host);
        ASSERT_EQ(link.openLink(), 1);
        link.setCompletionTarget(&completions, WM_VEXAL_COMPLETE);
        link.requestDisplayRead();
        EXPECT_EQ(completions.next(), c.result) << c.answer;
        EXPECT_EQ(link.getDisplayText(), c.text) << c.answer;
    }
}

TEST(VexalLink, AStartUpStopsAtTheFirstCommandNotAcknowledged) {
    test::ScopedSettings settings(vexalSettings("sim:vexal", 1));
    SystemPortOpener opener{PortMap()};
    // The first three of the six start-up commands are acknowledged. The fourth is received but
    // not acknowledged, which makes the count 4 and ends the opening.
    opener.simulatedDisplay()->acknowledgeOnly(3);
    test::TestHost host;
    VexalLink link(opener, host);
    EXPECT_EQ(link.openLink(), 0);
    EXPECT_EQ(opener.simulatedDisplay()->commandsReceived(), 4);  // the fifth and sixth are never sent
    EXPECT_EQ(host.messages(), std::vector<std::string>{"The Vexal display on sim:vexal (node 1) does not answer."});
}

TEST(VexalLink, SettingsReachTheDisplay) {
    test::ScopedSettings settings(vexalSettings("sim:vexal", 1));
    SystemPortOpener opener{PortMap()};
    test::TestHost host;
    test::CompletionRecorder completions;
    VexalLink link(opener, host);
    ASSERT_EQ(link.openLink(), 1);
    link.setCompletionTarget(&completions, WM_VEXAL_COMPLETE);
    // The resolution is in thousandths: 20 arrives at the display as 0.020.
    link.requestSettings('B', 24, 20);
    EXPECT_EQ(completions.next(), 1);
    EXPECT_EQ(opener.simulatedDisplay()->code(), "BIN");
    EXPECT_EQ(opener.simulatedDisplay()->dataBits(), 24);
    EXPECT_EQ(opener.simulatedDisplay()->resolution(), "0.020");
    opener.simulatedDisplay()->setFault(SimulatedVexalDisplay::Fault::WrongNode);
    link.requestSettings('G', 25, 5);
    EXPECT_EQ(completions.next(), 0);
    // Still BIN: the G of the failed request did not reach the display's settings.
    EXPECT_EQ(opener.simulatedDisplay()->code(), "BIN");
}

// Without settings the port name is empty, which leaves two spaces in the expected message. Only
// the text before the first line break is compared, so what follows it may change freely.
TEST(VexalLink, WithoutItsSettingsTheLinkCannotOpen) {
    test::ScopedSettings settings("");
    test::FakePortOpener opener;
    opener.state->openError = 2;
    test::TestHost host;
    VexalLink link(opener, host);
    EXPECT_EQ(link.portName(), "");
    EXPECT_EQ(link.openLink(), 0);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].substr(0, host.messages()[0].find('\n')), "The serial port  cannot be opened (error 2).");
}

TEST(VexalLink, DestroyingALinkWithAHungTransferWaitsAtMostItsBound) {
    test::ScopedSettings settings(vexalSettings("/dev/ttyVexal", 1));
    test::FakePortOpener opener;
    opener.state->respond = [](const Bytes&) { return bytesOf("*\r"); };
    test::TestHost host;
    // Held by pointer so that the destructor can be run, and timed, at a chosen moment.
    auto link = std::make_unique<VexalLink>(opener, host);
    ASSERT_EQ(link->openLink(), 1);
    // Writes still succeed but queue no answer. Together with blockReads this makes a read wait,
    // where the fake would otherwise report a timeout at once.
    opener.state->respond = nullptr;
    opener.state->blockReads = true;  // the display stops answering in the middle of a read
    link->requestDisplayRead();
    while (opener.state->allWritten().size() < 6 * 5 + 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto started = std::chrono::steady_clock::now();
    // The destructor has to return although no answer will come. The extra 1000 ms in the check
    // allows for a slow machine.
    link.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(VexalLink::kDestroyWaitMs + 1000));
}

}  // namespace veltrano
