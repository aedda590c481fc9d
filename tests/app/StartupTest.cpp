/*
 * Tests how the program starts and ends: which serial port it takes from the command line or the
 * profile, what it tells the user when a sensor, port, language or help file is missing, and what
 * the profile holds after exit. The Startup tests build an AppInstallation, script its prompter,
 * sensors or profile, and make the app from it. Those settings have to be in place before
 * initInstance(), which already asks its questions and begins connecting. The connection finishes
 * later, so its outcome is awaited with waitFor(), and saved values are read back after
 * exitInstance().
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <QPushButton>

#include "AppTestSupport.h"
#include "gui/window/NoSensorHelp.h"
#include "gui/window/StartupOptions.h"
#include "gui/support/LanguageManager.h"
#include "core/comm/SensorComm.h"
#include "core/files/FileMessage.h"
#include "core/platform/SystemError.h"
#include "core/serial/PortMessage.h"
#include "support/SystemSays.h"

namespace veltrano {

using test::AppInstallation;

// The option may stand anywhere, counts in capitals only, and the first one wins. Up to two
// characters after the colon are read as a number that stops at the first non-digit: "/CP:123"
// gives 12, "/CP:1x" gives 1 and "/CP:x5" gives 0. Nothing after the colon counts as no option, so
// nullopt and port 0 are different results.
TEST(StartupOptions, TheComPortOptionTakesOneOrTwoDigits) {
    struct Case {
        const char* commandLine;
        std::optional<int> port;
    } cases[] = {
        {"", std::nullopt},         {"/CP:7", 7},          {"-x /CP:15x", 15},  {"/CP:1x", 1},
        {"/CP:x", 0},               {"/CP:123", 12},       {"/cp:7", std::nullopt}, {"run /CP:", std::nullopt},
        {"/CP:3 /CP:4", 3},         {"/CP:x5", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(StartupOptions::comPortOption(c.commandLine), c.port) << c.commandLine;
}

TEST(Startup, OpensThePortOfTheProfileAndConnectsByItself) {
    AppInstallation installation;
    auto app = installation.makeApp();
    ASSERT_TRUE(app->initInstance());
    MainFrame* frame = app->mainFrame();
    ASSERT_NE(frame, nullptr);
    // The test issues no command in between, so reaching state 3 shows that start-up connects on
    // its own.
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->commState() == 3; }));
    EXPECT_EQ(frame->currentPage(), 0);
    EXPECT_EQ(installation.pages[0]->shown, 1);
    EXPECT_EQ(app->sensorComm().getSensorType(), 2);
    EXPECT_TRUE(installation.prompter.shown.isEmpty()) << installation.prompter.shown.join("|").toStdString();
    app->exitInstance();
    EXPECT_EQ(AppInstallation::profileValue("COMPort"), 1);
    EXPECT_EQ(AppInstallation::profileValue("Language"), 1);
}

// A first start without a sensor: the page area says what to check and offers the port dialog
// and a new attempt, in the language in use, until a sensor answers and the first page shows.
TEST(Startup, WhenNoSensorAnswersThePageAreaSaysWhatToCheck) {
    AppInstallation installation;
    auto app = installation.makeApp();
    // The sensor has to be silent before initInstance(); otherwise it could answer the first
    // attempt and the help would not appear.
    installation.sensor(1)->setFault(SimFault::Silent);
    ASSERT_TRUE(app->initInstance());
    MainFrame* frame = app->mainFrame();
    // State 3 is reached with a silent sensor too, so it only says that the attempt is over. The
    // page index tells the outcome: -1 here, 0 once a sensor has answered.
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->commState() == 3; }));
    const NoSensorHelp* help = frame->noSensorHelp();
    EXPECT_EQ(frame->currentPage(), -1);
    ASSERT_TRUE(help->isVisible());
    EXPECT_TRUE(help->text().contains("COM1 (simulated sensor (type 2))")) << help->text().toStdString();
    EXPECT_TRUE(help->text().contains("cable")) << help->text().toStdString();
    // A widget can count as visible while it lies outside the area shown or has no size, so its
    // place is checked as well.
    EXPECT_TRUE(help->geometry().intersects(frame->clientArea()->rect()));

    // The language changes while the help is on show, so its text has to follow without a new
    // attempt to connect.
    LanguageManager::instance().loadLanguage(2);
    EXPECT_TRUE(help->text().startsWith("Auf COM1")) << help->text().toStdString();
    LanguageManager::instance().loadLanguage(1);

    installation.sensor(1)->setFault(SimFault::None);
    QPushButton* tryAgain = nullptr;
    // The button is found by its text in the language now loaded, which is why the lookup goes
    // through the catalogue and not a literal.
    for (QPushButton* button : help->findChildren<QPushButton*>())
        if (button->text() == LanguageManager::instance().string(109)) tryAgain = button;
    ASSERT_NE(tryAgain, nullptr);
    tryAgain->click();
    // State 3 may still hold from the failed attempt, so waiting for it alone could return at
    // once; page 0 proves the new attempt worked.
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->currentPage() == 0 && frame->commState() == 3; }));
    EXPECT_FALSE(help->isVisible());
    app->exitInstance();
}

// The system's words about an error follow the program's language, not the desktop's: the usual
// codes have texts of their own in each catalogue; others are quoted as the system gives them.
TEST(SystemErrors, SpeakTheProgramsLanguage) {
    AppInstallation installation;
    LanguageManager& language = LanguageManager::instance();
    // No app is made in this test, so it calls init() and shutDown() itself.
    language.init(QString(VELTRANO_TEST_SHARE_DIR) + "/", "Veltrano");
    struct Case {
        int code;
        const char* english;
        const char* german;
    } cases[] = {
        {ENOENT, "No such file or directory", "Datei oder Verzeichnis nicht gefunden"},
        {EACCES, "Permission denied", "Keine Berechtigung"},
        {EBUSY, "Device or resource busy", "Das Gerät oder die Ressource ist belegt"},
        {EIO, "Input/output error", "Eingabe-/Ausgabefehler"},
        {ENXIO, "No such device or address", "Kein solches Gerät oder keine solche Adresse"},
        {ENODEV, "No such device", "Kein passendes Gerät gefunden"},
        {EPERM, "Operation not permitted", "Die Operation ist nicht erlaubt"},
        {ENOTTY, "Inappropriate ioctl for device", "Unpassender IOCTL (I/O-Control) für das Gerät"},
        {EAGAIN, "Resource temporarily unavailable", "Die Ressource ist zur Zeit nicht verfügbar"},
        {ETIMEDOUT, "Connection timed out", "Die Wartezeit für die Verbindung ist abgelaufen"},
        {ENOSPC, "No space left on device", "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
        {EROFS, "Read-only file system", "Dateisystem nur lesbar"},
        {EEXIST, "File exists", "Die Datei existiert bereits"},
        {EISDIR, "Is a directory", "Ist ein Verzeichnis"},
        {ENOTDIR, "Not a directory", "Ist kein Verzeichnis"},
        {EINVAL, "Invalid argument", "Das Argument ist ungültig"},
    };
    for (const Case& c : cases) {
#ifdef _WIN32
        // A code without a catalogue text would be quoted in the system's own words, which need
        // not match the table.
        if (!SystemError::catalogueId(c.code)) continue;  // Windows' own codes
#endif
        ASSERT_EQ(language.loadLanguage(2), 1);
        QString german = language.format(PortMessage::of(101, "/dev/ttyUSB0", c.code));
        // A port message may go on with a hint after the system's words, as the port loop test
        // below shows, so this looks for them anywhere; the file message has to end with them.
        EXPECT_TRUE(german.contains(QString("Meldung des Systems: %1.").arg(c.german))) << german.toStdString();
        ASSERT_EQ(language.loadLanguage(1), 1);
        QString english = language.format(FileMessage::of(192, "/tmp/x.dat", c.code));
        EXPECT_TRUE(english.endsWith(QString("The system says: %1.").arg(c.english))) << english.toStdString();
    }
    // A code without a text of its own is quoted in the system's words.
    ASSERT_EQ(language.loadLanguage(2), 1);
    // E2BIG is not in the table. The expected words come from SystemError::text(), since they
    // depend on the system the test runs on.
    EXPECT_TRUE(language.format(FileMessage::of(192, "/tmp/x.dat", E2BIG))
                    .endsWith(QString::fromStdString("Meldung des Systems: " + SystemError::text(E2BIG) + ".")));
    language.shutDown();
}

TEST(Startup, WithoutAnInstallPathItStopsBeforeAnyLanguageLookUp) {
    AppInstallation installation({}, /*withPath=*/false);
    auto app = installation.makeApp();
    EXPECT_FALSE(app->initInstance());
    EXPECT_EQ(installation.prompter.shown,
              QStringList{"Unable to initialize language subsystem. Please reinstall application!"});
    // exitInstance() is called even though initInstance() failed, and the profile must still hold
    // port 1 afterwards.
    app->exitInstance();
    EXPECT_EQ(AppInstallation::profileValue("COMPort"), 1);
}

