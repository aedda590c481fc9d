/*
 * Tests the parts around the pages: the status bar with its light, the port dialog, the window
 * layout, the menu, the help window and the about box. Tests of single widgets set up an
 * AppInstallation and load the language catalogue themselves, ending with shutDown(). Tests of the
 * menu and the main window start the program and act on its frame, mostly by sending it command
 * ids through onCommand. They share the one LanguageManager instance, so the language in use is
 * state that every text check depends on.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTextBrowser>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "DialogWatch.h"
#include "gui/dialogs/AboutDialog.h"
#include "gui/dialogs/ComPortDialog.h"
#include "gui/dialogs/SerialDevicesDialog.h"
#include "gui/window/CommandIds.h"
#include "gui/window/MainFrameLayout.h"
#include "gui/window/MainMenu.h"
#include "gui/window/StatusBarLed.h"
#include "gui/support/Profile.h"
#include "gui/support/UserPorts.h"
#include "gui/support/SerialPortComboBox.h"
#include "core/ports/SystemPortOpener.h"
#include "gui/support/BaseMenu.h"
#include "gui/support/HelpBrowser.h"
#include "gui/support/LanguageManager.h"
#include "core/comm/SensorComm.h"

namespace veltrano {

using test::AppInstallation;

// The light has four states: -1 is grey, 1 is steady green, and 0 and 2 both flash between red and
// grey, beginning with red.
TEST(StatusBarLed, TheLedGoesGreyGreenOrFlashesRed) {
    AppInstallation installation;  // for the catalogue
    LanguageManager::instance().init(QString(VELTRANO_TEST_SHARE_DIR) + "/", "Veltrano");
    ASSERT_EQ(LanguageManager::instance().loadLanguage(1), 1);
    QWidget parent;
    StatusBarLed bar(&parent);
    EXPECT_EQ(bar.ledState(), -1);
    bar.setLed(0);
    EXPECT_TRUE(bar.flashing());
    EXPECT_EQ(bar.shownImage(), StatusBarLed::Shown::Red);
    EXPECT_EQ(bar.flashInterval(), 500);
    // The tick is called by hand. No event loop runs in this test, so the 500 ms timer cannot add
    // a tick of its own between two checks.
    bar.flashTick();
    EXPECT_EQ(bar.shownImage(), StatusBarLed::Shown::Grey);
    bar.setLed(0);  // the same state: the flashing goes on undisturbed
    // A restarted flash would show red again here, as it did after the first setLed(0).
    EXPECT_EQ(bar.shownImage(), StatusBarLed::Shown::Grey);
    bar.flashTick();
    EXPECT_EQ(bar.shownImage(), StatusBarLed::Shown::Red);
    bar.setLed(1);
    EXPECT_FALSE(bar.flashing());
    EXPECT_EQ(bar.shownImage(), StatusBarLed::Shown::Green);
    bar.setLed(2);
    EXPECT_TRUE(bar.flashing());
    EXPECT_EQ(bar.shownImage(), StatusBarLed::Shown::Red);
    bar.setLed(-1);
    EXPECT_EQ(bar.shownImage(), StatusBarLed::Shown::Grey);
    EXPECT_EQ(bar.ledState(), -1);

    // The three panes fill the width exactly: 20 + 850 + 130 = 1000.
    EXPECT_EQ(StatusBarLed::paneWidths(1000), (QList<int>{20, 850, 130}));
    // Port 0 stands for no port at all, so it gets words instead of a COM number.
    bar.setPort(0);
    EXPECT_EQ(bar.portText(), "No Port");
    bar.setPort(12);
    EXPECT_EQ(bar.portText(), "COM12");
    LanguageManager::instance().shutDown();
}

// The port dialog and its list of devices speak the language in use, down to the words that say
// where a COM number leads.
TEST(PortDialog, SpeaksTheLanguageInUse) {
    AppInstallation installation;  // COM1 simulated, COM7 a device mapped in the settings
    LanguageManager& language = LanguageManager::instance();
    language.init(QString(VELTRANO_TEST_SHARE_DIR) + "/", "Veltrano");
    // English comes last, so that it is the language loaded when the check after the loop compares
    // a literal text. Both dialogs are built anew in each pass, after the language has been
    // loaded.
    for (int code : {2, 1}) {
        ASSERT_EQ(language.loadLanguage(code), 1);
        ComPortDialog ports(nullptr, 1);
        auto* devicesButton = qobject_cast<QPushButton*>(ports.getControl(3));
        ASSERT_NE(devicesButton, nullptr);
        EXPECT_EQ(devicesButton->text(), language.string(391));
        auto* list = qobject_cast<QComboBox*>(ports.getControl(1001));
        ASSERT_NE(list, nullptr);
        // The item data is the COM number. If a port were not listed, findData would give -1 and
        // itemText an empty string, which the message then shows.
        EXPECT_TRUE(list->itemText(list->findData(1)).contains(language.string(392))) << list->itemText(list->findData(1)).toStdString();
        EXPECT_TRUE(list->itemText(list->findData(7)).contains(language.string(393))) << list->itemText(list->findData(7)).toStdString();
        SerialDevicesDialog devices(nullptr);
        EXPECT_EQ(devices.windowTitle(), language.string(394));
        EXPECT_EQ(devices.table()->horizontalHeaderItem(4)->text(), language.string(399));
    }
    EXPECT_EQ(language.string(391), "Device Manager");
    language.shutDown();
}

// Any device path is a port: a stable USB name listed by the dialog, or one typed in, gets a
// number of the user's own in the profile, and the program's port opener reaches it.
TEST(PortDialog, TakesAnyDevicePathAndKeepsItForTheUser) {
    AppInstallation installation;  // COM1 simulated, COM7 a device mapped in the settings
    LanguageManager::instance().init(QString(VELTRANO_TEST_SHARE_DIR) + "/", "Veltrano");
    ASSERT_EQ(LanguageManager::instance().loadLanguage(1), 1);
    // This folder takes the place of the system's folder of stable device names; the dialog gets
    // its path as the third argument.
    QTemporaryDir byId;
    const QString cable = byId.filePath("usb-Maker_Cable_A1-if00-port0");
    // A symbolic link may point to a device that does not exist, so no adapter has to be plugged
    // in for this.
    ASSERT_TRUE(QFile::link("/dev/ttyUSB9", cable));

    // One choice in the dialog and its outcome. A refused entry leaves the port the dialog was
    // opened with, which is 1, so that is the number expected there.
    struct Case {
        QString typed;  // empty: the listed stable name is chosen
        bool accepted;
        int port;
    } cases[] = {
        {QString(), true, UserPorts::kFirstNumber},
        {cable, true, UserPorts::kFirstNumber},  // the same device keeps its number
        {"/dev/pts/77", true, UserPorts::kFirstNumber + 1},
        {"com5", true, 5},
        {"ttyUSB0", false, 1},
        {"COM999", false, 1},
    };
    // The order of the cases matters, because each dialog finds what the earlier ones stored. The
    // cable gets 97 in the first case and keeps it in the second, so the pseudo terminal gets 98
    // in the third.
    for (const Case& c : cases) {
        ComPortDialog dialog(nullptr, 1, byId.path());
        SerialPortComboBox* list = dialog.portList();
        if (c.typed.isEmpty()) {
            // An entry without a number begins with the device path, so a match on the start finds
            // it.
            int listed = list->findText(cable, Qt::MatchStartsWith);
            ASSERT_GE(listed, 0) << "the stable name is listed";
            EXPECT_TRUE(list->itemText(listed).contains("/dev/ttyUSB9")) << list->itemText(listed).toStdString();
            list->setCurrentIndex(listed);
        } else {
            list->setEditText(c.typed);
        }
        // accept() closes the dialog with Accepted only if the entry can be used; otherwise the
        // result stays at its initial Rejected and problem() holds the reason.
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.typed.toStdString();
        EXPECT_EQ(dialog.selectedPort(), c.port) << c.typed.toStdString();
        EXPECT_EQ(dialog.problem().isEmpty(), c.accepted) << c.typed.toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(dialog.problem().contains(c.typed)) << dialog.problem().toStdString();
        }
    }
    EXPECT_EQ(Profile::getString("Ports", "COM97"), cable);
    EXPECT_EQ(Profile::getString("Ports", "COM98"), "/dev/pts/77");

    // Opened on the number just given out, the dialog must lead from 97 back to the cable.
    ComPortDialog again(nullptr, UserPorts::kFirstNumber, byId.path());
    EXPECT_TRUE(again.portList()->currentText().contains(cable)) << again.portList()->currentText().toStdString();
    EXPECT_TRUE(again.portList()->currentText().contains(LanguageManager::instance().string(503)));
    EXPECT_EQ(again.portList()->findText(cable, Qt::MatchStartsWith), -1) << "listed once, with its number";

    // The opener starts with an empty map, so the names it knows afterwards can only come from
    // teach(). The braces matter: with parentheses the line would declare a function.
    SystemPortOpener opener{PortMap()};
    UserPorts::teach(opener);
    EXPECT_EQ(opener.deviceName(97), cable.toStdString());
    EXPECT_EQ(opener.deviceName(98), "/dev/pts/77");
    LanguageManager::instance().shutDown();
}

TEST(MainFrameLayout, SplitsTheClientAreaByFifthsAndTenths) {
    // The list takes a fifth of the width, 1000 / 5 = 200. The page takes nine tenths of the
    // client height, 701 * 9 / 10 = 630 rounded down, and the button gets what is left above the
    // status bar, 680 - 630 = 50.
    MainFrameLayout layout = MainFrameLayout::compute(QRect(0, 0, 1000, 701), 680);
    EXPECT_EQ(layout.navigation, QRect(0, 0, 200, 680));
    EXPECT_EQ(layout.page, QRect(200, 0, 800, 630));
    EXPECT_EQ(layout.refreshButton, QRect(200, 630, 800, 50));
    // Here the fractions do not come out even: 999 / 5 gives 199 and the page gets the remaining
    // 800, so no column is lost. Its height follows from the client height, 99 * 9 / 10 = 89, not
    // from the 80 given as the status bar's top.
    MainFrameLayout odd = MainFrameLayout::compute(QRect(0, 0, 999, 99), 80);
    EXPECT_EQ(odd.page, QRect(199, 0, 800, 89));
}

namespace {

struct Window : test::RunningApp {
    using RunningApp::RunningApp;
    // Popups are counted from 0 in menu order; the tests use 1 for View, 2 for the languages and 3
    // for the sensor commands.
    BaseMenu* popup(int index) { return frame->menu()->popups().at(static_cast<size_t>(index)); }
};

}  // namespace

TEST(MainWindow, TheWindowLaysItsPartsOutByTheRule) {
    Window window;
    window.frame->resize(1000, 760);
    // Lets the resize and the layout that follows it be processed before geometries are read.
    QTest::qWait(20);
    QRect client = window.frame->clientArea()->rect();
    int statusTop = window.frame->statusBar()->geometry().top();
    // The expectation is computed from the sizes the window really got, since the heights of menu
    // and status bar depend on style and font.
    MainFrameLayout expected = MainFrameLayout::compute(client, statusTop);
    EXPECT_EQ(window.frame->navigationList()->geometry(), expected.navigation);
    EXPECT_EQ(window.frame->refreshButton()->geometry(), expected.refreshButton);
    EXPECT_EQ(window.frame->page(0)->geometry(), expected.page);
    EXPECT_EQ(window.frame->pageCount(), 5);
    EXPECT_EQ(window.frame->navigationList()->count(), 5);
}

TEST(MainWindow, TheTemperaturePageIsListedOnlyWhenEnabled) {
    Window window("EnableTempComp=1\n");
    EXPECT_EQ(window.frame->pageCount(), 6);
    // The list counts from 0, so item 5 is the sixth entry, the one the setting adds.
    EXPECT_EQ(window.frame->navigationList()->item(5)->text(), "Temperature Compensation");
}

TEST(MainMenu, ItemStatesFollowLanguagesAndSensorType) {
    Window window;
    BaseMenu* languages = window.popup(2);
    // Item states are brought up to date one popup at a time, so the popup in question has to be
    // updated before its actions are read.
    window.frame->menu()->updateStates(languages);
    auto state = [&](int id) {
        QAction* action = window.frame->menu()->action(id);
        return std::make_pair(action->isEnabled(), action->isChecked());
    };
    // Installed here: English (1) and German (2); English in use.
    EXPECT_EQ(state(ID_LANGUAGE_1), std::make_pair(true, true));
    EXPECT_EQ(state(ID_LANGUAGE_2), std::make_pair(true, false));
    // Languages that are not installed keep their entries, but greyed and without a check mark.
    for (int id : {ID_LANGUAGE_4, ID_LANGUAGE_8, ID_LANGUAGE_16}) EXPECT_EQ(state(id), std::make_pair(false, false));
    BaseMenu* sensor = window.popup(3);
    window.frame->menu()->updateStates(sensor);
    EXPECT_TRUE(window.frame->menu()->action(ID_SENSOR_CMD_E)->isEnabled());
    EXPECT_TRUE(window.frame->menu()->action(ID_BACKUP_PARAMS)->isEnabled());
    // The View popup holds the refresh item alone without the Vexal display.
    EXPECT_EQ(window.popup(1)->actions().size(), 1);
    // action() gives null for a command that has no entry, so the state lambda above may only be
    // used with ids that are in the menu.
    EXPECT_EQ(window.frame->menu()->action(ID_VEXAL_INTERFACE), nullptr);
}

TEST(MainMenu, TypeOneSensorsGreyTheSensorCommands) {
    // The command line picks COM2, where the simulated sensor is of type 1; the assertion after it
    // makes sure of that before any menu state is judged.
    Window window({}, "/CP:2");
    ASSERT_EQ(window.app->sensorComm().getSensorType(), 1);
    window.frame->menu()->updateStates(window.popup(3));
    EXPECT_FALSE(window.frame->menu()->action(ID_SENSOR_CMD_E)->isEnabled());
    EXPECT_FALSE(window.frame->menu()->action(ID_SENSOR_CMD_Q)->isEnabled());
    // Manual communication stays available, so only the sensor commands depend on the type.
    EXPECT_TRUE(window.frame->menu()->action(ID_MANUAL_COMM)->isEnabled());
}

TEST(MainMenu, TheVexalEntryComesWithItsFlag) {
    Window window("EnableVexal=1\n");
    EXPECT_EQ(window.popup(1)->actions().size(), 3);
    EXPECT_EQ(window.frame->menu()->action(ID_VEXAL_INTERFACE)->text(), "&Vexal Interface");
}

TEST(MainMenu, ALanguageEntrySwitchesTheWholeWindowAndIsKept) {
    Window window;
    window.frame->onCommand(ID_LANGUAGE_2);
    EXPECT_EQ(LanguageManager::instance().getCurrentLanguage(), 2);
    EXPECT_EQ(window.frame->navigationList()->item(0)->text(), "Sensorinformation");
    EXPECT_EQ(window.frame->refreshButton()->text(), "Aktualisieren");
    EXPECT_EQ(window.frame->menu()->action(ID_EXIT)->text(), "&Beenden");
    // This message was on show before the switch, so texts already displayed have to be translated
    // again, not just those that come later.
    EXPECT_EQ(window.frame->statusBar()->message(), "Verbindung aufgebaut");
    window.frame->onCommand(ID_LANGUAGE_8);  // not installed: nothing changes
    EXPECT_EQ(LanguageManager::instance().getCurrentLanguage(), 2);
    window.app->exitInstance();
    // Read after exitInstance(), so this is the value the next start will find.
    EXPECT_EQ(AppInstallation::profileValue("Language"), 2);
}

TEST(MainMenu, TheHelpCommandShowsTheGuideOfTheLanguageInTheProgram) {
    Window window;
    window.frame->onCommand(ID_HELP_CONTENTS);
    HelpBrowser* help = HelpBrowser::instance();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // Only the end of the path is compared, because the folder before it depends on where the test
    // installation lies.
    EXPECT_TRUE(help->browser()->source().toLocalFile().endsWith("help/en/index.html"));
    EXPECT_TRUE(help->browser()->toPlainText().contains("Veltrano User Guide"));
    window.frame->onCommand(ID_LANGUAGE_2);
    window.frame->onCommand(ID_HELP_CONTENTS);
    EXPECT_EQ(HelpBrowser::instance(), help);  // the one window, now with the German guide
    EXPECT_TRUE(help->browser()->source().toLocalFile().endsWith("help/de/index.html"));
    EXPECT_EQ(help->windowTitle(), "Veltrano-Benutzerhandbuch");
    // The guide replaced below is that of language 1, so language 1 has to be the one in use. The
    // help window is closed first, so that the later check can tell that a missing guide does not
    // open it.
    window.frame->onCommand(ID_LANGUAGE_1);
    help->close();
    // A guide that is not there is named, so that it can be found.
    LanguageManager::instance().setHelpFile(1, "help/xx/missing.html");
    window.frame->onCommand(ID_HELP_CONTENTS);
    QString expected = QString("The user guide %1 cannot be read (error 2). Please reinstall the application.")
                           .arg(QDir::toNativeSeparators(test::installedShareDir() + "/help/xx/missing.html"));
    EXPECT_EQ(window.installation.prompter.shown.last(), expected);
    EXPECT_FALSE(help->isVisible());
    LanguageManager::instance().setHelpFile(1, QString());
    window.frame->onCommand(ID_HELP_CONTENTS);
    EXPECT_EQ(window.installation.prompter.shown.last(), "The user guide for language 1 cannot be shown (error 1, detail 0).");
}

TEST(MainMenu, QtsOwnButtonsSpeakTheChosenLanguage) {
    Window window;
    // The boxes are made anew on each call, because Qt looks up the text of a standard button when
    // it creates the button.
    auto buttonTexts = [] {
        QMessageBox box(QMessageBox::Warning, "", "", QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::Cancel);
        QDialogButtonBox bar(QDialogButtonBox::Close);
        QStringList texts{box.button(QMessageBox::Retry)->text(), box.button(QMessageBox::Ignore)->text(),
                          box.button(QMessageBox::Cancel)->text(), bar.button(QDialogButtonBox::Close)->text()};
        return texts.replaceInStrings("&", "");  // mnemonics depend on the desktop
    };
    QStringList english = buttonTexts();
    window.frame->onCommand(ID_LANGUAGE_2);
    EXPECT_EQ(buttonTexts(), QStringList({"Wiederholen", "Ignorieren", "Abbrechen", "Schließen"}));
    EXPECT_TRUE(LanguageManager::instance().qtTranslationFile().endsWith("qtbase_de.qm"));
    // Qt's built-in texts are English, so going back means taking the German translation out, not
    // loading another one.
    window.frame->onCommand(ID_LANGUAGE_1);
    EXPECT_EQ(buttonTexts(), english);
    EXPECT_EQ(LanguageManager::instance().qtTranslationFile(), "");
}

TEST(MainMenu, TheAboutBoxShowsTheVersionCopyrightLicenceAndQt) {
    Window window;
    QString version, title, legal;
    // Has to be set up before the command is sent. The callback reads the texts while the dialog
    // exists and then closes it; the checks below use the copies.
    test::whenDialogShows<AboutDialog>([&](AboutDialog* about) {
        version = qobject_cast<QLineEdit*>(about->getControl(1039))->text();
        title = about->windowTitle();
        legal = about->legalText();
        about->accept();
    });
    window.frame->onCommand(ID_ABOUT);  // opens without a loop of its own
    ASSERT_TRUE(test::AppInstallation::waitFor([&] { return !version.isEmpty(); }));
    EXPECT_EQ(version, "1.06");
    EXPECT_EQ(title, "About Karsholt Veltrano");
    // The licence text names two Qt versions: qVersion() is the library loaded at run time,
    // QT_VERSION_STR the one compiled against. They can differ.
    EXPECT_EQ(legal, QString("© 2026 Karsholt Systems. All rights reserved.\n"
                             "Licensed for use under the licence agreement with Karsholt Systems.\n"
                             "Uses Qt %1 (built with Qt %2) under the GNU Lesser General Public License, version 3.")
                         .arg(qVersion(), QT_VERSION_STR));
}

}  // namespace veltrano

namespace veltrano {

TEST(MainMenu, ALanguageSwitchAlsoRedecodesTheInformationShown) {
    test::AppInstallation installation;
    // The real pages are needed here, because the texts under test are decoded from what the
    // sensor answered.
    auto app = installation.makeApp({}, /*realPages=*/true);
    ASSERT_TRUE(app->initInstance());
    MainFrame* frame = app->mainFrame();
    auto* table = frame->findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(AppInstallation::waitFor([&] { return table->item(17, 1)->text() == "0003E8"; }));
    EXPECT_EQ(table->item(0, 1)->text(), "25 Bit, Binary Code");
    // The page must have finished its read, so that the switch meets a final status it can
    // translate.
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->statusBar()->message() == "Done"; }));
    frame->onCommand(ID_LANGUAGE_2);
    // Checked straight after the command without waiting, so the new texts must be in place when
    // onCommand returns.
    EXPECT_EQ(table->item(0, 1)->text(), "25 Bit, Binärcode");
    EXPECT_EQ(frame->statusBar()->message(), "Fertig");  // the page's last status follows too
    EXPECT_EQ(table->item(0, 0)->text(), "Datenformat");
    // The language manager outlives this test's program, so English is put back for whatever runs
    // next.
    frame->onCommand(ID_LANGUAGE_1);
}

}  // namespace veltrano
