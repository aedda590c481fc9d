// The installation's settings from the Windows registry, read only, when no INI file takes
// their place. The test writes a key of its own below HKEY_LOCAL_MACHINE and removes it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <random>

#include "core/config/RegistryConfig.h"

namespace veltrano {

namespace {

// The test key's name ties the steps together: SetUp fills it only once it is clear that no INI
// file is in use, and TearDown, which also runs after a skip, deletes nothing while it is empty.
// Creating the key needs write access below HKEY_LOCAL_MACHINE.
class TestKey : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* file = std::getenv("VELTRANO_SETTINGS"); file && *file) GTEST_SKIP() << "VELTRANO_SETTINGS names a file";
        ASSERT_EQ(RegistryConfig::settingsPath(), "") << "an INI file takes the registry's place";
        // The random number keeps runs on one machine from sharing a key.
        name_ = L"SOFTWARE\\Karsholt Systems\\Veltrano Test " + std::to_wstring(std::random_device{}());
        HKEY key = nullptr;
        // The call creates the missing levels above the subkey too, so deleting the tree at name_
        // removes everything written here.
        ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, (name_ + L"\\Firmware Rev Bounds").c_str(), 0, nullptr, 0,
                                    KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        DWORD low = 0x0A;
        // All 32 bits set: read as a signed number this is -1, not 4294967295.
        DWORD negative = 0xFFFFFFFF;
        // Being an array, its sizeof counts the terminating null, which belongs to the stored size
        // of a registry string.
        const wchar_t text[] = L"0x1F";
        const wchar_t expandable[] = L"%SystemRoot%\\veltrano";
        ::RegSetValueExW(key, L"Type1Low", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&low), sizeof low);
        ::RegSetValueExW(key, L"Negative", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&negative), sizeof negative);
        ::RegSetValueExW(key, L"Type2High", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
        ::RegSetValueExW(key, L"Path", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expandable), sizeof expandable);
        ::RegSetValueExW(key, L"Binary", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&low), 1);
        ::RegCloseKey(key);
    }
    void TearDown() override {
        if (!name_.empty()) ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, name_.c_str());
    }
    std::string keyPath(const char* below = "") const {
        // Copying character by character is enough because the name is plain ASCII.
        std::string narrow(name_.begin(), name_.end());
        return "\\HKEY_LOCAL_MACHINE\\" + narrow + below;
    }

    std::wstring name_;
};

}  // namespace

TEST_F(TestKey, ValuesReadAsTheirTypesSayAndDefaultsStandForTheRest) {
    RegistryConfig config;
    ASSERT_EQ(config.setStorage(keyPath("\\Firmware Rev Bounds").c_str(), 0), 1);
    EXPECT_EQ(config.getValue("Type1Low", 0L), 10);
    EXPECT_EQ(config.getValue("type1low", 0L), 10);  // names in any case, as the registry has them
    EXPECT_EQ(config.getValue("Negative", 0L), -1);
    EXPECT_EQ(config.getValue("Type2High", 0L), 31);  // a number written as text
    EXPECT_EQ(config.getValue("Type1Low", std::string("none")), "10");
    // The expected path is built from the environment, so the test holds wherever Windows is
    // installed.
    char windows[MAX_PATH] = {};
    ::GetEnvironmentVariableA("SystemRoot", windows, MAX_PATH);
    EXPECT_EQ(config.getValue("Path", std::string()), std::string(windows) + "\\veltrano");
    EXPECT_EQ(config.getValue("Binary", std::string("none")), "none");  // no type the program reads
    EXPECT_EQ(config.getValue("Missing", 7L), 7);

    // A failed setStorage also leaves the former key behind: Type1Low now gives the default 3, not
    // 10.
    EXPECT_EQ(config.setStorage(keyPath("\\No Such Key").c_str(), 0), 0);
    EXPECT_EQ(config.getValue("Type1Low", 3L), 3);
    EXPECT_EQ(config.setStorage("\\HKEY_CURRENT_USER\\Software", 0), 0);
}

}  // namespace veltrano
