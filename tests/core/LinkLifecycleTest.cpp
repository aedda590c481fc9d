/*
 * Drives SensorComm through opening, line switching, requests, keep-alive, cancelling and closing
 * against a fake serial port. A request goes from the test thread to a worker thread, which writes
 * its frame to the fake port; the outcome comes back as a completion holding a result and the
 * request's ticket, while messages and a lost link reach the test host. The fake's state is shared
 * by both threads, so tests wait for a completion or for written bytes before they check what the
 * worker did. A completion target has to be set before the request whose outcome is wanted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/comm/CommLog.h"
#include "core/comm/SensorComm.h"
#include "core/platform/SystemError.h"
#include "core/platform/TimeScale.h"
#include "support/FakeSerialPort.h"
#include "support/TestHost.h"
#include "support/SystemSays.h"

namespace veltrano {

using test::CompletionRecorder;
using test::FakePortOpener;
using test::TestHost;

namespace {
// Declaration order matters: comm holds references to opener and host, so it is built after them
// and destroyed before them and before the completions it may post to.
struct Link {
    FakePortOpener opener;
    TestHost host;
    CompletionRecorder completions;
    SensorComm comm{opener, host};
};

// A link whose worker hangs in a read of 'V' until released, as when the sensor stops answering.
// Its requester gives that request up after a while and goes on making requests, which the
// worker takes only once the hanging one ends.
struct HangingLink : Link {
    RequestTicket hanging = 0;
    HangingLink() {
        comm.setCompletionTarget(&completions, WM_COMM_COMPLETE);
        // Set before the request is made, so that the worker cannot get past the read.
        opener.state->blockReads = true;
        EXPECT_EQ(comm.openPort(1, 1), 1);
        // The loop after this waits until the frame is written, which proves that the worker has
        // taken the request. Without it a later read could replace this one while it still waits.
        hanging = comm.requestRead('V');
        while (opener.state->allWritten().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void release() {
        // The worker reads this state on its own thread, hence the lock.
        std::lock_guard<std::mutex> guard(opener.state->lock);
        opener.state->blockReads = false;  // the hanging read ends as silence
    }
    // The results of the first `count` completions, by ticket.
    std::map<RequestTicket, int> results(size_t count) {
        std::vector<int> values;
        // A completion that does not arrive counts as -1, which differs from both failure (0) and
        // success (1).
        for (size_t i = 0; i < count; ++i) values.push_back(completions.next().value_or(-1));
        std::vector<RequestTicket> tickets = completions.tickets();
        std::map<RequestTicket, int> byTicket;
        // Values and tickets are paired by position. tickets() lists completions from the first
        // one on, taken or not, so this holds only if none was taken before the call.
        for (size_t i = 0; i < count && i < tickets.size(); ++i) byTicket[tickets[i]] = values[i];
        return byTicket;
    }
    // The frames written, sorted: the worker serves waiting requests by kind, not in order.
    std::vector<std::string> sortedFrames() {
        std::lock_guard<std::mutex> guard(opener.state->lock);
        std::vector<std::string> frames;
        for (const auto& write : opener.state->writes) frames.emplace_back(write.begin(), write.end());
        std::sort(frames.begin(), frames.end());
        return frames;
    }
};
}  // namespace

TEST(LinkOpening, APortThatCannotBeOpenedIsShownOnlyWhenAskedWithWhatToDo) {
    auto system = [](int error) { return "\n" + test::systemSays(error); };
    const std::string missing = "\nThe device is not there: is the cable's adapter plugged in? The port dialog (or "
                                "veltrano-cli ports) lists the ports present.";
    const std::string busy = "\nAnother program is using the port. Close that program, or choose another port.";
    struct Case {
        int error;
        std::string advice;
    } cases[] = {
#ifdef _WIN32
        {2, missing},  // ERROR_FILE_NOT_FOUND
        {5, busy},     // ERROR_ACCESS_DENIED: Windows' answer when another program holds the port
        {31, ""},      // ERROR_GEN_FAILURE
#else
        {ENOENT, missing},
        {EACCES, "\nYour user may not use serial ports: add it to the \"dialout\" group (for example with: "
                 "sudo usermod -aG dialout $USER), then log out and in again."},
        {EBUSY, busy},
        {EIO, ""},
#endif
    };
    for (const auto& c : cases) {
        // With report 0 the caller learns of the failure from the return value alone; with 1 the
        // host also shows one message. The log stays empty in both cases.
        for (int report : {0, 1}) {
            Link link;
            link.opener.state->openError = c.error;
            EXPECT_EQ(link.comm.openPort(7, report), 0);
            EXPECT_TRUE(link.comm.getLog()->lines().empty());
            auto messages = link.host.messages();
            if (report == 1) {
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_EQ(messages[0], "The serial port COM7 cannot be opened (error " + std::to_string(c.error) + ")." +
                                           system(c.error) + c.advice);
            } else {
                EXPECT_TRUE(messages.empty());
            }
            EXPECT_FALSE(link.comm.isOpen());
        }
    }
}

TEST(LinkOpening, ConfigurationFailuresAreLoggedAndShownAndCloseThePortAgain) {
    const char* expected[] = {
        "The line settings of serial port COM3 cannot be applied (error 22).",
        "The time-outs of serial port COM3 cannot be applied (error 22).",
        "The buffer sizes of serial port COM3 cannot be applied (error 22).",
    };
    std::string system = test::systemSays(EINVAL);
    for (int step = 0; step < 3; ++step) {
        Link link;
        // The conditional yields a reference, so exactly one of the three setup steps fails in a
        // round. 22 is the value of EINVAL, whose system text is expected below.
        auto& state = *link.opener.state;
        (step == 0 ? state.lineSettingsError : step == 1 ? state.timeoutsError : state.queueError) = 22;
        // Here report is 0 and a message is shown all the same, unlike for a port that cannot be
        // opened.
        EXPECT_EQ(link.comm.openPort(3, 0), 0);
        // One line in the log, the system's text on a line of its own in the message.
        EXPECT_EQ(link.comm.getLog()->lines(), std::vector<std::string>{expected[step] + (" " + system)});
        EXPECT_EQ(link.host.messages(), std::vector<std::string>{expected[step] + ("\n" + system)});
        EXPECT_FALSE(link.comm.isOpen());
        // The next open sets the port up anew: it fails while the fault lasts, and works after.
        EXPECT_EQ(link.comm.openPort(3, 0), 0);
        // A second open of the device shows that the failed attempt had closed it; an open port
        // would have been kept.
        EXPECT_EQ(state.opens, 2);
        state.lineSettingsError = state.timeoutsError = state.queueError = 0;
        EXPECT_EQ(link.comm.openPort(3, 0), 1);
        EXPECT_EQ(state.opens, 3);
        EXPECT_TRUE(link.comm.isOpen());
    }
}

TEST(LinkOpening, OpeningAnOpenPortChangesNothingAndClearsTheErrorFlag) {
    Link link;
    ASSERT_EQ(link.comm.openPort(2, 1), 1);
    // Makes the next write fail, which is how the error flag gets set.
    link.opener.state->writeError = 5;
    link.comm.setCompletionTarget(&link.completions, WM_COMM_COMPLETE);
    link.comm.requestWrite('Q', "");
    // Waits until the worker has finished the write; before that the flag might not be set yet.
    link.completions.next();
    ASSERT_EQ(link.comm.getCommError(), 1);
    // Port 9 is ignored: the call succeeds, the number stays 2, and neither an open nor a baud
    // rate is added.
    EXPECT_EQ(link.comm.openPort(9, 1), 1);
    EXPECT_EQ(link.comm.getCommError(), 0);
    EXPECT_EQ(link.comm.getPortNumber(), 2);
    EXPECT_EQ(link.opener.state->opens, 1);
    EXPECT_EQ(link.opener.state->baudRates, std::vector<int>{4800});
}

TEST(LinkOpening, LowLatencyModeIsLoggedWhenSwitchedOnOrRefusedAndNeverStopsTheOpen) {
    struct Case {
        // The driver's answer: 0 for switched on, kNoLowLatencyMode for a port without the mode,
        // which is not worth a log line, or an error number, which is logged.
        int driverSays;
        std::vector<std::string> log;
    } cases[] = {
        {0, {"Serial port COM4 passes received bytes on at once (low-latency mode)."}},
        {SerialPort::kNoLowLatencyMode, {}},
        {EPERM, {"Serial port COM4 cannot be switched to low-latency mode (error " + std::to_string(EPERM) +
                 "); it works without it, answers may only come a little later. " +
                 test::systemSays(EPERM)}},
    };
    for (const auto& c : cases) {
        Link link;
        link.opener.state->lowLatencyResult = c.driverSays;
        EXPECT_EQ(link.comm.openPort(4, 1), 1);
        EXPECT_EQ(link.comm.getLog()->lines(), c.log);
        EXPECT_TRUE(link.host.messages().empty());
    }
}

TEST(LinkSpeed, StoresWordLengthAndScaleAndSwitchesTheLine) {
    Link link;
    ASSERT_EQ(link.comm.openPort(1, 1), 1);
    // 0x119 is 256 + 25, and 25 is kept as the bit count. The 5 counts thousandths, giving a scale
    // of 0.005.
    link.comm.setLinkSpeed(1, 0x119, 5);
    EXPECT_EQ(link.comm.getBitCount(), 25);
    EXPECT_DOUBLE_EQ(link.comm.getPositionScale(), 0.005);
    // With 0 as the first argument both values are cleared, whatever the other two say, and the
    // line returns to 4800.
    link.comm.setLinkSpeed(0, 25, 5);
    EXPECT_EQ(link.comm.getBitCount(), 0);
    EXPECT_EQ(link.comm.getPositionScale(), 0.0);
    EXPECT_EQ(link.opener.state->baudRates, (std::vector<int>{4800, 38400, 4800}));
    // A switch that fails is logged but not shown, and the new bit count is stored regardless. The
    // log is read right after the call, so the worker's attempt has to be over when setLinkSpeed
    // returns.
    link.opener.state->lineSettingsError = 22;
    link.comm.setLinkSpeed(1, 24, 2);
    EXPECT_EQ(link.comm.getLog()->lines(),
              std::vector<std::string>{"The line settings of serial port COM1 cannot be applied (error 22). " +
                                       test::systemSays(22)});
    EXPECT_TRUE(link.host.messages().empty());
    EXPECT_EQ(link.comm.getBitCount(), 24);
}

TEST(LinkRequests, EachCompletionCarriesItsRequestsTicketAndAClosedLinkFailsAtOnce) {
    Link link;
    link.comm.setCompletionTarget(&link.completions, WM_COMM_COMPLETE);
    link.opener.state->respond = [](const std::vector<uint8_t>&) {
        std::string reply = "000819\r";
        return std::vector<uint8_t>(reply.begin(), reply.end());
    };
    // No worker would ever serve a request on a closed link: it fails at once, unsent.
    RequestTicket early = link.comm.requestRead('A');
    // A wait of zero passes only if the failure was posted before requestRead returned.
    EXPECT_EQ(link.completions.next(std::chrono::milliseconds(0)), 0);
    ASSERT_EQ(link.comm.openPort(1, 1), 1);
    RequestTicket read = link.comm.requestRead('D');
    EXPECT_EQ(link.completions.next(), 1);
    RequestTicket write = link.comm.requestWrite('C', "");
    EXPECT_EQ(link.completions.next(), 1);
    EXPECT_EQ(link.completions.tickets(), (std::vector<RequestTicket>{early, read, write}));
    EXPECT_LT(early, read);
    EXPECT_LT(read, write);
    // A read sends the field letter, A and a carriage return; a write sends the letter, N, its
    // data and a carriage return. The early read of 'A' is missing because it was never sent.
    EXPECT_EQ(link.opener.state->writes, (std::vector<std::vector<uint8_t>>{{'D', 'A', '\r'}, {'C', 'N', '\r'}}));
}

TEST(LinkRequests, RequestsMadeWhileTheWorkerStillServesAGivenUpOneKeepTheirOwnFieldAndData) {
    HangingLink link;
    RequestTicket write = link.comm.requestWrite('D', "000900");
    RequestTicket read = link.comm.requestRead('N');
    link.release();
    auto results = link.results(3);
    // The fake has no reply set, so the read of 'N' ends in silence and fails, while the write
    // needs no reply to succeed.
    EXPECT_EQ(results, (std::map<RequestTicket, int>{{link.hanging, 0}, {write, 1}, {read, 0}}));
    EXPECT_EQ(link.sortedFrames(), (std::vector<std::string>{"DN000900\r", "NA\r", "VA\r"}));
}

TEST(LinkRequests, ARequestReplacedByOneOfItsKindBeforeTheWorkerTookItFailsAtOnceUnsent) {
    HangingLink link;
    RequestTicket replaced = link.comm.requestWrite('D', "000900");
    // Only one write can wait at a time, so this one takes the place of the write to 'D', whose
    // ticket fails here and not when the worker is free.
    RequestTicket write = link.comm.requestWrite('N', "000100");
    EXPECT_EQ(link.completions.tickets(), std::vector<RequestTicket>{replaced});  // before the worker is free
    link.release();
    EXPECT_EQ(link.results(3), (std::map<RequestTicket, int>{{replaced, 0}, {link.hanging, 0}, {write, 1}}));
    EXPECT_EQ(link.sortedFrames(), (std::vector<std::string>{"NN000100\r", "VA\r"}));
}

TEST(LinkRequests, ACancelWaitingOrServedEndsTheRequestWithNothingSentAfterItAndTheNextIsServed) {
    HangingLink link;
    RequestTicket waiting = link.comm.requestWrite('D', "000900");
    link.comm.cancelRequest(waiting);  // not yet taken: fails at once, never sent
    EXPECT_EQ(link.completions.next(), 0);
    // The block is not lifted in this test; the cancel alone has to free the worker. No frame for
    // 'D' may follow it.
    link.comm.cancelRequest(link.hanging);  // served: its blocked read ends now, not when the port speaks
    EXPECT_EQ(link.completions.next(), 0);
    EXPECT_EQ(link.completions.tickets(), (std::vector<RequestTicket>{waiting, link.hanging}));
    EXPECT_EQ(link.sortedFrames(), std::vector<std::string>{"VA\r"});
    // The port serves the next request as if nothing had happened.
    link.opener.state->respond = [](const std::vector<uint8_t>&) { return std::vector<uint8_t>{'0', '0', '0', '1', '0', '0', '\r'}; };
    link.comm.requestRead('N');
    ASSERT_EQ(link.completions.next(), 1);
    // The reply is kept without its closing carriage return.
    EXPECT_EQ(link.completions.taken().reply, "000100");
}

TEST(LinkPort, OnlyTheWorkerOpensSetsUpSwitchesUsesAndClosesThePort) {
    Link link;
    link.comm.setCompletionTarget(&link.completions, WM_COMM_COMPLETE);
    link.opener.state->respond = [](const std::vector<uint8_t>&) { return std::vector<uint8_t>{'0', 'A', '1', '8', '1', '9', '\r'}; };
    ASSERT_EQ(link.comm.openPort(1, 1), 1);
    link.comm.requestRead('V');
    ASSERT_EQ(link.completions.next(), 1);
    link.comm.setLinkSpeed(1, 25, 5);
    EXPECT_TRUE(link.comm.setRts(1));
    link.comm.requestWrite('D', "000900");
    ASSERT_EQ(link.completions.next(), 1);
    link.comm.setLinkSpeed(0, 0, 0);
    EXPECT_TRUE(link.comm.setRts(0));
    link.comm.closePort();
    EXPECT_EQ(link.opener.state->baudRates, (std::vector<int>{4800, 38400, 4800}));
    // The level is inverted on its way to the port: setRts(1) arrives as false and setRts(0) as
    // true.
    EXPECT_EQ(link.opener.state->rtsCalls, (std::vector<bool>{false, true}));
    // The fake notes the thread of its callers. One id that is not the test's own means the worker
    // did it all, though the calls came from this thread.
    std::set<std::thread::id> users = link.opener.state->usedBy;
    EXPECT_EQ(users.size(), 1u);
    EXPECT_EQ(users.count(std::this_thread::get_id()), 0u);
}

TEST(LinkRequests, AnIdlePortThatHangsUpIsReportedOnceAsALostLink) {
    Link link;
    auto& state = *link.opener.state;
    // The worker counts its checks while the test reads them, so the count is copied under the
    // lock.
    auto checks = [&] {
        std::lock_guard<std::mutex> guard(state.lock);
        return state.hangUpChecks;
    };
    ASSERT_EQ(link.comm.openPort(1, 1), 1);
    // Two checks passed without an error show that an idle, healthy port is watched but not
    // reported. The loop gives up after 200 rounds instead of hanging.
    for (int i = 0; i < 200 && checks() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(link.host.commLost, 0);
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.hangUpError = 5;
    }
    for (int i = 0; i < 1000 && link.host.commLost == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(link.comm.getCommError(), 1);
    EXPECT_EQ(link.comm.getLog()->lines(), std::vector<std::string>{"Port hang-up while idle. Error = 5"});
    // Leaves time for further idle checks, which would raise the count to 2 if the loss were
    // reported again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(link.host.commLost, 1);
    EXPECT_TRUE(state.allWritten().empty());  // noticed without any traffic
}

TEST(LinkRequests, WithoutACompletionTargetRequestsRunAndPostNothing) {
    Link link;
    ASSERT_EQ(link.comm.openPort(1, 1), 1);
    link.comm.requestWrite('C', "");
    // No completion can be waited for here, so the test watches for the frame itself: C, N and a
    // carriage return, three bytes.
    for (int i = 0; i < 200 && link.opener.state->allWritten().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(link.opener.state->allWritten().size(), 3u);
    EXPECT_EQ(link.completions.count(), 0u);
}

TEST(LinkKeepAlive, SendsWakeUpFramesUntilStoppedWithOneTimer) {
    Link link;
    ASSERT_EQ(link.comm.openPort(1, 1), 1);
    link.comm.setKeepAlive(0);  // nothing runs: nothing happens
    link.comm.setKeepAlive(1);
    // The second call must not start another timer, and the single stop below has to end the
    // sending.
    link.comm.setKeepAlive(1);
    EXPECT_TRUE(link.comm.keepAliveRunning());
    while (link.opener.state->allWritten().size() < 15) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    link.comm.setKeepAlive(0);
    EXPECT_FALSE(link.comm.keepAliveRunning());
    auto written = link.opener.state->allWritten();
    // The bytes have to repeat the five-byte frame without a break: byte 7 is compared with index
    // 2, the O. The loop above waited for 15 bytes, three frames.
    for (size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], "PROG\r"[i % 5]);
    // Wake-up frames neither purge the port's buffers nor add lines to the log.
    EXPECT_TRUE(link.opener.state->purges.empty());
    EXPECT_TRUE(link.comm.getLog()->lines().empty());
}

TEST(LinkClosing, ClosePortEndsABlockedReadAtOnceAndFailsIt) {
    Link link;
    link.comm.setCompletionTarget(&link.completions, WM_COMM_COMPLETE);
    link.opener.state->blockReads = true;
    ASSERT_EQ(link.comm.openPort(1, 1), 1);
    RequestTicket cut = link.comm.requestRead('V');
    while (link.opener.state->allWritten().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto started = std::chrono::steady_clock::now();
    link.comm.closePort();
    auto took = std::chrono::steady_clock::now() - started;
    // Staying under kCloseWaitMs shows that the read was ended, not that closePort ran out of
    // patience.
    EXPECT_LT(took, std::chrono::milliseconds(SensorComm::kCloseWaitMs));
    EXPECT_FALSE(link.comm.isOpen());
    // Its requester hears of it at once, and only once.
    EXPECT_EQ(link.completions.next(std::chrono::milliseconds(0)), 0);
    EXPECT_EQ(link.completions.tickets(), std::vector<RequestTicket>{cut});
    // 56 is the hex code of 'V'. The aborted read adds no error line.
    EXPECT_EQ(link.comm.getLog()->lines(), std::vector<std::string>{"TX: [56][Get][TERM]"});
    // The log and the version survive; the link opens again.
    link.opener.state->blockReads = false;
    EXPECT_EQ(link.comm.openPort(1, 1), 1);
    link.comm.requestRead('V');
    // The read fails because the fake has no reply set, but its completion shows that a worker
    // serves the reopened link.
    EXPECT_EQ(link.completions.next(), 0);
}

TEST(LinkClosing, ClosePortInTheMiddleOfAConnectEndsItsPause) {
    // At the factor 0.02 restored below, the pause would last 10 ms, too short to tell an
    // interrupted pause from one that ran out.
    TimeScale::setFactor(1.0);  // the real 500 ms power-off pause
    Link link;
    link.comm.setCompletionTarget(&link.completions, WM_COMM_COMPLETE);
    ASSERT_EQ(link.comm.openPort(1, 1), 1);
    link.comm.requestConnect();
    while (link.opener.state->rtsCallCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The first RTS call has been seen, so the connect is under way when the clock starts.
    auto started = std::chrono::steady_clock::now();
    link.comm.closePort();
    auto took = std::chrono::steady_clock::now() - started;
    TimeScale::setFactor(0.02);
    // Half the pause: closing could not be this quick if it waited for the pause to end.
    EXPECT_LT(took, std::chrono::milliseconds(250));
    EXPECT_EQ(link.completions.next(std::chrono::milliseconds(0)), 0);
    link.comm.closePort();  // closing a closed link is harmless
}

TEST(CommLog, ALogNobodySavesKeepsOnlyItsNewestLines) {
    CommLog log;
    log.setLineLimit(100);
    size_t mostHeld = 0;
    for (int i = 0; i < 100000; ++i) {
        log.append(std::to_string(i));
        // Sampled after each append, since the log may grow past its limit for a while before it
        // is trimmed.
        mostHeld = std::max(mostHeld, log.size());
    }
    EXPECT_GE(log.size(), 100u);
    // An eighth of 100 is 12 in whole numbers, hence 112. Trimming in batches spares the log from
    // moving its lines at each append.
    EXPECT_LE(mostHeld, 112u);  // an eighth more at most
    EXPECT_EQ(log.lines().back(), "99999");
    // Lines are numbered from 0, so the oldest one kept equals the number dropped: with 104 lines
    // held it would be 99896.
    EXPECT_EQ(log.lines().front(), std::to_string(100000 - log.size()));
    EXPECT_EQ(log.droppedLines(), 100000 - log.size());
    log.clear();
    EXPECT_EQ(log.droppedLines(), 0u);
    // Each line keeps its own time: the times are dropped with their lines.
    log.read([](const CommLog::Lines& lines, const CommLog::Times& times) { EXPECT_EQ(times.size(), lines.size()); });
}

}  // namespace veltrano
