#pragma once

namespace veltrano::cli {

// The console that standard input may come from: whether it is one, and its echo of typed
// characters, which a password prompt turns off.
class CliTerminal {
public:
    static bool inputIsTerminal();
    // Turns echo off or back on; false when standard input is no terminal.
    static bool setInputEcho(bool on);
};

}  // namespace veltrano::cli
