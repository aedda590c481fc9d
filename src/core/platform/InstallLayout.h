#pragma once

#include <string>

namespace veltrano {

// Where an installation keeps its files, found from the running program itself so that an
// installation works wherever it was put: the programs in <prefix>/bin, the settings in
// <prefix>/etc/veltrano, the catalogues and guides in <prefix>/share/veltrano. A prefix named
// "usr" keeps its settings in the etc beside it (/usr and /etc), as system packages do.
// The build tree is laid out the same way (etc/veltrano, share/veltrano at its root), but its
// programs lie deeper: a file beside each of them (kPrefixFile) names the root as their prefix.
class InstallLayout {
public:
    // Beside a program: the path of its prefix, relative to the program's folder, on one line.
    static constexpr const char* kPrefixFile = "veltrano-prefix";

    // The running program's file ("" when the system does not say).
    static std::string executablePath();
    // The folder the file beside the program names, else the folder above the program's own
    // ("" when unknown).
    static std::string prefix();
    // The same for a program in `programFolder`.
    static std::string prefixOf(const std::string& programFolder);
    // The installation's settings file below `prefix`.
    static std::string settingsFileFor(const std::string& prefix);
    // `path` as it stands when absolute, else below the prefix.
    static std::string resolve(const std::string& path);
};

}  // namespace veltrano
