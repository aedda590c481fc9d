/*
 * Creates a uniquely named folder, lists it for a test and deletes it on destruction.
 */
#include "ScratchFolder.h"

#include <algorithm>

#include "TestHost.h"

namespace veltrano::test {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() : path_(temporaryPath("-files")) { fs::create_directories(path_); }

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The folder's own rights come first, since its entries can't be listed or removed without
    // them. Errors are ignored because a destructor must not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    // Windows refuses to delete a file marked read-only.
    for (const auto& entry : fs::directory_iterator(path_, ignored))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(path_)) found.push_back(entry.path().filename().string());
    // Directory iteration has no specified order.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace veltrano::test
