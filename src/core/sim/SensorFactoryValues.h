#pragma once

#include <map>
#include <string>

namespace veltrano {

// Believable factory contents of a sensor of each type (0, 1, 2): the fields the type has,
// each with the data text a read returns. Derived fields agree with the length, gradient
// and resolution fields as the sensor's own factory set-up leaves them.
class SensorFactoryValues {
public:
    static std::map<char, std::string> forType(int type);
    // The fields a sensor type has, in catalogue order.
    static std::string fieldIds(int type);
};

}  // namespace veltrano
