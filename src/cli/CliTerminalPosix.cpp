/*
 * Asks the terminal driver about standard input and switches its echo flag.
 */
#include <termios.h>
#include <unistd.h>

#include "CliTerminal.h"

namespace veltrano::cli {

bool CliTerminal::inputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

bool CliTerminal::setInputEcho(bool on) {
    termios settings{};
    if (::tcgetattr(STDIN_FILENO, &settings) != 0) return false;
    if (on) settings.c_lflag |= ECHO;
    else settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards input not yet read, so characters typed before the switch are
    // dropped.
    return ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings) == 0;
}

}  // namespace veltrano::cli
