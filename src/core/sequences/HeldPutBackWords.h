#pragma once

#include <vector>

#include "PutBackWords.h"

namespace veltrano {

// Put-back words kept in memory for as long as the program runs.
class HeldPutBackWords : public PutBackWords {
public:
    std::optional<int> pendingWord(const SensorIdentity& sensor) const override;
    void remember(const SensorIdentity& sensor, int word) override;
    void forget(const SensorIdentity& sensor) override;

private:
    struct Entry {
        SensorIdentity sensor;
        int word = 0;
    };
    std::vector<Entry> entries_;
};

}  // namespace veltrano
