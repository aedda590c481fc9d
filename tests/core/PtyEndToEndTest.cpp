/*
 * Runs the serial link against a simulated sensor behind a pseudo-terminal, so that real system
 * calls and their error codes are exercised. A request on SensorComm goes through the opened port
 * to the PtyDeviceServer and its sensor; the outcome returns through the CompletionRecorder, while
 * the log and the TestHost show what happened on the way. Requests are asynchronous, so a test
 * waits for a completion or a log line before it looks at the results or breaks the link.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "core/comm/SensorComm.h"
#include "core/platform/SystemError.h"
#include "core/serial/PosixSerialPort.h"
#include "core/ports/SystemPortOpener.h"
#include "core/sim/PtyDeviceServer.h"
#include "core/sim/SensorFactoryValues.h"
#include "support/TestHost.h"
#include "support/SystemSays.h"

namespace veltrano {

namespace {

constexpr int kPort = 200;

// User and system time of the whole process, so threads other than the caller's are included.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The link through the termios layer to a simulated sensor served on a pseudo-terminal.
class PtyLink : public ::testing::Test {
protected:
    // The order matters: the device path is taken from the started server, and the port number
    // must be mapped before openPort() looks it up. A failed assertion here keeps the test body
    // from running.
    void SetUp() override {
        int error = 0;
        ASSERT_TRUE(server.start(&error)) << error;
        opener.map().assign(kPort, PortTarget{PortTarget::Kind::Device, server.devicePath(), 2});
        comm.setCompletionTarget(&completions, WM_COMM_COMPLETE);
        ASSERT_EQ(comm.openPort(kPort, 1), 1);
    }
    // Polls for about 2 s and compares only the newest line, so it suits a moment when nothing
    // further is logged after the awaited line. FAIL() leaves this function only; the calling test
    // goes on.
    void waitForLogLine(const std::string& line) {
        for (int i = 0; i < 2000; ++i) {
            auto lines = comm.getLog()->lines();
            if (!lines.empty() && lines.back() == line) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        FAIL() << "no log line " << line;
    }

    test::ScopedSettings settings{test::ScopedSettings::standardBounds()};
    SimulatedSensor sensor{SimulatedSensor::Options{1, false, true}};
    PtyDeviceServer server{sensor};
    SystemPortOpener opener{PortMap()};
    test::TestHost host;
    test::CompletionRecorder completions;
    // Declared last so that it is destroyed first, while the opener, the host and the completion
    // recorder it was given still exist. In the same way the server comes after the sensor it
    // serves.
    SensorComm comm{opener, host};
};

}  // namespace

TEST_F(PtyLink, ConnectsAndReadsEveryFieldThroughTermios) {
    comm.requestConnect();
    ASSERT_EQ(completions.next(), 1);
    EXPECT_EQ(comm.getSensorType(), 1);
    auto factory = SensorFactoryValues::forType(1);
    for (char field : SensorFactoryValues::fieldIds(1)) {
        comm.requestRead(static_cast<uint8_t>(field));
        // Waiting here before the next request ties the reply taken below to this field.
        ASSERT_EQ(completions.next(), 1) << field;
        EXPECT_EQ(completions.taken().reply, factory.at(field));
    }
    // A pseudo-terminal has no RTS line: the attempt is logged with its error, nothing more.
    auto log = comm.getLog()->lines();
    EXPECT_EQ(log[0], "Error in EscapeCommFunction SETRTS. Error = 25");
    EXPECT_EQ(log[1], "Error in EscapeCommFunction CLRRTS. Error = 25");
    EXPECT_EQ(log[2], "TX: [56][Get][TERM]");
    EXPECT_EQ(host.commLost, 0);
}

TEST_F(PtyLink, ASecondOpenOfTheDeviceFailsWithItsSystemError) {
    int error = 0;
    EXPECT_EQ(PosixSerialPort::open(server.devicePath(), &error), nullptr);
    EXPECT_EQ(error, EBUSY);
    test::TestHost otherHost;
    // Has its own host, so the refusal is recorded apart from the fixture's link, which already
    // holds the device through the same opener.
    SensorComm other(opener, otherHost);
    EXPECT_EQ(other.openPort(kPort, 1), 0);
    EXPECT_EQ(otherHost.messages(),
              std::vector<std::string>{"The serial port " + server.devicePath() + " cannot be opened (error 16).\n" +
                                       test::systemSays(EBUSY) + "\nAnother program is using the port. Close that program, "
                                       "or choose another port."});
}

TEST(PtyPort, ADeviceWithoutALowLatencyModeOpensAsAnyOther) {
    SimulatedSensor sensor{SimulatedSensor::Options{1, false, true}};
    PtyDeviceServer server{sensor};
    int error = 0;
    ASSERT_TRUE(server.start(&error)) << error;
    auto port = PosixSerialPort::open(server.devicePath(), &error);
    ASSERT_NE(port, nullptr) << error;
    // The missing mode has its own return value, and the port stays usable: the line settings are
    // still accepted afterwards.
    EXPECT_EQ(port->enableLowLatency(), SerialPort::kNoLowLatencyMode);  // a pseudo-terminal's driver has none
    EXPECT_EQ(port->applyLineSettings(LineSettings{4800}), 0);
}

TEST_F(PtyLink, AnUnplugFailsTheReadThenTheLinkWithoutSpinning) {
    sensor.setFault(SimFault::Silent);
    comm.requestRead('D');
    // 44 is the hexadecimal code of 'D'. Once this line is logged the request has been sent and
    // the silent sensor keeps the read waiting, so the unplug strikes the read and not the write.
    waitForLogLine("TX: [44][Get][TERM]");
    double cpuBefore = processCpuSeconds();
    auto started = std::chrono::steady_clock::now();
    server.unplug();
    EXPECT_EQ(completions.next(), 0);
    auto log = comm.getLog()->lines();
    auto failedRead = std::find(log.begin(), log.end(), "Error in ReadFile. Error = 5");
    // At most one more line may follow the three compared below.
    ASSERT_LE(std::distance(failedRead, log.end()), 4);
    EXPECT_EQ(std::vector<std::string>(failedRead, failedRead + 3),
              (std::vector<std::string>{"Error in ReadFile. Error = 5", "RX: ", "Invalid input byte count of 0"}));
    EXPECT_EQ(host.commLost, 1);  // the failed read already tells that the device has gone

    comm.requestWrite('C', "");
    EXPECT_EQ(completions.next(), 0);  // a store that never left the port is no store
    log = comm.getLog()->lines();
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"Error in PurgeComm. Error = 5", "Error in WriteFile. Error = 5"}));
    // Two more than before, in step with the purge and the write that both failed.
    EXPECT_EQ(host.commLost, 3);
    EXPECT_EQ(comm.getCommError(), 1);

    // The worker now waits for work; a core spinning on the dead port would show here.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // At least 0.3 s have passed, so a thread spinning through the pause would use a full core,
    // well over the quarter allowed.
    EXPECT_LT(processCpuSeconds() - cpuBefore, 0.25 * wall);
}

TEST_F(PtyLink, AnIdlePortThatHangsUpIsNoticedWithoutTraffic) {
    server.unplug();
    // No request is made here, so the loss has to be found by the idle link itself; the loop gives
    // it about a second.
    for (int i = 0; i < 1000 && host.commLost == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(host.commLost, 1);
    EXPECT_EQ(comm.getCommError(), 1);
    EXPECT_EQ(comm.getLog()->lines(), std::vector<std::string>{"Port hang-up while idle. Error = 5"});
    // Reported once: the supervisor reconnects from here.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A hang-up lasts, so a link that reported it at each look would have raised the count during
    // the pause.
    EXPECT_EQ(host.commLost, 1);
}

TEST_F(PtyLink, ClosePortEndsABlockedReadWithinItsBound) {
    sensor.setFault(SimFault::Silent);
    comm.requestRead('D');
    waitForLogLine("TX: [44][Get][TERM]");
    auto started = std::chrono::steady_clock::now();
    comm.closePort();
    // The silent sensor would never end the read, so closePort() has to cut it off itself.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(SensorComm::kCloseWaitMs));
    EXPECT_EQ(completions.next(std::chrono::milliseconds(20)), 0);  // the cut-off read fails
    // The device is free again.
    EXPECT_EQ(comm.openPort(kPort, 1), 1);
}

// Wake-up frames and the purge before the next request, as fast as they come: every byte
// written reaches the far end, none is cleared away by the purge.
TEST(PtyPurge, APurgeRightAfterWritingLosesNoneOfTheBytesWritten) {
    SimulatedSensor sensor{SimulatedSensor::Options{2, false, true}};
    PtyDeviceServer server{sensor};
    int error = 0;
    ASSERT_TRUE(server.start(&error)) << error;
    SystemPortOpener opener{PortMap()};
    opener.map().assign(kPort, PortTarget{PortTarget::Kind::Device, server.devicePath(), 2});
    auto port = opener.open(kPort, &error);
    ASSERT_TRUE(port) << error;
    ASSERT_EQ(port->applyLineSettings(LineSettings{4800}), 0);
    // An array of single characters has no terminating zero, so sizeof gives exactly the five
    // bytes of one frame.
    const uint8_t wakeUp[] = {'P', 'R', 'O', 'G', '\r'};
    constexpr int kRounds = 50;
    constexpr int kFramesARound = 4;
    for (int round = 0; round < kRounds; ++round) {
        for (int frame = 0; frame < kFramesARound; ++frame) ASSERT_EQ(port->write(wakeUp, sizeof wakeUp).written, sizeof wakeUp);
        ASSERT_EQ(port->purge(kPurgeAll), 0);
    }
    // The sensor receives on its own time, so the count may lag behind the writes. The wait ends
    // at 50 * 4 = 200 frames or after about 5 s; a frame lost to a purge would leave the count
    // short.
    for (int i = 0; i < 5000 && sensor.framesReceived() < kRounds * kFramesARound; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(sensor.framesReceived(), kRounds * kFramesARound);
}

}  // namespace veltrano
