/*
 * Runs the number parsers and the page helpers against small tables of inputs and expected
 * results. The parsing, padding and combo box tests call a helper and compare at once. The store
 * test needs more: a port opener that records the bytes, an open port, a detected sensor type and
 * a page that holds the link, set up in that order before the commit.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "AppTestSupport.h"
#include "gui/support/Platform.h"
#include "core/comm/SensorComm.h"
#include "gui/link/LinkOwnership.h"
#include "gui/pages/SensorPage.h"
#include "support/FakeSerialPort.h"

namespace veltrano {

using test::AppInstallation;

TEST(Platform, ParsesWhatUsersTypeWhateverTheSeparator) {
    // Reading stops at the first character that cannot continue the number: "3.2.1" gives 3.2 at
    // the second point, and "1e3" gives 1 because exponents are not read. Text without a leading
    // number gives 0.
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"12.5", 12.5}, {"12,5", 12.5}, {"-0,125", -0.125}, {" 7", 7.0}, {"3.2.1", 3.2},
                 {"", 0.0},      {"abc", 0.0},   {"+4", 4.0},         {"1e3", 1.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Platform::instance().intlAtof(c.text), c.value) << c.text;
    EXPECT_EQ(Platform::instance().hexToInt("ff"), 255u);
    EXPECT_EQ(Platform::instance().hexToInt("FFFE70"), 0xFFFE70u);
    EXPECT_EQ(Platform::instance().hexToInt("12G4"), 0x12u);
}

TEST(SensorPage, PadsTheDataStringFromTheLeft) {
    SensorPage page;
    struct Case {
        const char* data;
        int length;
        // Too short gains zeros in front, "1F" at length 6 getting four; too long loses its front,
        // "ABCDEFG" dropping the A.
        const char* padded;
    } cases[] = {{"1F", 6, "00001F"}, {"ABCDEFG", 6, "BCDEFG"}, {"", 2, "00"}, {"040018", 6, "040018"}};
    for (const auto& c : cases) {
        page.setDataString(c.data);
        page.padDataString(c.length);
        EXPECT_EQ(page.dataString(), c.padded) << c.data;
    }
}

TEST(SensorPage, TheStoreCommandFollowsTheSensorType) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    struct Case {
        const char* version;
        std::vector<uint8_t> written;
    } cases[] = {{"061504", {'C', 'N', '\r'}}, {"0A1819", {'E', 'N', '\r'}}, {"121A07", {'C', 'N', '\r'}}, {"FF0000", {}}};
    for (const auto& c : cases) {
        test::FakePortOpener opener;
        test::TestHost host;
        SensorComm comm(opener, host);
        LinkOwnership link(&comm);
        ASSERT_EQ(comm.openPort(1, 0), 1);
        comm.setVersion(c.version);
        comm.detectSensorType();
        SensorPage page;
        page.makeDialog(nullptr, &comm);
        page.setLinkOwnership(&link);
        link.setHolder(&page);
        page.commitParameters();
        // Read before events are processed, while a request just sent is still open; the bytes are
        // compared once it has cleared.
        EXPECT_EQ(link.outstanding(), !c.written.empty()) << c.version;  // for type 3 no completion follows
        EXPECT_TRUE(AppInstallation::waitFor([&] { return !link.outstanding(); }));
        EXPECT_EQ(opener.state->allWritten(), c.written) << c.version;
    }
}

TEST(SensorPage, ComboHelpersFindEntriesByTheirData) {
    QComboBox combo;
    EXPECT_EQ(selectComboItemByData(&combo, 5), 0);
    EXPECT_EQ(getComboItemData(&combo), -1);
    combo.addItem("five", 5);
    combo.addItem("ten", 10);
    combo.addItem("ten again", 10);
    EXPECT_EQ(selectComboItemByData(&combo, 10), 1);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(getComboItemData(&combo), 10);
    // A miss returns 0 and leaves the selection at index 1.
    EXPECT_EQ(selectComboItemByData(&combo, 7), 0);
    EXPECT_EQ(combo.currentIndex(), 1);
}

}  // namespace veltrano
