#pragma once

namespace veltrano {

// Waits on the window thread for `milliseconds` (shortened by the time scale), keeping
// paint, timers and posted messages alive while user input waits.
void corvathProcessDelay(unsigned long milliseconds);

}  // namespace veltrano
