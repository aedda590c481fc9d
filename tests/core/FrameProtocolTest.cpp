/*
 * Drives SensorComm over a fake serial port and pins the bytes it sends, the log lines it writes
 * and the result it reports for good, garbled and missing answers. The outcome of a request
 * arrives through the completion recorder, so a test makes a request, waits for its completion and
 * then looks at the port state, the log or the host's count of lost links. Faults are set on the
 * fake's state beforehand. Field reads and writes, connects, position samples and raw exchanges
 * differ in what they purge, log and treat as failure.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "core/comm/SensorComm.h"
#include "support/FakeSerialPort.h"
#include "support/TestHost.h"

namespace veltrano {

using test::CompletionRecorder;
using test::FakePortOpener;
using test::TestHost;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A link on a fake port whose every read request is answered with `answer`.
class FrameProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(comm.openPort(4, 1), 1);
        comm.setCompletionTarget(&completions, WM_COMM_COMPLETE);
    }
    void answerReadsWith(const std::string& answer) {
        // Only a three-byte frame with A in second place is answered. Writes such as CN and the
        // five-byte PROG wake-up frames meet silence, so one setting serves a connect as well as a
        // plain read.
        opener.state->respond = [answer](const Bytes& written) {
            return written.size() == 3 && written[1] == 'A' ? bytesOf(answer) : Bytes{};
        };
    }
    int read(char field) {
        comm.requestRead(static_cast<uint8_t>(field));
        return completions.next().value_or(-1);
    }
    std::vector<std::string> log() { return comm.getLog()->lines(); }

    FakePortOpener opener;
    TestHost host;
    CompletionRecorder completions;
    // Declared last so that it is destroyed first, while the port, the host and the recorder it
    // works with still exist.
    SensorComm comm{opener, host};
};

}  // namespace

TEST_F(FrameProtocol, ReadsAFieldAndLogsBothFrames) {
    answerReadsWith("0A1819\r");
    EXPECT_EQ(read('V'), 1);
    EXPECT_EQ(completions.taken().reply, "0A1819");
    EXPECT_EQ(opener.state->allWritten(), bytesOf("VA\r"));
    // 0x0F joins the four purge flags: abort and clear, for sending and for receiving.
    EXPECT_EQ(opener.state->purges, std::vector<unsigned>{0x0F});
    // An A in second place is logged as [Get] in the reply too, although it is a hex digit there.
    EXPECT_EQ(log(), (std::vector<std::string>{"TX: [56][Get][TERM]", "RX: [30][Get][31][38][31][39][TERM]"}));
    EXPECT_EQ(completions.lastMessage(), WM_COMM_COMPLETE);
}

TEST_F(FrameProtocol, JudgesEachReplyByItsLengthAndTerminator) {
    struct Case {
        std::string answer;
        int result;
        std::string reply;
        std::string lastLog;
    } cases[] = {
        {"123456\r", 1, "123456", "RX: [31][32][33][34][35][36][TERM]"},
        {"12345678\r", 1, "12345678", "RX: [31][32][33][34][35][36][37][38][TERM]"},
        {"1234\x01\x02\r", 0, "", "Reply of field $46 refused: it is not of the field's form"},
        {"0123456789AB", 0, "", "Invalid input byte count of 10"},
        {"1234567", 0, "", "Invalid message terminator received ($37)"},
        {"12345\r", 0, "", "Invalid input byte count of 6"},
        {"", 0, "", "Invalid input byte count of 0"},
    };
    for (const auto& c : cases) {
        comm.getLog()->clear();
        answerReadsWith(c.answer);
        // A frame has to hold seven to nine bytes including the terminator. Collecting stops at
        // ten, so the twelve-character answer is reported as 10. The count is judged before the
        // terminator: the seven bytes of 1234567 pass it and then fail on $37, the character 7.
        EXPECT_EQ(read('F'), c.result) << c.answer;  // a text field: any six to eight printable characters
        EXPECT_EQ(completions.taken().reply, c.reply) << c.answer;
        EXPECT_EQ(log().back(), c.lastLog) << c.answer;
    }
    comm.getLog()->clear();
    answerReadsWith("");
    read('D');
    EXPECT_EQ(log(), (std::vector<std::string>{"TX: [44][Get][TERM]", "RX: ", "Invalid input byte count of 0"}));
}

TEST_F(FrameProtocol, AReplyNotOfItsFieldsFormIsAFailedRead) {
    struct Case {
        char field;
        std::string answer;
        int result;
    } cases[] = {
        {'V', "121A07\r", 1},   {'V', "#121A07\r", 0},  // one stray byte in front of the version
        {'V', "12 A07\r", 0},   {'D', "0a1b19\r", 1},   {'D', "0A1Z19\r", 0},
        {'D', "0A18190\r", 0},  {'N', "FFFC18\r", 1},   {'A', "00000005\r", 1},
        {'A', "0000000X\r", 0}, {'U', "282500\r", 1},   {'L', "P22540\r", 1},
        {'L', "P2254A\r", 0},   {'P', "0001C2E8\r", 1}, {'X', "\x01\x02\x03\x04\x05\x06\r", 1},  // no form known
    };
    for (const auto& c : cases) {
        answerReadsWith(c.answer);
        // The form is checked on top of the length: #121A07 with its terminator is eight bytes, an
        // acceptable count, but # is no hex digit. The D reply 0A18190 is all hex, yet has seven
        // digits where the accepted ones have six. Hex digits may be lower case, and X, for which
        // no form is known, takes even control characters.
        EXPECT_EQ(read(c.field), c.result) << c.field << " " << c.answer;
        EXPECT_EQ(completions.taken().reply.empty(), c.result == 0) << c.field << " " << c.answer;
    }
    // A garbled version is no version: the connect fails instead of guessing a type from it.
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    answerReadsWith("#121A07\r");
    comm.requestConnect();
    EXPECT_EQ(completions.next(), 0);
    EXPECT_EQ(comm.getVersion(), "");
}

TEST_F(FrameProtocol, WritesFramesByteForByte) {
    comm.requestWrite('C', "");
    EXPECT_EQ(completions.next(), 1);
    comm.requestWrite('A', "00000005");
    EXPECT_EQ(completions.next(), 1);
    EXPECT_EQ(opener.state->writes, (std::vector<Bytes>{bytesOf("CN\r"), bytesOf("AN00000005\r")}));
    EXPECT_EQ(log(), (std::vector<std::string>{"TX: [43][Set][TERM]",
                                               "TX: [41][Set][30][30][30][30][30][30][30][35][TERM]"}));
}

TEST_F(FrameProtocol, RefusesWriteDataThatWouldOverrunOrBreakTheFrame) {
    comm.requestWrite('F', "123456789");
    EXPECT_EQ(completions.next(), 0);
    comm.requestWrite('F', std::string("12\r4", 4));
    EXPECT_EQ(completions.next(), 0);
    // Both writes are refused before the port is touched. The embedded carriage return would end
    // the frame early and leave the 4 behind it as a stray byte.
    EXPECT_TRUE(opener.state->writes.empty());
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "Write of field $46 refused: 9 data characters, at most 8 allowed",
                         "Write of field $46 refused: data byte $0D is not a printable character"}));
}

TEST_F(FrameProtocol, AFailedPurgeIsReportedAndTheFrameStillSentButNotDelivered) {
    opener.state->purgeError = 5;
    comm.requestWrite('Q', "");
    EXPECT_EQ(completions.next(), 0);
    EXPECT_EQ(opener.state->writes.size(), 1u);
    EXPECT_EQ(log(), (std::vector<std::string>{"Error in PurgeComm. Error = 5", "TX: [51][Set][TERM]"}));
    EXPECT_EQ(host.commLost, 1);
    EXPECT_EQ(comm.getCommError(), 1);
    ASSERT_EQ(comm.openPort(4, 1), 1);  // a successful open clears the flag
    EXPECT_EQ(comm.getCommError(), 0);
}

// A write counts once its frame has left the port and the port is still there afterwards; a
// store command once the sensor has had its time to keep the values as well.
TEST(FrameDelivery, AWriteCompletesWith1OnlyWhenItsFrameLeftAndThePortStayed) {
    struct Case {
        const char* name;
        std::function<void(test::FakePortState&)> fault;
        char field;
        int result;
        std::vector<std::string> log;
        int commLost;
    } cases[] = {
        {"delivered", nullptr, 'A', 1, {"TX: [41][Set][30][35][TERM]"}, 0},
        {"store delivered", nullptr, 'C', 1, {"TX: [43][Set][TERM]"}, 0},
        {"write failed", [](test::FakePortState& s) { s.writeError = 5; }, 'A', 0, {"Error in WriteFile. Error = 5"}, 1},
        {"short write", [](test::FakePortState& s) { s.shortWriteBy = 1; }, 'A', 0,
         {"Byte count mismatch in WriteFile. Wrote = 4, Correct = 5,Error = " + std::to_string(ETIMEDOUT)}, 0},
        {"drain failed", [](test::FakePortState& s) { s.drainError = 5; }, 'A', 0,
         {"TX: [41][Set][30][35][TERM]", "Error in FlushFileBuffers. Error = 5"}, 1},
        // The cable comes out as the frame goes: the bytes were taken, the port is gone after.
        {"hung up after the write",
         [](test::FakePortState& s) {
             // respond runs when the port takes the frame, so the hang-up begins just after the
             // bytes were accepted. The state captured by reference belongs to the opener, which
             // lives until the end of the loop pass.
             s.respond = [&s](const Bytes&) {
                 s.hangUpError = EIO;
                 return Bytes{};
             };
         },
         'C', 0, {"TX: [43][Set][TERM]", "Port hang-up after a write. Error = " + std::to_string(EIO)}, 1},
        // ... or while the sensor keeps its values: the cable carries its power, so the store is lost.
        {"hung up during the store",
         [](test::FakePortState& s) {
             s.respond = [&s](const Bytes&) {
                 s.hangUpError = EIO;
                 // With n looks made so far, look n + 1, right after the write, still finds the
                 // port and look n + 2, after the store's waiting time, does not.
                 s.hangUpFromCheck = s.hangUpChecks + 2;  // the look right after the write finds the port
                 return Bytes{};
             };
         },
         'C', 0, {"TX: [43][Set][TERM]", "Port hang-up after a store command. Error = " + std::to_string(EIO)}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePortOpener opener;
        TestHost host;
        CompletionRecorder completions;
        SensorComm comm{opener, host};
        ASSERT_EQ(comm.openPort(4, 1), 1);
        comm.setCompletionTarget(&completions, WM_COMM_COMPLETE);
        // The fault is set once the port is open, so it strikes the write and not the opening. An
        // empty function means no fault, and calling it would throw.
        if (c.fault) c.fault(*opener.state);
        comm.requestWrite(static_cast<uint8_t>(c.field), c.field == 'C' ? "" : "05");
        EXPECT_EQ(completions.next(), c.result);
        // A TX line is logged only after the whole frame was taken, so the failed and the short
        // write show just their error. The short write got 4 of the 5 bytes of AN05 and its
        // terminator out, and does not count as a lost link.
        EXPECT_EQ(comm.getLog()->lines(), c.log);
        EXPECT_EQ(host.commLost, c.commLost);
        comm.closePort();
    }
}

TEST_F(FrameProtocol, AReadThatFailsMidFrameLogsWhatArrived) {
    answerReadsWith("0A1819\r");
    // Two bytes arrive before the error. They are still logged and counted, after the error
    // itself, so the log shows how far the reply got.
    opener.state->readErrorAfter = 2;
    EXPECT_EQ(read('V'), 0);
    EXPECT_EQ(log(), (std::vector<std::string>{"TX: [56][Get][TERM]", "Error in ReadFile. Error = 5", "RX: [30][Get]",
                                               "Invalid input byte count of 2"}));
    EXPECT_EQ(host.commLost, 1);  // a read fails only when the device has gone
    EXPECT_EQ(comm.getCommError(), 1);
}

TEST_F(FrameProtocol, ConnectPowerCyclesWakesAndKeepsTheVersion) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    answerReadsWith("0A1819\r");
    comm.requestConnect();
    EXPECT_EQ(completions.next(), 1);
    EXPECT_EQ(comm.getVersion(), "0A1819");
    EXPECT_EQ(comm.getSensorType(), 1);
    EXPECT_EQ(opener.state->rtsCalls, (std::vector<bool>{true, false}));
    auto& writes = opener.state->writes;
    ASSERT_EQ(writes.size(), 102u);  // 101 wake-up frames, then the version read
    for (size_t i = 0; i < 101; ++i) EXPECT_EQ(writes[i], bytesOf("PROG\r"));
    EXPECT_EQ(writes[101], bytesOf("VA\r"));
    // Only the first wake-up frame purges; the version read purges again.
    EXPECT_EQ(opener.state->purges, (std::vector<unsigned>{0x0F, 0x0F}));
    EXPECT_EQ(log(), (std::vector<std::string>{"TX: [56][Get][TERM]", "RX: [30][Get][31][38][31][39][TERM]", "SSI Type: 1"}));
}

TEST_F(FrameProtocol, ConnectGivesUpAfterTwoSilentAttempts) {
    opener.state->purgeError = 5;  // the wake-up frames stay out of the log even then
    comm.requestConnect();
    EXPECT_EQ(completions.next(), 0);
    EXPECT_EQ(opener.state->rtsCalls.size(), 4u);
    EXPECT_EQ(opener.state->writes.size(), 2u * 102u);
    // 50 and 52 hex are the P and R that open a PROG frame, so this finds a wake-up frame anywhere
    // in the log.
    for (const auto& line : log()) EXPECT_EQ(line.find("[50][52]"), std::string::npos) << line;
    EXPECT_EQ(log()[0], "Error in PurgeComm. Error = 5");
    EXPECT_EQ(comm.getVersion(), "");
}

TEST_F(FrameProtocol, RtsFailuresAreOnlyLogged) {
    opener.state->rtsError = 25;
    comm.setRts(1);
    comm.setRts(0);
    // The sense is inverted: setRts(1) clears the line and setRts(0) sets it.
    EXPECT_EQ(log(), (std::vector<std::string>{"Error in EscapeCommFunction CLRRTS. Error = 25",
                                               "Error in EscapeCommFunction SETRTS. Error = 25"}));
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(FrameProtocol, PositionSamplesAreLeftAlignedSignedWords) {
    struct Case {
        int bitCount;
        int resolution;
        std::string stream;  // what arrives after the receive purge
        int result;
        double position;
    } cases[] = {
        {25, 5, "FFFFFF80\r", 1, -0.005},
        {25, 5, "00001900\r", 1, 0.005 * 50},
        {24, 1, "12345600\r", 1, 0x123456 * 0.001},
        {32, 2, "00000010\r", 1, 16 * 0.002},
        {0, 0, "FFFFFFFF\r", 1, 0.0},
        {25, 5, "900\r00003200\r", 1, 0.005 * 100},  // joined mid-sample: the next one counts
        {25, 5, "1234567\r", 0, 0.0},
        {25, 5, "0000G900\r", 0, 0.0},  // a garbled sample is no position
        {25, 5, "123456789", 0, 0.0},
        {25, 5, "", 0, 0.0},
    };
    // The eight hex digits form a signed 32-bit word whose top bitCount bits are the position.
    // With 25 bits the shift is 32 - 25 = 7: 00001900 is 6400, and 6400 / 128 = 50 steps of 0.005.
    // FFFFFF80 shifts to -1 because the sign is kept. A bit count of 0 still completes with 1, at
    // position 0.
    for (const auto& c : cases) {
        comm.setLinkSpeed(c.bitCount ? 1 : 0, c.bitCount, c.resolution);
        // These bytes turn up after the purge, as from a sensor that sends all the time; input
        // waiting before it would be discarded.
        opener.state->afterReceivePurge = bytesOf(c.stream);
        comm.requestPosition();
        EXPECT_EQ(completions.next(), c.result) << c.stream;
        if (c.result == 1) {
            EXPECT_NEAR(completions.taken().position, c.position, 1e-9) << c.stream;
        }
    }
}

TEST_F(FrameProtocol, APositionSampleOrRawExchangeOnAPortThatHasGoneLosesTheLink) {
    comm.setLinkSpeed(1, 25, 5);
    opener.state->purgeError = 5;
    comm.requestPosition();
    EXPECT_EQ(completions.next(), 0);
    EXPECT_EQ(host.commLost, 1);
    opener.state->purgeError = 0;
    opener.state->writeError = 5;
    comm.requestRawExchange({'V', 'A', '\r'});
    // A raw exchange completes with 1 even though its write failed; the loss shows in the host's
    // count and in the log.
    EXPECT_EQ(completions.next(), 1);
    EXPECT_EQ(opener.state->writes.size(), 0u);
    EXPECT_EQ(host.commLost, 2);
    EXPECT_EQ(log(), (std::vector<std::string>{"Error in PurgeComm. Error = 5", "Error in WriteFile. Error = 5"}));
}

TEST_F(FrameProtocol, RawExchangeSendsByteByByteAndCollectsUntilSilence) {
    // The answer comes only for a write that is a lone carriage return, so a frame sent in one
    // piece would get none.
    opener.state->respond = [](const Bytes& written) { return written == Bytes{'\r'} ? bytesOf("0A1819\r") : Bytes{}; };
    comm.requestRawExchange({'V', 'A', '\r'});
    EXPECT_EQ(completions.next(), 1);
    EXPECT_EQ(opener.state->writes, (std::vector<Bytes>{{'V'}, {'A'}, {'\r'}}));
    const Bytes& reply = completions.taken().rawBytes;
    EXPECT_EQ(reply, bytesOf("0A1819\r"));
    EXPECT_TRUE(log().empty());
    EXPECT_TRUE(opener.state->purges.empty());
}

TEST_F(FrameProtocol, RawExchangeStopsAtItsLimitWhenTheSensorNeverFallsSilent) {
    {
        std::lock_guard<std::mutex> guard(opener.state->lock);
        opener.state->input.assign(3000, '7');
    }
    comm.requestRawExchange({});
    EXPECT_EQ(completions.next(), 1);
    const Bytes& reply = completions.taken().rawBytes;
    // 3000 bytes were waiting, so the limit ends the exchange and not silence. The log text below
    // spells out 1024 and has to change along with the constant.
    EXPECT_EQ(reply.size(), SensorComm::kRawExchangeByteLimit);
    EXPECT_EQ(log(), std::vector<std::string>{"Raw exchange stopped after 1024 bytes: the sensor did not fall silent"});
}

}  // namespace veltrano
