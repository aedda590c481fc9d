/*
 * Checks the sensor package list, the offset dialog and the unlock password without a main window.
 * Settings are written as ini text into an installation or settings object, and the code under
 * test reads them from there, so that object has to be made first and stay alive through the
 * checks. The dialogs are filled through their boxes and accepted directly, while a scripted
 * prompter collects what they would say to the user.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QApplication>
#include <QLineEdit>

#include "AppTestSupport.h"
#include "gui/support/LanguageManager.h"
#include "core/config/RegistryConfig.h"
#include "gui/pages/UnlockPassword.h"
#include "gui/dialogs/CalcOffsetDialog.h"
#include "core/config/SensorPackageList.h"

namespace veltrano {

namespace {

// Builds one settings section for each entry. The number is given apart from the position, so a
// test can leave a gap or repeat a name, and the values are text so that they reach the settings
// exactly as written.
QString packages(std::initializer_list<std::tuple<int, const char*, const char*, const char*>> entries) {
    QString text;
    // The number has to be filled in first: arg() takes the lowest place mark left, so another
    // order would put the values under the wrong keys.
    for (const auto& [n, name, se, zone] : entries)
        text += QStringLiteral("[Karsholt Systems\\Veltrano\\Package Parameters\\Package%1]\nName=%2\nSEDistance=%3\nInactiveZone=%4\n")
                    .arg(n).arg(name, se, zone);
    return text;
}

// Keeps the texts loaded for as long as it lives. The manager is shared by the whole process, so a
// test declares this before its dialogs, which are then destroyed before the shutdown.
struct Language {
    Language() {
        LanguageManager::instance().init(QString(VELTRANO_TEST_SHARE_DIR) + "/", "Veltrano");
        LanguageManager::instance().loadLanguage(1);
    }
    ~Language() { LanguageManager::instance().shutDown(); }
};

}  // namespace

TEST(SensorPackageList, StopsAtTheFirstGapAndKeepsTheLaterOfTwoNames) {
    test::AppInstallation installation(packages({{0, "Rod", "30", "63.5"}, {1, "Profile", "25", "50"},
                                                 {2, "Rod", "31", "64"}, {4, "Flat", "20", "40"}}));
    // Package 3 is missing, so "Flat" at 4 is not reached, and the "Rod" of package 2 (31, 64)
    // takes the place of the one at 0 (30, 63.5).
    SensorPackageList list;
    std::vector<std::tuple<std::string, double, double>> walked;
    std::string name;
    double se = 0, zone = 0;
    while (list.nextPackage(name, se, zone)) walked.emplace_back(name, se, zone);
    EXPECT_EQ(walked, (std::vector<std::tuple<std::string, double, double>>{{"Profile", 25, 50}, {"Rod", 31, 64}}));
    // The call that ended the loop has also set the walk back, so the next one delivers a package
    // again.
    EXPECT_EQ(list.nextPackage(name, se, zone), 1);  // the walk starts over
}

TEST(CalcOffsetDialog, ComputesTheOffsetForEitherDirection) {
    Language language;
    test::AppInstallation installation(packages({{0, "Rod", "30", "63.5"}}));
    test::ScriptedPrompter prompter;

    // Direction 0 needs the SE distance alone, so the other boxes are locked, and the offset is
    // that distance with its sign turned: 30.5 gives -30.5.
    CalcOffsetDialog near(nullptr, 0, 500.0, prompter);
    EXPECT_FALSE(near.strokeLengthBox()->isEnabled());
    EXPECT_FALSE(near.deadZoneBox()->isEnabled());
    near.seDistanceBox()->setText("30.5");
    near.accept();
    EXPECT_EQ(near.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(near.getOffset(), -30.5);

    // Direction 1 adds all three lengths: 30 + 500 + 63.5 = 593.5.
    CalcOffsetDialog far(nullptr, 1, 500.0, prompter);
    EXPECT_EQ(far.strokeLengthBox()->text(), "500.0");
    // Setting the index in code does not send activated, so the dialog has to fill its boxes on
    // the change of index itself.
    far.packageBox()->setCurrentIndex(far.packageBox()->findText("Rod"));
    EXPECT_EQ(far.seDistanceBox()->text(), "30.000");
    EXPECT_EQ(far.deadZoneBox()->text(), "63.500");
    far.accept();
    EXPECT_DOUBLE_EQ(far.getOffset(), 593.5);

    // A stroke length of 0 counts as not known and leaves the box empty instead of showing 0.0.
    CalcOffsetDialog empty(nullptr, 1, 0.0, prompter);
    EXPECT_TRUE(empty.strokeLengthBox()->text().isEmpty());
    empty.seDistanceBox()->setText("30");
    empty.strokeLengthBox()->setText("500");
    // Shown first, as isVisible() below would otherwise be false whether or not accept() had
    // closed the dialog.
    empty.show();
    empty.accept();
    EXPECT_EQ(prompter.shown.last(), "Please make a choice or enter a value here before applying the changes.");
    EXPECT_TRUE(empty.isVisible());  // stays open
    // The dead zone is the one box left empty, and the focus is moved there.
    EXPECT_EQ(empty.focusWidget(), empty.deadZoneBox());
}

// The derived keys below were computed apart from the program, with another PBKDF2 implementation.
TEST(UnlockPassword, MatchesItsDerivedKeyOrAnOlderDigestWhateverTheCase) {
    using R = UnlockPassword::Result;
    // A setting is a form name, an iteration count (in the PBKDF2 form only), a salt and a key in
    // hex, parted by colons. Mismatch means a well-formed setting and another password;
    // NotConfigured means the setting itself cannot be used. The row with 999 iterations is well
    // formed, but a different count derives a different key.
    struct Case {
        const char* setting;
        const char* entered;
        R expected;
    } cases[] = {
        {"pbkdf2-sha256:1000:5f1c9e2a7b3d4086:2633258794231cafa99a0f0eb57236b6907d6a21bc8d6af342d5d32dffae6746",
         "TrimBoxen", R::Match},
        {"pbkdf2-sha256:1000:5f1c9e2a7b3d4086:2633258794231CAFA99A0F0EB57236B6907D6A21BC8D6AF342D5D32DFFAE6746",
         "trimboxen", R::Match},
        {"pbkdf2-sha256:1000:5f1c9e2a7b3d4086:2633258794231cafa99a0f0eb57236b6907d6a21bc8d6af342d5d32dffae6746",
         "TRIMBOXE", R::Mismatch},
        {"pbkdf2-sha256:999:5f1c9e2a7b3d4086:2633258794231cafa99a0f0eb57236b6907d6a21bc8d6af342d5d32dffae6746",
         "TRIMBOXEN", R::Mismatch},
        // The form older installations hold still unlocks.
        {"sha256:5f1c9e2a7b3d4086:bab41dfb6dba1cd826cd78c3f1e484809f810c951eeb8aa296eaaafdedbcc829", "trimBOXEN",
         R::Match},
        {"sha256:5f1c9e2a7b3d4086:bab41dfb6dba1cd826cd78c3f1e484809f810c951eeb8aa296eaaafdedbcc829", "TRIMBOXE",
         R::Mismatch},
        // A value that is not one of the forms unlocks nothing, and costs no time.
        {"pbkdf2-sha256:0:5f1c9e2a7b3d4086:2633258794231cafa99a0f0eb57236b6907d6a21bc8d6af342d5d32dffae6746",
         "TRIMBOXEN", R::NotConfigured},
        {"pbkdf2-sha256:99999999999:5f1c:2633258794231cafa99a0f0eb57236b6907d6a21bc8d6af342d5d32dffae6746",
         "TRIMBOXEN", R::NotConfigured},
        {"pbkdf2-sha256:1000:5f1c9e2a7b3d4086:2633258794231cafa99a0f0eb57236b6907d6a21bc8d6af342d5d32dffae674",
         "TRIMBOXEN", R::NotConfigured},
        {"pbkdf2-sha256:1000:zz:2633258794231cafa99a0f0eb57236b6907d6a21bc8d6af342d5d32dffae6746", "TRIMBOXEN",
         R::NotConfigured},
        {"sha256:5f1c9e2a7b3d4086:TRIMBOXEN", "TRIMBOXEN", R::NotConfigured},
        {"TRIMBOXEN", "TRIMBOXEN", R::NotConfigured},
        {"", "", R::NotConfigured},
    };
    for (const auto& c : cases) {
        // Lives for one turn of the loop, so each case is checked against its own setting.
        test::ScopedSettings settings(std::string("[Karsholt Systems\\Veltrano]\nUnlockPassword=") + c.setting + "\n");
        EXPECT_EQ(UnlockPassword::check(c.entered), c.expected) << c.setting << " / " << c.entered;
    }
    // Here the entry is absent altogether, which counts as not configured too.
    test::ScopedSettings none("[Karsholt Systems\\Veltrano]\nPath=/x\n");
    EXPECT_EQ(UnlockPassword::check("TRIMBOXEN"), R::NotConfigured);
}

// The demo's settings have a password of their own (DemoSettingsTest).
TEST(UnlockPassword, TheShippedSettingsUnlockWithTheShippedPassword) {
    // The override holds for the whole process, so it is put back at the end. The check is an
    // EXPECT for that reason: an ASSERT would leave early and hand the path to later tests.
    std::string previous = RegistryConfig::settingsPathOverride();
    RegistryConfig::setSettingsPathOverride(std::string(VELTRANO_TEST_BUILD_DIR) + "/veltrano.ini");
    EXPECT_EQ(UnlockPassword::check("trimboxen"), UnlockPassword::Result::Match);
    RegistryConfig::setSettingsPathOverride(previous);
}

TEST(UnlockPassword, ANewSettingHasAFreshSaltAndUnlocksWithItsPassword) {
    // With salt and count given, the result can be compared as text. The salt comes out in lower
    // case whichever way it was passed in.
    EXPECT_EQ(UnlockPassword::settingFor("trimboxen", "5FE9DEDEDCD7413F", 1000),
              "pbkdf2-sha256:1000:5f1c9e2a7b3d4086:2633258794231cafa99a0f0eb57236b6907d6a21bc8d6af342d5d32dffae6746");
    // Without a salt each call draws its own, so the same password gives two different settings.
    QString first = UnlockPassword::settingFor("Schaltkasten");
    QString second = UnlockPassword::settingFor("Schaltkasten");
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.startsWith(QStringLiteral("pbkdf2-sha256:%1:").arg(UnlockPassword::kIterations))) << first.toStdString();
    // The way round: what settingFor writes is what check reads, and the case of the letters is
    // levelled on both sides.
    test::ScopedSettings settings("[Karsholt Systems\\Veltrano]\nUnlockPassword=" + first.toStdString() + "\n");
    EXPECT_EQ(UnlockPassword::check("SCHALTKASTEN"), UnlockPassword::Result::Match);
    EXPECT_EQ(UnlockPassword::check("Schaltkaste"), UnlockPassword::Result::Mismatch);
}

}  // namespace veltrano
