#pragma once

#include <string>

namespace veltrano {

// Where an installation keeps its files, found from the running program itself so that an
// installation works wherever it was put: the programs in <prefix>/bin, the settings in
// <prefix>/etc/veltrano, the catalogues and guides in <prefix>/share/veltrano. A prefix named
// "usr" keeps its settings in the etc beside it (/usr and /etc), as system packages do.
class InstallLayout {
public:
    // The running program's file ("" when the system does not say).
    static std::string executablePath();
    // The folder above the program's own folder ("" when unknown).
    static std::string prefix();
    // The installation's settings file below `prefix`.
    static std::string settingsFileFor(const std::string& prefix);
    // `path` as it stands when absolute, else below the prefix.
    static std::string resolve(const std::string& path);
};

}  // namespace veltrano
