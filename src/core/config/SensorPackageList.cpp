/*
 * Loads the numbered package keys into a map once, during construction, and then hands the entries
 * out one per call through a cursor kept in the object. Callers repeat the call until it returns
 * 0, which also rewinds the cursor for the next pass.
 */
#include "SensorPackageList.h"

#include <iterator>

#include "core/config/RegistryConfig.h"
#include "core/text/NumberText.h"

namespace veltrano {

SensorPackageList::SensorPackageList() {
    for (int n = 0;; ++n) {
        RegistryConfig config;
        std::string key = std::string(RegistryConfig::kProductKey) + "\\Package Parameters\\Package" + std::to_string(n);
        if (config.setStorage(key.c_str(), 0) != 1) break;
        auto package = std::make_unique<SensorPackage>();
        // The C library's atof in the C form: the settings mean the same on every desktop.
        package->seDistance = NumberText::atof(config.getValue("SEDistance", std::string()));
        package->inactiveZone = NumberText::atof(config.getValue("InactiveZone", std::string()));
        packages_[config.getValue("Name", std::string())] = std::move(package);
    }
}

int SensorPackageList::nextPackage(std::string& name, double& seDistance, double& inactiveZone) {
    if (cursor_ >= packages_.size()) {
        cursor_ = 0;
        return 0;
    }
    // Entries come in name order, not in key number order, as the map sorts them. The
    // post-increment leaves the cursor on the following entry.
    auto entry = std::next(packages_.begin(), static_cast<long>(cursor_++));
    name = entry->first;
    seDistance = entry->second->seDistance;
    inactiveZone = entry->second->inactiveZone;
    return 1;
}

}  // namespace veltrano