TEST(Startup, AMissingLanguageModuleEndsTheProgramWithItsCode) {
    AppInstallation installation;
    // The number stored here comes back in the message, and initInstance() returns false, unlike
    // after an Abort at the port question.
    AppInstallation::setProfileValue("Language", 4);
    auto app = installation.makeApp();
    EXPECT_FALSE(app->initInstance());
    EXPECT_EQ(installation.prompter.shown,
              QStringList{"Unable to load language DLL code language code 4. Please reinstall application!"});
}

TEST(Startup, ThePortLoopRetriesThenLetsTheUserChooseAnother) {
    AppInstallation installation;
    // The answers are used in order: COM7 fails, Retry makes it fail again, Ignore opens the port
    // dialog, and port 2 chosen there opens. That gives the five entries expected below.
    installation.prompter.answers = {Prompter::Retry, Prompter::Ignore};
    installation.prompter.ports = {2};
    auto app = installation.makeApp("/CP:7");
    ASSERT_TRUE(app->initInstance());
    ASSERT_NE(app->mainFrame(), nullptr);
#ifdef _WIN32
    const QString device = "\\\\.\\COM7";  // COM numbers are the system's own there
#else
    const QString device = "/dev/nonexistent-veltrano";
#endif
    // Error 2 is ENOENT and also Windows' code for a file not found, so one text serves both
    // systems.
    QString openFailure = "The serial port " + device + " cannot be opened (error 2).\n" +
                          QString::fromStdString(test::systemSays(ENOENT)) + "\nThe device is not there: is the cable's adapter plugged in? The port dialog (or veltrano-cli ports) lists the ports present.";
    QString question = "Communications port COM7 cannot be opened.\nAbort ends the program, Retry tries the port "
                       "again, Ignore lets you choose another port.";
    EXPECT_EQ(installation.prompter.shown,
              (QStringList{openFailure, question, openFailure, question, "<port dialog, COM7>"}));
    EXPECT_EQ(app->sensorComm().getPortNumber(), 2);
    EXPECT_FALSE(app->saveComPort());
    // 5 is neither the port asked for (7) nor the one opened (2), so a write of either on exit
    // would show.
    AppInstallation::setProfileValue("COMPort", 5);
    app->exitInstance();
    EXPECT_EQ(AppInstallation::profileValue("COMPort"), 5);  // "/CP:" keeps the profile's port
}

