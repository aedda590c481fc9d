/*
 * Puts each demo settings file in force, then asks the port map, the package list and the password
 * check what they make of it; the settings object comes first because the readers take their
 * values while it lives.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AppTestSupport.h"
#include "core/serial/PortMap.h"
#include "gui/pages/UnlockPassword.h"
#include "core/config/SensorPackageList.h"

namespace veltrano {

namespace {

// A file that cannot be opened yields an empty string, which the caller's assertion turns into a
// failure.
std::string contentOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace

// What README promises of the demo: simulated sensors of each type, sensor packages for the
// offset dialog, and the expert password DEMO; the manual-power variant differs only there.
TEST(DemoSettings, SimulateEachTypeListSensorPackagesAndTakeTheDemoPassword) {
    for (const char* file : {"demo.ini", "demo-manual-power.ini"}) {
        SCOPED_TRACE(file);
        std::string content = contentOf(std::string(VELTRANO_TEST_BUILD_DIR) + "/" + file);
        ASSERT_FALSE(content.empty());
        test::ScopedSettings settings(content);
        PortMap map;
        EXPECT_EQ(map.loadFromSettings(), "");
        for (int port : {1, 2, 3}) {
            EXPECT_EQ(map.resolve(port).kind, PortTarget::Kind::Simulated);
            // Types run against the port numbers: port 1 gives type 2, port 2 type 1 and port 3
            // type 0.
            EXPECT_EQ(map.resolve(port).simulatedType, 3 - port);
        }
        SensorPackageList packages;
        std::vector<std::string> names;
        std::string name;
        double se = 0, zone = 0;
        while (packages.nextPackage(name, se, zone)) {
            names.push_back(name);
            EXPECT_GT(se, 0);
            EXPECT_GT(zone, 0);
        }
        // The order counts as well as the names.
        EXPECT_EQ(names, (std::vector<std::string>{"Compact rod", "Profile housing", "Rod housing"}));
        // Lower case matches too, but one character more does not.
        EXPECT_EQ(UnlockPassword::check("demo"), UnlockPassword::Result::Match);
        EXPECT_EQ(UnlockPassword::check("DEMO1"), UnlockPassword::Result::Mismatch);
    }
}

}  // namespace veltrano
