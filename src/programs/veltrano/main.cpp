// Veltrano: sets up a magnetostrictive position sensor over its set-up cable.
#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>

#include "gui/support/ConsolePrompter.h"
#include "gui/support/QtPrompter.h"
#include "gui/window/VeltranoApp.h"
#include "core/config/RegistryConfig.h"
#include "core/platform/TimeScale.h"
#include "core/ports/SystemPortOpener.h"
#include "core/text/ProgramVersion.h"

namespace {

const char* const kUsage = R"(Usage: veltrano [/CP:N] [options]

Sets up a magnetostrictive position sensor with an SSI output over its RS-232 set-up cable.

  /CP:N                 use COM port N for this run (one or two digits); the port is then
                        not kept as the one to open next time
  --check-installation  say where the settings, the texts and the user guide were found,
                        then end (status 1 when one of them is missing)
  -h, --help            show this text and end
  --version             show the version and end

Qt's own options (for example -platform offscreen) are taken too.

SIGTERM, SIGINT and SIGHUP end the program as closing its window does: the work under way
finishes and the sensor is left in order first. A second signal ends it at once and says
what it left undone. After a signal the exit status is 128 plus its number.

Files:
  PREFIX/etc/veltrano/veltrano.ini (/etc/veltrano/veltrano.ini when PREFIX is /usr)
                        the installation's settings: install path, feature flags,
                        firmware revision bounds, sensor packages, port map
  ~/.config/Karsholt Systems/Veltrano.conf
                        your own choices: language, last port, your own
                        ports (section Ports), last folder
  ~/.local/state/veltrano/veltrano-*.log
                        each run's communication log, written as it happens
                        (in $XDG_STATE_HOME/veltrano when that is set); the last ten are kept

Environment:
  VELTRANO_SETTINGS     another settings file (the demo brings its own)
  VELTRANO_PROFILE      another file for your own choices (so does the demo)
)";

bool hasArgument(int argc, char** argv, const char* wanted) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], wanted) == 0) return true;
    return false;
}

// The installation switches the sensor's power by hand, not through the cable.
bool manualPowerMode() {
    veltrano::RegistryConfig config;
    return config.setStorage(veltrano::RegistryConfig::kProductKey, 0) == 1 && config.getValue("ManualPowerMode", 0L) == 1;
}

// Says where the installation's files were found: on the console, so without a display.
int checkInstallation(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    veltrano::PortMap map;
    map.loadFromSettings();
    veltrano::ConsolePrompter console;
    veltrano::VeltranoApp app(QString(), console, std::make_unique<veltrano::SystemPortOpener>(map));
    QTextStream out(stdout);
    return app.checkInstallation(out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // These need no display, so they are answered before Qt looks for one.
    if (hasArgument(argc, argv, "--help") || hasArgument(argc, argv, "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (hasArgument(argc, argv, "--version")) {
        std::printf("veltrano %s\n", veltrano::ProgramVersion::text().c_str());
        return 0;
    }
    if (hasArgument(argc, argv, "--check-installation")) return checkInstallation(argc, argv);
    // The window's class (WM_CLASS) is the application's name, and its Wayland id the desktop
    // file's: both as the menu entry names them (StartupWMClass), so that docks and task bars
    // link the window to its entry.
    QCoreApplication::setApplicationName(QStringLiteral("Veltrano"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.karsholt.Veltrano"));
    QApplication application(argc, argv);
    veltrano::TimeScale::loadFromEnvironment();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    veltrano::PortMap map;
    map.loadFromSettings();
    veltrano::QtPrompter prompter;
    auto opener = std::make_unique<veltrano::SystemPortOpener>(map);
    opener->setSimulatedPowerByHand(manualPowerMode());
    veltrano::VeltranoApp app(arguments.join(' '), prompter, std::move(opener));
    int status = 0;
    if (app.initInstance() && app.mainFrame()) status = app.exitStatus(QApplication::exec());
    app.exitInstance();
    return status;
}
