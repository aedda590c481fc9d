/*
 * Keeps one process-wide factor in an atomic, so one thread may change it while others scale their
 * waits; a wait takes the factor in force when it is computed.
 */
#include "TimeScale.h"

#include <atomic>
#include <cstdlib>

#include "../text/NumberText.h"

namespace veltrano {

namespace {
std::atomic<double> g_factor{1.0};
}

double TimeScale::factor() { return g_factor.load(); }

void TimeScale::setFactor(double factor) {
    // Zero, negative and NaN factors fail this test and leave the old one.
    if (factor > 0.0) g_factor.store(factor);
}

void TimeScale::loadFromEnvironment() {
    const char* text = std::getenv("VELTRANO_TIME_SCALE");
    if (!text) return;
    if (auto value = NumberText::parseDecimal(text)) setFactor(*value);
}

std::chrono::microseconds TimeScale::scaled(std::chrono::microseconds duration) {
    // The cast drops fractions: 15 µs at 0.1 gives 1.
    return std::chrono::microseconds(static_cast<long long>(duration.count() * factor()));
}

std::chrono::microseconds TimeScale::scaledMs(long milliseconds) {
    return scaled(std::chrono::milliseconds(milliseconds));
}

}  // namespace veltrano
