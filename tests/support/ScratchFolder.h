#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veltrano::test {

// A folder of its own for one test in the system's folder for temporary files, removed with
// everything in it afterwards, even what a test made read-only.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string operator/(const char* name) const { return (path_ / name).string(); }
    // The names in the folder, sorted.
    std::vector<std::string> names() const;

private:
    std::filesystem::path path_;
};

}  // namespace veltrano::test
