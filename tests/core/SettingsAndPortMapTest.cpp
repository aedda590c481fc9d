/*
 * Checks how settings text becomes typed values and how port numbers become devices. The settings
 * have to be in place before a key is opened or a map is loaded, because both tests hand over no
 * text directly. A port number is looked up among the loaded entries first and in the built-in
 * table after that, and the reverse lookup has to agree with this order.
 */
#include <gtest/gtest.h>

#include "core/config/RegistryConfig.h"
#include "core/serial/PortMap.h"
#include "support/TestHost.h"

namespace veltrano {

TEST(RegistryConfig, ReadsKeysAsSectionsAndFallsBackToDefaults) {
    test::ScopedSettings settings(
        "[Karsholt Systems\\Veltrano]\nPath=/opt/veltrano\nEnableVexal=1\nBroken=12abc\n"
        "[karsholt systems\\veltrano\\Help Files]\nLang1=\"guide en.html\"\n");
    RegistryConfig config;
    ASSERT_EQ(config.setStorage(RegistryConfig::kProductKey, 0), 1);
    EXPECT_EQ(config.getValue("Path", std::string("x")), "/opt/veltrano");
    EXPECT_EQ(config.getValue("enablevexal", 0L), 1);
    EXPECT_EQ(config.getValue("Missing", 7L), 7);
    // "12abc" starts with digits but is not a number as a whole, so the default 7 comes back and
    // not 12.
    EXPECT_EQ(config.getValue("Broken", 7L), 7);
    // The section name holds no hive or SOFTWARE part and is written in lower case, yet this full
    // path opens it.
    ASSERT_EQ(config.setStorage("\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Karsholt Systems\\Veltrano\\Help Files", 0), 1);
    EXPECT_EQ(config.getValue("Lang1", std::string()), "guide en.html");
    EXPECT_NE(config.setStorage("\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Karsholt Systems\\Veltrano\\Nothing", 0), 1);
    EXPECT_EQ(config.getValue("Path", std::string("default")), "default");
    EXPECT_NE(config.setStorage("\\HKEY_CURRENT_USER\\Software", 0), 1);
}

TEST(RegistryConfig, AMissingFileOpensNoKey) {
    RegistryConfig::setSettingsPathOverride("/nonexistent/veltrano.ini");
    RegistryConfig config;
    EXPECT_NE(config.setStorage(RegistryConfig::kProductKey, 0), 1);
    RegistryConfig::setSettingsPathOverride("");
}

TEST(PortMap, NumbersMapByTheTableUnlessTheSettingsSayOtherwise) {
    struct Case {
        int number;
        const char* device;
    };
#ifdef _WIN32
    // COM numbers are the system's own.
    const Case table[] = {{1, "\\\\.\\COM1"}, {33, "\\\\.\\COM33"}, {255, "\\\\.\\COM255"}, {256, ""}, {0, ""}};
    const std::string mapped = "\\\\.\\COM40", elsewhere = "\\\\.\\COM4";
#else
    // Linux numbers run in three bands of 32: 33 is the first USB port, so its index is 33 - 33 =
    // 0, and 64 gives 31. Numbers outside 1 to 96 have no device.
    const Case table[] = {{1, "/dev/ttyS0"},    {32, "/dev/ttyS31"},   {33, "/dev/ttyUSB0"}, {64, "/dev/ttyUSB31"},
                          {65, "/dev/ttyACM0"}, {96, "/dev/ttyACM31"}, {97, ""},             {0, ""}};
    const std::string mapped = "/dev/pts/3", elsewhere = "/dev/ttyS4";
#endif
    for (const auto& c : table) EXPECT_EQ(PortMap::defaultDevice(c.number), c.device) << c.number;

    test::ScopedSettings settings("[Karsholt Systems\\Veltrano\\Ports]\nCOM5=" + mapped +
                                  "\nCOM1=sim:1\nCOM2=sim:7\nLPT1=/dev/lp0\nCOM33=" + elsewhere +
                                  "\nCOM99999999999=/dev/ttyS9\nCOM256=/dev/ttyS8\n");
    PortMap map;
    // The result lists the refused entries with lower-case names in text order, so com256 stands
    // before com99999999999. The accepted ones are absent.
    EXPECT_EQ(map.loadFromSettings(), "com2=sim:7, com256=/dev/ttyS8, com99999999999=/dev/ttyS9, lpt1=/dev/lp0");
    EXPECT_EQ(map.resolve(5), (PortTarget{PortTarget::Kind::Device, mapped, 2}));
    EXPECT_EQ(map.resolve(1).kind, PortTarget::Kind::Simulated);
    EXPECT_EQ(map.resolve(1).simulatedType, 1);
    EXPECT_EQ(map.resolve(2).path, PortMap::defaultDevice(2));
    EXPECT_EQ(map.numberOf(mapped), 5);
    EXPECT_EQ(map.numberOf(elsewhere), 33);
    EXPECT_EQ(map.numberOf(PortMap::defaultDevice(33)), std::nullopt);  // its number now leads elsewhere
    EXPECT_EQ(map.numberOf(PortMap::defaultDevice(67)), 67);
}

}  // namespace veltrano
