#pragma once

#include <map>
#include <memory>
#include <string>

namespace veltrano {

// A mechanical sensor package: its SE distance and its inactive (dead) zone, in mm.
struct SensorPackage {
    double seDistance = 0.0;
    double inactiveZone = 0.0;
};

// The sensor packages of the settings, keys "Package Parameters\Package0", "Package1", …;
// the walk stops at the first missing number, and a later package with the same name wins.
class SensorPackageList {
public:
    SensorPackageList();
    // The entry at the cursor, then the cursor moves on; 0 (and the cursor back to the start)
    // once every entry was returned.
    int nextPackage(std::string& name, double& seDistance, double& inactiveZone);
    size_t size() const { return packages_.size(); }

private:
    size_t cursor_ = 0;
    std::map<std::string, std::unique_ptr<SensorPackage>> packages_;
};

}  // namespace veltrano
