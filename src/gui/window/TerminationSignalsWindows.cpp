// The Windows side of TerminationSignals: the window program has no console, so no console
// control event reaches it. Logging off or shutting down arrives as the session's end and as
// a close of the window, which Qt delivers and which take the window's own path.
#include "TerminationSignals.h"

namespace veltrano {

struct TerminationSignals::State {};

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::readPending() {}

}  // namespace veltrano
