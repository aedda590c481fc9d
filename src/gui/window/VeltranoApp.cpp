/*
 * Takes the program from its stored settings to a main window on an open port, and writes port and
 * language back at the end. The constructor reads the install path, without which initInstance()
 * refuses to start. initInstance() then loads the language, which later prompts need, starts the
 * log, opens a port and creates the window. checkInstallation() goes through the same settings and
 * language steps but writes its findings to a stream and opens no port.
 */
#include "VeltranoApp.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "gui/support/Profile.h"
#include "gui/support/Prompter.h"
#include "StartupOptions.h"
#include "gui/support/UserPorts.h"
#include "gui/support/LanguageManager.h"
#include "core/comm/CommLogFile.h"
#include "core/config/RegistryConfig.h"
#include "core/platform/InstallLayout.h"
#include "core/text/TextFormat.h"

namespace veltrano {

namespace {
// Each code is also part of a value name: registerHelpFiles() reads Lang1, Lang2, Lang4, Lang8 and
// Lang16.
constexpr int kLanguageCodes[] = {1, 2, 4, 8, 16};
}

VeltranoApp::VeltranoApp(const QString& commandLine, Prompter& prompter, std::unique_ptr<PortOpener> opener,
                         MainFrame::PageFactory pageFactory)
    : commandLine_(commandLine),
      prompter_(prompter),
      opener_(std::move(opener)),
      pageFactory_(std::move(pageFactory)),
      host_(prompter),
      sensorComm_(*opener_, host_) {
    // If the settings cannot be opened, installPath_ stays empty, which initInstance() and
    // checkInstallation() take as a failure.
    RegistryConfig config;
    if (config.setStorage(RegistryConfig::kProductKey, 0) == 1) {
        installPath_ = QString::fromStdString(InstallLayout::resolve(config.getValue("Path", std::string())));
        long lines = config.getValue("LogLinesInMemory", static_cast<long>(kLogLinesInMemory));
        // A negative count would become a huge size_t, so it falls back to the default; 0 is
        // passed on as it is.
        logLinesInMemory_ = lines >= 0 ? static_cast<size_t>(lines) : kLogLinesInMemory;
    }
    // Paths end in a separator, so file names can be appended.
    if (!installPath_.isEmpty() && !installPath_.endsWith('/') && !installPath_.endsWith('\\')) installPath_ += '/';
}

// The order matters: exitRequests_ was given the window, and the window was given sensorComm_, so
// each goes before what it was given. The languages shut down after the window is gone. If
// start-up stopped before the window was made, the delete acts on null and does nothing.
VeltranoApp::~VeltranoApp() {
    exitRequests_.reset();
    delete mainFrame_.data();
    LanguageManager::instance().shutDown();
}

bool VeltranoApp::initInstance() {
    languageCode_ = Profile::getInt("Setup", "Language", 1);
    int port = Profile::getInt("Setup", "COMPort", 1);
    if (installPath_.isEmpty()) {
        // Literal English, because no catalogue is loaded yet to take the text from.
        prompter_.message(nullptr, QStringLiteral("Unable to initialize language subsystem. Please reinstall application!"));
        return false;
    }
    auto& language = LanguageManager::instance();
    language.init(installPath_, QStringLiteral("Veltrano"));
    if (language.loadLanguage(languageCode_) != 1) {
        prompter_.message(nullptr, QString::asprintf("Unable to load language DLL code language code %d. "
                                                     "Please reinstall application!", languageCode_));
        return false;
    }
    registerHelpFiles();
    // The option overrides the stored port for this run, and clearing saveComPort_ keeps
    // exitInstance() from storing it. With 1 stored and "/CP:3" given, port 3 is tried and the
    // profile keeps 1, even if the user picks another port in openPortLoop().
    if (auto option = StartupOptions::comPortOption(commandLine_)) {
        saveComPort_ = false;
        port = *option;
    }
    // Comes before the first openPort(), so the line limit and the file are already in place when
    // the port is tried.
    startLogFile();
    UserPorts::teach(*opener_);
    if (!openPortLoop(port)) return true;  // no window: the program ends normally
    // Closing hides the window and ends the event loop; the window is deleted with the
    // application, never from inside an event loop that something still waits in.
    mainFrame_ = new MainFrame(&sensorComm_, prompter_, pageFactory_);
    mainFrame_->setVexalEnvironment(opener_.get(), &host_);
    mainFrame_->create();
    exitRequests_ = std::make_unique<ExitRequests>(mainFrame_.data(), sensorComm_.getLog());
    // Without a window manager (a kiosk, a remote session) "maximised" means nothing: start at screen size.
    if (QScreen* screen = QGuiApplication::primaryScreen()) mainFrame_->resize(screen->availableGeometry().size());
    mainFrame_->showMaximized();
    return true;
}

// Stops at the first finding that makes the next ones impossible: no install path, or a language
// that does not load. Missing settings or a missing guide are reported and only make the final
// result false. Qt's own translation is looked up for codes other than 1 and does not affect the
// result.
bool VeltranoApp::checkInstallation(QTextStream& out) {
    // A file, or on Windows the registry key the installer wrote.
    QString settings = QString::fromStdString(RegistryConfig::settingsLocation());
    bool settingsFound = RegistryConfig().setStorage(RegistryConfig::kProductKey, 0) == 1;
    out << "settings:        " << QDir::toNativeSeparators(settings) << (settingsFound ? "" : "  (missing)") << "\n";
    out << "profile:         " << Profile::location() << "\n";
    languageCode_ = Profile::getInt("Setup", "Language", 1);
    out << "install path:    "
        << (installPath_.isEmpty() ? QStringLiteral("(none: \"Path\" is not set)") : QDir::toNativeSeparators(installPath_)) << "\n";
    if (installPath_.isEmpty()) return false;
    auto& language = LanguageManager::instance();
    language.init(installPath_, QStringLiteral("Veltrano"));
    bool loaded = language.loadLanguage(languageCode_) == 1;
    out << "language " << languageCode_ << ":      " << QDir::toNativeSeparators(language.catalogueFile(languageCode_))
        << (loaded ? "" : "  (cannot be loaded)") << "\n";
    if (!loaded) return false;
    registerHelpFiles();
    QString guide = language.helpFilePath(languageCode_);
    bool guideFound = !guide.isEmpty() && QFileInfo(guide).isReadable();
    out << "user guide:      " << (guide.isEmpty() ? QStringLiteral("(not registered)") : QDir::toNativeSeparators(guide))
        << (guideFound || guide.isEmpty() ? "" : "  (missing)") << "\n";
    if (languageCode_ != 1) {
        QString qt = language.qtTranslationFile();
        out << "Qt's own texts:  " << (qt.isEmpty() ? QStringLiteral("(not found: Qt's buttons stay in English)") : QDir::toNativeSeparators(qt)) << "\n";
    }
    return settingsFound && guideFound;
}

// Returns true only once a port is open. Retry tries the same port again, Ignore asks for another
// one, and any other answer, or no choice of port, gives up. If port 1 fails and the user picks 4,
// the next round tries 4 and a further question names 4.
bool VeltranoApp::openPortLoop(int port) {
    for (;;) {
        if (sensorComm_.openPort(port, 1) == 1) return true;
        QString question = QString::fromStdString(
            TextFormat::format(LanguageManager::instance().string(167).toStdString(), {(long long)port}));
        switch (prompter_.abortRetryIgnore(nullptr, question)) {
        case Prompter::Retry: break;
        case Prompter::Ignore: {
            std::optional<int> chosen = prompter_.choosePort(nullptr, port);
            if (!chosen) return false;
            UserPorts::teach(*opener_);  // the dialog may have added a device of the user's
            port = *chosen;
            break;
        }
        default: return false;
        }
    }
}

// The log goes to a file as it happens, so that it outlives the program; memory keeps only its newest lines.
void VeltranoApp::startLogFile() {
    CommLog* log = sensorComm_.getLog();
    log->setLineLimit(logLinesInMemory_);
    auto file = std::make_unique<CommLogFile>();
    int error = file->open(CommLogFile::defaultFolder());
    // Read before the move below, which leaves the file pointer null.
    std::string folder = file->folder();
    // Attached even when open() failed; the reason is then appended to the log itself.
    log->attachFile(std::move(file));
    if (error)
        log->append(TextFormat::printf("The log is not written to a file: the folder %s cannot be written. Error = %d",
                                       folder.empty() ? "(no home folder)" : folder.c_str(), error));
}

// Needs a loaded language, since its message comes from the catalogue; both callers load one
// first. A missing key is reported, but start-up goes on without help files.
void VeltranoApp::registerHelpFiles() {
    RegistryConfig config;
    std::string key = std::string(RegistryConfig::kProductKey) + "\\Help Files";
    if (config.setStorage(key.c_str(), 0) != 1) {
        prompter_.message(nullptr, LanguageManager::instance().string(238));
        return;
    }
    for (int code : kLanguageCodes) {
        std::string name = "Lang" + std::to_string(code);
        LanguageManager::instance().setHelpFile(code, QString::fromStdString(config.getValue(name.c_str(), std::string())));
    }
}

// Stores the language in use now rather than languageCode_, which holds the one read at start. It
// must run before the destructor, which shuts the LanguageManager down.
int VeltranoApp::exitInstance() {
    if (saveComPort_) Profile::writeInt("Setup", "COMPort", sensorComm_.getPortNumber());
    Profile::writeInt("Setup", "Language", LanguageManager::instance().getCurrentLanguage());
    return 0;
}

}  // namespace veltrano
