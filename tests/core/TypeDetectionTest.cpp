/*
 * Checks how a version text and the configured revision bounds select the sensor type. The version
 * is set directly, so no port or sensor takes part, and detection leaves its result in the return
 * value, the stored type and one log line.
 */
#include <gtest/gtest.h>

#include "core/comm/SensorComm.h"
#include "support/FakeSerialPort.h"
#include "support/TestHost.h"

namespace veltrano {

namespace {
std::string bounds(const std::string& lines) {
    return "[Karsholt Systems\\Veltrano\\Firmware Rev Bounds]\n" + lines;
}
}  // namespace

TEST(TypeDetection, TheFirstRangeHoldingTheRevisionByteWins) {
    // The first two hex digits form the revision. In the second case 0x15 lies in both ranges and
    // the lower type wins; in the third the bounds of type 0 are reversed and hold nothing, so
    // 0x18 ends as type 3, unknown.
    struct Case {
        std::string settings;
        std::string version;
        int type;
        int result;
        std::string logLine;
    } cases[] = {
        {bounds("Type0Low=0\nType0High=9\nType1Low=0x0A\nType1High=0x0F\n"), "0A1819", 1, 1, "SSI Type: 1"},
        {bounds("Type0Low=0\nType0High=0x20\nType1Low=0x10\nType1High=0x30\n"), "150000", 0, 1, "SSI Type: 0"},
        {bounds("Type0Low=0x20\nType0High=0x10\nType2Low=0x21\nType2High=0x21\n"), "180000", 3, 0, "SSY Type: Unknown"},
        {bounds("Type2Low=0x1F0\nType2High=0x1FF\n"), "F00000", 2, 1, "SSI Type: 2"},  // low 8 bits count
        {bounds("Type1Low=0x05\nType1High=0x05\n"), "G5", 1, 1, "SSI Type: 1"},      // only the digit after G
        {bounds("Type0Low=1\nType0High=9\n"), "", 1, 1, "SSI Type: 1"},  // missing bounds are 0..0
        {"", "000000", 0, 1, "SSI Type: 0"},                                       // no key: all bounds 0
        {"", "010000", 3, 0, "SSY Type: Unknown"},
    };
    for (const auto& c : cases) {
        test::ScopedSettings settings(c.settings);
        test::FakePortOpener opener;
        test::TestHost host;
        SensorComm comm(opener, host);
        comm.setVersion(c.version);
        EXPECT_EQ(comm.detectSensorType(), c.result) << c.version;
        EXPECT_EQ(comm.getSensorType(), c.type) << c.version;
        EXPECT_EQ(comm.getLog()->lines(), std::vector<std::string>{c.logLine}) << c.version;
    }
}

}  // namespace veltrano
