#pragma once

#include <string>

namespace veltrano {

// A sensor as the program tells one from another: its factory text 'F' and its version 'V'.
// A sensor swapped on the same port may share the version, never the factory text.
struct SensorIdentity {
    std::string factoryText;
    std::string version;

    bool operator==(const SensorIdentity& other) const = default;
};

}  // namespace veltrano
