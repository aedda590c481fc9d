/*
 * Measures silence from one time mark, which start and each valid sample move; start also forgets
 * earlier deliveries, so a restarted stream can be NeverStarted again.
 */
#include "StreamHealth.h"

namespace veltrano {

void StreamHealth::start(double seconds) {
    last_ = seconds;
    delivered_ = false;
}

void StreamHealth::validSample(double seconds) {
    last_ = seconds;
    delivered_ = true;
}

StreamHealth::State StreamHealth::at(double seconds) const {
    if (silentFor(seconds) <= limit_) return State::Delivering;
    return delivered_ ? State::Stopped : State::NeverStarted;
}

}  // namespace veltrano
