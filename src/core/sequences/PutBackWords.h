#pragma once

#include <optional>

#include "SensorIdentity.h"

namespace veltrano {

// Where the configuration words still to be put back into sensors are kept: one word for each
// sensor, entered before the continuous-output flag goes out and forgotten once the word is
// stored in the sensor again. The window program keeps them in the user's profile, so that a
// lost cable or the end of the program loses none; the command line keeps them for its run.
class PutBackWords {
public:
    virtual ~PutBackWords() = default;
    virtual std::optional<int> pendingWord(const SensorIdentity& sensor) const = 0;
    virtual void remember(const SensorIdentity& sensor, int word) = 0;
    virtual void forget(const SensorIdentity& sensor) = 0;
};

}  // namespace veltrano