TEST(Startup, AbortEndsWithoutAWindowAndStillSavesTheSettings) {
    AppInstallation installation;
    AppInstallation::setProfileValue("COMPort", 7);
    auto app = installation.makeApp();
    // True does not promise a window: after an Abort mainFrame() is null, so a caller has to check
    // both.
    EXPECT_TRUE(app->initInstance());
    EXPECT_EQ(app->mainFrame(), nullptr);
    app->exitInstance();
    EXPECT_EQ(AppInstallation::profileValue("COMPort"), 1);  // no port was opened in this run
    EXPECT_EQ(AppInstallation::profileValue("Language"), 1);
}

TEST(Startup, MissingHelpFilesAreReportedAndStartUpGoesOn) {
    AppInstallation installation({}, true, /*withHelp=*/false);
    auto app = installation.makeApp();
    ASSERT_TRUE(app->initInstance());
    // Comparing the whole list also proves that the message comes once and that nothing else is
    // asked.
    EXPECT_EQ(installation.prompter.shown,
              QStringList{"The help files are not registered. Please reinstall the application."});
    EXPECT_NE(app->mainFrame(), nullptr);
}

TEST(Startup, APathWithoutATrailingSeparatorGetsOne) {
    AppInstallation installation({}, false);
    // The installation is made without a path so that this entry, which has no final separator, is
    // the one found. It must exist before installPath() is asked; initInstance() is not needed.
    test::ScopedSettings settings(std::string("[Karsholt Systems\\Veltrano]\nPath=") + VELTRANO_TEST_SHARE_DIR + "\n");
    auto app = installation.makeApp();
    EXPECT_EQ(app->installPath(), test::installedShareDir() + "/");
}

}  // namespace veltrano
