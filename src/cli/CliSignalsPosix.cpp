/*
 * Blocks the stop signals in the calling thread, then lets one detached thread collect them with
 * sigwait and run the handler as ordinary code.
 */
#include <pthread.h>
#include <signal.h>

#include <thread>

#include "CliSignals.h"

namespace veltrano::cli {

void CliSignals::install(Handler handler) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);  // the terminal closed
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // inherited by every thread made from here on
    std::thread([stopSignals, handler = std::move(handler)] {
        for (int received = 0;;) {
            int signal = 0;
            // A failed wait is retried without being counted, so the handler's first call has
            // count 1.
            if (sigwait(&stopSignals, &signal) != 0) continue;
            handler(signal, ++received);
        }
    }).detach();
}

}  // namespace veltrano::cli
