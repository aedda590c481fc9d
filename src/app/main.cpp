// Veltrano: sets up a magnetostrictive position sensor over its set-up cable.
#include <QApplication>

#include "QtPrompter.h"
#include "VeltranoApp.h"
#include "core/platform/TimeScale.h"
#include "core/serial/SystemPortOpener.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    veltrano::TimeScale::loadFromEnvironment();
    QStringList arguments = QApplication::arguments();
    // Qt puts the program name first, so it is dropped before the rest are joined with spaces.
    arguments.removeFirst();

    veltrano::PortMap map;
    map.loadFromSettings();
    veltrano::QtPrompter prompter;
    // The application keeps a reference to the prompter, so the prompter is declared first and
    // outlives it.
    veltrano::VeltranoApp app(arguments.join(' '), prompter, std::make_unique<veltrano::SystemPortOpener>(map));
    int status = 0;
    if (app.initInstance() && app.mainFrame()) status = QApplication::exec();
    // Runs even when start-up ended early; the status is then 0.
    app.exitInstance();
    return status;
}
