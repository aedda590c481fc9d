/*
 * Uses the console mode both as the test for a console and as the place where echo is switched.
 */
#include <windows.h>

#include "CliTerminal.h"

namespace veltrano::cli {

bool CliTerminal::inputIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool CliTerminal::setInputEcho(bool on) {
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!::GetConsoleMode(input, &mode)) return false;
    // Only the echo bit changes; the other input mode bits keep their values.
    mode = on ? (mode | ENABLE_ECHO_INPUT) : (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    return ::SetConsoleMode(input, mode) != 0;
}

}  // namespace veltrano::cli
