/*
 * Drives SensorComm through complete exchanges with a simulated sensor that the port map places on
 * COM1. Requests are asynchronous: each one ends in a completion, which the link's helpers collect
 * before the next request goes out. The tests follow what the sensor keeps over a power cycle, how
 * line speed and RTS move it between set-up and streaming, and what the link logs and reports when
 * answers or the port fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "core/comm/SensorComm.h"
#include "core/platform/SystemError.h"
#include "core/platform/TimeScale.h"
#include "core/ports/SystemPortOpener.h"
#include "core/sim/SensorFactoryValues.h"
#include "support/TestHost.h"
#include "support/SystemSays.h"

namespace veltrano {

namespace {

PortMap simulatedOn(int number, int type) {
    PortMap map;
    map.assign(number, PortTarget{PortTarget::Kind::Simulated, {}, type});
    return map;
}

// A link to a simulated sensor of one type on COM1, connected.
class SimulatedLink {
public:
    // The completion target is set before any request can be made, so that next() has a completion
    // to collect for each one.
    explicit SimulatedLink(int type) : opener(simulatedOn(1, type)) {
        comm.setCompletionTarget(&completions, WM_COMM_COMPLETE);
    }
    // Can be called again on an open link: the port is then left as it is and only the connect is
    // repeated, which the tests use as a power cycle.
    bool connect() {
        if (!comm.isOpen() && comm.openPort(1, 1) != 1) return false;
        comm.requestConnect();
        return completions.next() == 1;
    }
    // next() has to come before taken(), as it collects the completion whose reply is then read. A
    // result other than 1 becomes nullopt, so a failed read differs from an empty reply.
    std::optional<std::string> read(char field) {
        comm.requestRead(static_cast<uint8_t>(field));
        if (completions.next() != 1) return std::nullopt;
        return completions.taken().reply;
    }
    // The result of the write is dropped, so a test has to read the field back to learn whether
    // the sensor took it.
    void write(char field, const std::string& data) {
        comm.requestWrite(static_cast<uint8_t>(field), data);
        completions.next();
    }
    SimulatedSensor& sensor() { return *opener.simulatedSensor(1); }

    // Members are built in this order and destroyed in reverse. The settings therefore exist
    // before anything that may read them, and comm, which refers to opener and host, comes last
    // and goes first.
    test::ScopedSettings settings{test::ScopedSettings::standardBounds()};
    SystemPortOpener opener;
    test::TestHost host;
    test::CompletionRecorder completions;
    SensorComm comm{opener, host};
};

}  // namespace

TEST(SimulatedSensor, EachTypeConnectsAndAnswersEveryFieldItHas) {
    for (int type : {0, 1, 2}) {
        SimulatedLink link(type);
        ASSERT_TRUE(link.connect()) << type;
        EXPECT_EQ(link.comm.getSensorType(), type);
        auto factory = SensorFactoryValues::forType(type);
        // Equal sizes rule out a factory value without a field id; the loop below covers the other
        // direction, since at() throws for an id without a value.
        EXPECT_EQ(factory.size(), SensorFactoryValues::fieldIds(type).size());
        for (char field : SensorFactoryValues::fieldIds(type)) EXPECT_EQ(link.read(field), factory.at(field)) << field;
        std::string absent = type == 0 ? "MJKO" : type == 1 ? "JKO" : "W";
        for (char field : absent)
            EXPECT_EQ(link.read(field), std::nullopt) << type << field;
    }
}

TEST(SimulatedSensor, OnlyStoredValuesOutlastAPowerCycle) {
    SimulatedLink link(1);
    ASSERT_TRUE(link.connect());
    link.write('A', "00000010");
    EXPECT_EQ(link.read('A'), "00000010");
    ASSERT_TRUE(link.connect());  // the connect switches the sensor off and on
    EXPECT_EQ(link.read('A'), "00000005");
    link.write('A', "00000010");
    link.write('C', "");  // the store command of types 0 and 2 does nothing on type 1
    ASSERT_TRUE(link.connect());
    EXPECT_EQ(link.read('A'), "00000005");
    link.write('A', "00000010");
    // On type 1 this is the command that stores: the same write of 00000010 that was lost twice
    // above now outlasts the connect.
    link.write('E', "");
    ASSERT_TRUE(link.connect());
    EXPECT_EQ(link.read('A'), "00000010");
    EXPECT_EQ(link.sensor().storedField('A'), "00000010");
    link.write('V', "FF0000");  // the version is read only
    EXPECT_EQ(link.read('V'), "0A1819");
}

TEST(SimulatedSensor, BytesAtTheWrongSpeedAreNotUnderstood) {
    SimulatedLink link(2);
    ASSERT_TRUE(link.connect());
    // Only the link's side changes speed here. The sensor stays at set-up speed, so the read fails
    // until the link returns to it.
    link.comm.setLinkSpeed(1, 25, 2);
    EXPECT_EQ(link.read('D'), std::nullopt);
    link.comm.setLinkSpeed(0, 0, 0);
    EXPECT_EQ(link.read('D'), "000819");
}

TEST(SimulatedSensor, StreamsPositionsAfterARestartWithTheContinuousFlag) {
    SimulatedLink link(2);
    ASSERT_TRUE(link.connect());
    link.sensor().holdMagnetAt(1234.5);
    // Differs from the usual word 000819 only in its first byte, 04 instead of 00, which carries
    // the continuous flag. It has to be stored with 'C' before the power goes, or the restart
    // would bring back the old word.
    link.write('D', "040819");
    link.write('C', "");
    link.comm.setRts(0);
    // The link changes speed while the sensor is off, so it is already listening at the streaming
    // speed when positions begin.
    link.comm.setLinkSpeed(1, 0x19, 2);
    std::this_thread::sleep_for(TimeScale::scaledMs(2500));
    link.comm.setRts(1);
    EXPECT_EQ(link.sensor().mode(), SimulatedSensor::Mode::Starting);
    while (link.sensor().mode() != SimulatedSensor::Mode::Streaming) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Position = magnet less the stored offset of -1000 counts at 2 um.
    for (int sample = 0; sample < 5; ++sample) {
        link.comm.requestPosition();
        ASSERT_EQ(link.completions.next(), 1);
        // The offset is -1000 counts * 0.002 mm = -2 mm, and subtracting it adds 2: 1234.5 becomes
        // 1236.5. The tolerance is one count.
        EXPECT_NEAR(link.completions.taken().position, 1234.5 + 2.0, 0.002);
    }
    link.sensor().holdMagnetAt(10.0);
    // The first position requested after the move must already be the new one, 10 + 2 = 12, not a
    // sample left from before.
    link.comm.requestPosition();
    ASSERT_EQ(link.completions.next(), 1);
    EXPECT_NEAR(link.completions.taken().position, 12.0, 0.002);
    // Back to set-up mode: off, slow line, connect; then the word as it was.
    link.comm.setRts(0);
    link.comm.setLinkSpeed(0, 0, 0);
    ASSERT_TRUE(link.connect());
    link.write('D', "000819");
    link.write('C', "");
    EXPECT_EQ(link.sensor().storedField('D'), "000819");
}

TEST(SimulatedSensor, FaultsOnDemandReachTheLogAsTheLinkSeesThem) {
    struct Case {
        SimFault fault;
        std::optional<std::string> reply;
        std::string lastLog;
    } cases[] = {
        {SimFault::Silent, std::nullopt, "Invalid input byte count of 0"},
        {SimFault::Garbage, std::nullopt, "Invalid input byte count of 10"},
        {SimFault::DropByte, std::nullopt, "Invalid input byte count of 6"},
        {SimFault::ExtraByte, std::nullopt, "Reply of field $44 refused: it is not of the field's form"},
        {SimFault::SlowAnswer, "000819", "RX: [30][30][30][38][31][39][TERM]"},
    };
    // A full answer to 'D' is seven bytes, six characters and the terminator, so a dropped byte
    // leaves 6. The extra byte is caught by the check of the field's form instead, and a slow
    // answer is still accepted.
    for (const auto& c : cases) {
        SimulatedLink link(2);
        ASSERT_TRUE(link.connect());
        link.sensor().setFault(c.fault, 1);
        EXPECT_EQ(link.read('D'), c.reply) << simFaultName(c.fault);
        EXPECT_EQ(link.comm.getLog()->lines().back(), c.lastLog) << simFaultName(c.fault);
        EXPECT_EQ(link.read('D'), "000819") << "the fault was for one answer";
    }
}

TEST(SimulatedSensor, AVanishedPortFailsTheNextPurgeAndWrite) {
    SimulatedLink link(0);
    ASSERT_TRUE(link.connect());
    link.sensor().setFault(SimFault::Vanish);
    EXPECT_EQ(link.read('D'), std::nullopt);
    auto log = link.comm.getLog()->lines();
    const std::string gone = " Error = " + std::to_string(SystemError::kDeviceGone);
    // Only the last five lines are compared, because connecting has already filled the log. One
    // read leaves them all: purge, write and read fail in turn, then the empty reply is logged and
    // refused.
    EXPECT_EQ(std::vector<std::string>(log.end() - 5, log.end()),
              (std::vector<std::string>{"Error in PurgeComm." + gone, "Error in WriteFile." + gone,
                                        "Error in ReadFile." + gone, "RX: ", "Invalid input byte count of 0"}));
    EXPECT_GE(link.host.commLost, 3);  // the idle watch may have seen the port go first
    EXPECT_EQ(link.comm.getCommError(), 1);
    // Reopening finds no device until it comes back.
    link.comm.closePort();
    EXPECT_EQ(link.comm.openPort(1, 0), 0);
    // Without a count the fault lasts until it is cleared. The same SensorComm can then open the
    // port again.
    link.sensor().setFault(SimFault::None);
    EXPECT_EQ(link.comm.openPort(1, 0), 1);
}

TEST(SimulatedSensor, APortIsOpenedByOneUserAtATime) {
    SimulatedLink link(2);
    ASSERT_EQ(link.comm.openPort(1, 1), 1);
    test::TestHost otherHost;
    // Both links share one opener and so reach the same simulated port, while separate hosts show
    // which of them was given the message.
    SensorComm other(link.opener, otherHost);
    EXPECT_EQ(other.openPort(1, 1), 0);
    ASSERT_EQ(otherHost.messages().size(), 1u);
    // The simulated port refuses as a held device does, so the user hears that another program holds it.
    EXPECT_EQ(otherHost.messages()[0], "The serial port simulated sensor (type 2) cannot be opened (error " +
                                           std::to_string(SystemError::kPortHeld) + ").\n" +
                                           test::systemSays(SystemError::kPortHeld) + "\nAnother program is using the port. Close that "
                                           "program, or choose another port.");
    // Closing alone releases the port; the first link still exists when the second one opens it.
    link.comm.closePort();
    EXPECT_EQ(other.openPort(1, 1), 1);
}

}  // namespace veltrano
