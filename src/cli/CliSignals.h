#pragma once

#include <functional>

namespace veltrano::cli {

// Turns SIGINT, SIGTERM and SIGHUP into a call on a thread of its own, where a run can be
// stopped safely (a signal handler itself may do next to nothing). The handler learns how many
// signals came: after the second it ends the program at once, saying what it leaves undone. On Windows the same handler hangs
// on the console's control events: Ctrl-C counts as SIGINT, Ctrl-Break and a closed console as SIGTERM.
class CliSignals {
public:
    using Handler = std::function<void(int signal, int count)>;
    // Call before any other thread starts, so that every thread leaves the signals to this one.
    static void install(Handler handler);
};

}  // namespace veltrano::cli
