// The Windows side of CliSignals: the console's control events, which the system delivers on
// a thread of their own. Ctrl-C counts as SIGINT; Ctrl-Break and closing the console as SIGTERM.
#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "CliSignals.h"
#include "ExitCode.h"

namespace veltrano::cli {

namespace {

// The system ends the program this long after a closed console's event unless it ends first:
// time for the run to put the sensor back.
constexpr DWORD kCloseGraceMs = 4500;

CliSignals::Handler& installedHandler() {
    static CliSignals::Handler handler;
    return handler;
}

std::atomic<int> g_received{0};

BOOL WINAPI onConsoleEvent(DWORD event) {
    int signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    installedHandler()(signal, ++g_received);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) ::Sleep(kCloseGraceMs);
    return TRUE;
}

}  // namespace

void CliSignals::install(Handler handler) {
    installedHandler() = std::move(handler);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

}  // namespace veltrano::cli
