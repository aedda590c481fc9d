// The system's serial layer (termios on Linux, Win32 on Windows) against veltrano-pty-peer, an
// echoing far end on a pseudo-terminal that hangs up on "HANGUP\r". VELTRANO_PEER_PORT names the
// port: the pty's link on Linux, or "COM20", which wine links to the pty. Without it the tests skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/comm/SensorComm.h"
#include "core/ports/SystemPortOpener.h"
#include "support/TestHost.h"

namespace veltrano {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const char kHangUp[] = "HANGUP\r";

class PeerPort : public ::testing::Test {
protected:
    void SetUp() override {
        const char* name = std::getenv("VELTRANO_PEER_PORT");
        if (!name || !*name) GTEST_SKIP() << "VELTRANO_PEER_PORT names no port";
        portName = name;
        if (portName.rfind("COM", 0) == 0) {
            portNumber = std::stoi(portName.substr(3));
        } else {
            portNumber = 200;
            opener.map().assign(portNumber, PortTarget{PortTarget::Kind::Device, portName, 2});
        }
    }

    // The port as the sensor link configures it.
    std::unique_ptr<SerialPort> openConfigured(Timeouts timeouts = Timeouts{}) {
        int error = 0;
        auto port = opener.open(portNumber, &error);
        EXPECT_TRUE(port) << "cannot open " << portName << ": error " << error;
        if (!port) return nullptr;
        EXPECT_EQ(port->applyLineSettings(LineSettings{4800}), 0);
        EXPECT_EQ(port->applyTimeouts(timeouts), 0);
        EXPECT_EQ(port->setQueueSizes(128, 128), 0);
        return port;
    }

    static void writeAll(SerialPort& port, const std::string& bytes) {
        WriteResult result = port.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_EQ(result.status, WriteResult::Status::Done) << result.error;
        ASSERT_EQ(result.written, bytes.size());
    }

    static std::string readBytes(SerialPort& port, size_t count) {
        std::string bytes;
        while (bytes.size() < count) {
            ReadResult read = port.readByte();
            if (read.status != ReadResult::Status::Byte) break;
            bytes += static_cast<char>(read.byte);
        }
        return bytes;
    }

    std::string portName;
    int portNumber = 0;
    SystemPortOpener opener{PortMap()};
};

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

}  // namespace

TEST_F(PeerPort, EveryByteValueCrossesBothWaysUnchanged) {
    auto port = openConfigured();
    ASSERT_TRUE(port);
    // CR, LF, NUL, XON and XOFF among them: no translation, no flow control.
    std::string all;
    for (int value = 0; value < 256; ++value) all += static_cast<char>(value);
    writeAll(*port, all);
    EXPECT_EQ(readBytes(*port, all.size()), all);
}

TEST_F(PeerPort, ReadsEndByTheTotalTimeOutAndAPurgeDropsWhatArrived) {
    auto port = openConfigured();
    ASSERT_TRUE(port);
    auto started = Clock::now();
    EXPECT_EQ(port->readByte().status, ReadResult::Status::Timeout);
    long long waited = msSince(started);
    EXPECT_GE(waited, 400);  // 500 ms constant plus 1 ms for the byte
    EXPECT_LT(waited, 3000);

    writeAll(*port, "abc");
    std::this_thread::sleep_for(milliseconds(300));  // the echo is in the input queue by now
    EXPECT_EQ(port->purge(kPurgeAll), 0);
    EXPECT_EQ(port->readByte().status, ReadResult::Status::Timeout);
    writeAll(*port, "d");
    EXPECT_EQ(readBytes(*port, 1), "d");
}

TEST_F(PeerPort, CancelEndsABlockedReadAtOnceUntilResumed) {
    Timeouts patient;
    patient.readTotalConstantMs = 20000;
    auto port = openConfigured(patient);
    ASSERT_TRUE(port);
    std::thread closer([&] {
        std::this_thread::sleep_for(milliseconds(200));
        port->cancel();
    });
    auto started = Clock::now();
    EXPECT_EQ(port->readByte().status, ReadResult::Status::Cancelled);
    EXPECT_LT(msSince(started), 5000);
    closer.join();
    EXPECT_EQ(port->readByte().status, ReadResult::Status::Cancelled);  // until resumed
    port->resume();
    writeAll(*port, "e");
    EXPECT_EQ(readBytes(*port, 1), "e");
}

TEST_F(PeerPort, AHangUpFailsTheBlockedReadAndEveryPurgeAfterIt) {
    Timeouts patient;
    patient.readTotalConstantMs = 5000;
    auto port = openConfigured(patient);
    ASSERT_TRUE(port);
    writeAll(*port, kHangUp);
    EXPECT_EQ(readBytes(*port, 7), kHangUp);
    // The peer hangs up while this read waits.
    ReadResult read = port->readByte();
    ASSERT_EQ(read.status, ReadResult::Status::Failed);
    EXPECT_NE(read.error, 0);
    EXPECT_NE(port->purge(kPurgeAll), 0);
    EXPECT_NE(port->purge(kPurgeRxClear), 0);
    uint8_t byte = 'x';
    EXPECT_EQ(port->write(&byte, 1).status, WriteResult::Status::Failed);
}

TEST_F(PeerPort, AHangUpWhileIdleShowsWithoutTraffic) {
    auto port = openConfigured();
    ASSERT_TRUE(port);
    EXPECT_EQ(port->hangUpError(), 0);
    writeAll(*port, kHangUp);
    EXPECT_EQ(readBytes(*port, 7), kHangUp);
    int error = 0;
    for (int i = 0; i < 100 && error == 0; ++i) {
        std::this_thread::sleep_for(milliseconds(50));
        error = port->hangUpError();
    }
    EXPECT_NE(error, 0);
    EXPECT_NE(port->purge(kPurgeAll), 0);
}

TEST_F(PeerPort, TheLinkReportsAHangUpAsLostAndClosesWithinItsBound) {
    test::TestHost host;
    test::CompletionRecorder completions;
    SensorComm comm(opener, host);
    comm.setCompletionTarget(&completions, WM_COMM_COMPLETE);
    ASSERT_EQ(comm.openPort(portNumber, 1), 1) << (host.messages().empty() ? "" : host.messages()[0]);

    // A close while the worker waits in a read of silence.
    comm.requestRawExchange({});
    std::this_thread::sleep_for(milliseconds(100));
    auto started = Clock::now();
    comm.closePort();
    EXPECT_LT(msSince(started), SensorComm::kCloseWaitMs);
    EXPECT_EQ(completions.next(milliseconds(1000)), 0);  // the cut-off exchange fails
    ASSERT_EQ(comm.openPort(portNumber, 1), 1);

    // The raw exchange reads on after the echo; the peer hangs up meanwhile (on a slow machine
    // perhaps only after the exchange has ended by silence: then the next request meets it).
    comm.requestRawExchange(std::vector<uint8_t>(kHangUp, kHangUp + 7));
    ASSERT_EQ(completions.next(), 1);
    if (host.commLost == 0) {
        std::this_thread::sleep_for(milliseconds(1000));
        comm.requestRead('D');
        ASSERT_EQ(completions.next(), 0);
    }
    EXPECT_GE(host.commLost, 1);
    EXPECT_EQ(comm.getCommError(), 1);
    auto log = comm.getLog()->lines();
    bool failureLogged = std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("Error in ReadFile. Error = ", 0) == 0 || line.rfind("Error in PurgeComm. Error = ", 0) == 0;
    });
    EXPECT_TRUE(failureLogged);
}

}  // namespace veltrano
