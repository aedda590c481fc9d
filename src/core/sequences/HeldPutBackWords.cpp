/*
 * Keeps the words in a plain list searched by sensor identity, with at most one entry for each
 * sensor.
 */
#include "HeldPutBackWords.h"

#include <algorithm>

namespace veltrano {

std::optional<int> HeldPutBackWords::pendingWord(const SensorIdentity& sensor) const {
    for (const Entry& entry : entries_)
        if (entry.sensor == sensor) return entry.word;
    return std::nullopt;
}

void HeldPutBackWords::remember(const SensorIdentity& sensor, int word) {
    // Dropping the old entry first keeps pendingWord from finding an outdated word ahead of the
    // new one.
    forget(sensor);
    entries_.push_back(Entry{sensor, word});
}

void HeldPutBackWords::forget(const SensorIdentity& sensor) {
    std::erase_if(entries_, [&sensor](const Entry& entry) { return entry.sensor == sensor; });
}

}  // namespace veltrano
