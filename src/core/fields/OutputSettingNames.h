#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OutputSettings.h"

namespace veltrano {

// The output settings by meaning, as the command line and reports name them:
// bits=25 code=gray direction=reverse resolution=0.005 mode=async skip=10 offset=12.5, and for
// type 2 extension=parity measurement=differential. Numbers are read and written with a point,
// whatever the desktop's language.
class OutputSettingNames {
public:
    struct Change {
        OutputChoices choices;
        std::optional<double> offsetMm;  // offset= given
    };

    // Whether `assignment` is NAME=VALUE with a known name and a value that name takes; the
    // reason otherwise. Checked before the sensor is touched.
    static std::optional<std::string> syntaxProblem(const std::string& assignment);
    // `read` changed by the assignments, for a sensor of `sensorType`; the reason when a name
    // is one this type does not have (or any assignment is malformed).
    static std::optional<std::string> change(const std::vector<std::string>& assignments, int sensorType,
                                             const OutputChoices& read, Change* result);
    // Every setting the type has with its value, in the order above.
    static std::vector<std::pair<std::string, std::string>> describe(const OutputSettings& settings);
    // "0.005": a resolution in mm from micrometres.
    static std::string millimetres(int micrometres);
    static std::string names(int sensorType);
};

}  // namespace veltrano
