#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/platform/InstallLayout.h"
#include "support/ScratchFolder.h"

namespace veltrano {

namespace fs = std::filesystem;

// The prefix, and with it the settings, of a program in a folder: the folder above it, or the
// folder the file beside it names (the build tree's programs).
TEST(InstallLayout, ThePrefixIsTheFolderAboveUnlessAFileBesideTheProgramNamesIt) {
    struct Case {
        const char* programFolder;
        const char* prefixFile;  // nullptr: none
        const char* prefix;
        const char* settings;
    };
    const Case table[] = {
        {"opt/bin", nullptr, "opt", "opt/etc/veltrano/veltrano.ini"},
        {"usr/bin", nullptr, "usr", "etc/veltrano/veltrano.ini"},
        {"build/src/cli", "../..\n", "build", "build/etc/veltrano/veltrano.ini"},
        {"build/src/cli", "../..\r\n", "build", "build/etc/veltrano/veltrano.ini"},
        {"build/src/cli", "", "build/src", "build/src/etc/veltrano/veltrano.ini"},
        // A prefix named usr keeps its settings beside it, also when a file names it.
        {"usr/lib/veltrano", "../..", "usr", "etc/veltrano/veltrano.ini"},
    };
    for (const Case& c : table) {
        test::ScratchFolder scratch;
        fs::path root(scratch / "");
        fs::create_directories(root / c.programFolder);
        if (c.prefixFile) std::ofstream(root / c.programFolder / InstallLayout::kPrefixFile) << c.prefixFile;
        std::string prefix = InstallLayout::prefixOf((root / c.programFolder).string());
        SCOPED_TRACE(std::string(c.programFolder) + " with " + (c.prefixFile ? "\"" + std::string(c.prefixFile) + "\"" : "no file"));
        EXPECT_EQ(fs::path(prefix), (root / c.prefix).lexically_normal());
        EXPECT_EQ(fs::path(InstallLayout::settingsFileFor(prefix)), (root / c.settings).lexically_normal());
    }
}

}  // namespace veltrano
