/*
 * Checks what reading and writing a file do with what they find at the path: links, modes,
 * read-only files, folders, pipes, devices and missing folders. The tests build real entries in a
 * scratch folder, make the calls and then inspect contents, modes and the list of names, where a
 * leftover temporary file would show. A failure is compared as one number, either an errno or one
 * of FileSystem's own codes, and FileMessage words the two kinds differently.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/config/IniFile.h"
#include "core/files/AtomicFileWriter.h"
#include "core/files/BackupFile.h"
#include "core/files/FileMessage.h"
#include "core/platform/FileSystem.h"
#include "core/platform/SystemError.h"
#include "core/files/StringCatalogue.h"
#include "support/ScratchFolder.h"
#include "support/SystemSays.h"

namespace veltrano {

namespace {

namespace fs = std::filesystem;

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The mode is set with chmod afterwards because ofstream cannot choose one and the umask would cut
// it. The temporary stream closes at the end of its statement, so the content is already written
// by then.
void put(const std::string& path, const std::string& content, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    // stat follows a link, so the mode is that of the target.
    return info.st_mode & 07777;
}

// The umask for the length of a test.
class ScopedUmask {
public:
    // umask can only be read by setting it, so the value returned here is what the destructor puts
    // back. It belongs to the whole process, so other threads creating files meanwhile would be
    // affected too.
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

}  // namespace

TEST(AtomicFileWriter, WritesThroughLinksAndKeepsWhatTheUserSetUp) {
    test::ScratchFolder folder;
    ScopedUmask mask(022);
    // A link to a file: the file gets the content, the link stays a link.
    put(folder / "real.dat", "old", 0640);
    // The target is relative, so it has to be resolved against the link's folder and not the
    // working directory.
    fs::create_symlink("real.dat", folder / "link.dat");
    ASSERT_EQ(AtomicFileWriter::write(folder / "link.dat", "new"), 0);
    EXPECT_TRUE(fs::is_symlink(folder / "link.dat"));
    EXPECT_EQ(contentOf(folder / "real.dat"), "new");
    EXPECT_EQ(modeOf(folder / "real.dat"), 0640u);  // the mode it had, not the umask's
    // A link whose file does not exist yet, through a chain of links.
    fs::create_symlink("later.dat", folder / "dangling.dat");
    fs::create_symlink("dangling.dat", folder / "chain.dat");
    ASSERT_EQ(AtomicFileWriter::write(folder / "chain.dat", "first"), 0);
    EXPECT_EQ(contentOf(folder / "later.dat"), "first");
    EXPECT_TRUE(fs::is_symlink(folder / "chain.dat"));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"chain.dat", "dangling.dat", "later.dat", "link.dat", "real.dat"}));
    // The group an existing file was given stays, where the user may give it.
    if (::geteuid() == 0) {
        put(folder / "group.dat", "old", 0660);
        // Root may give a file to an arbitrary group, here 4321. A write that replaces the file by
        // a new one loses that group unless it is set again.
        ASSERT_EQ(::chown((folder / "group.dat").c_str(), 0, 4321), 0);
        ASSERT_EQ(AtomicFileWriter::write(folder / "group.dat", "new"), 0);
        struct stat info {};
        ::stat((folder / "group.dat").c_str(), &info);
        EXPECT_EQ(info.st_gid, 4321u);
        EXPECT_EQ(info.st_mode & 07777, 0660u);
    }
}

TEST(AtomicFileWriter, NewFilesTakeTheUmasksPermissions) {
    test::ScratchFolder folder;
    struct Case {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {002, 0664}};
    for (const auto& c : cases) {
        ScopedUmask mask(c.umask);
        std::string path = folder / ("new-" + std::to_string(c.umask)).c_str();
        ASSERT_EQ(AtomicFileWriter::write(path, "x"), 0);
        // A new file starts from 0666 less the umask: 0666 & ~027 is 0640.
        EXPECT_EQ(modeOf(path), c.mode) << std::oct << c.umask;
    }
}

TEST(AtomicFileWriter, RefusesWhatIsNoWritableRegularFileAndLeavesItAlone) {
    test::ScratchFolder folder;
    put(folder / "readonly.dat", "keep me", 0444);
    fs::create_directory(folder / "folder.dat");
    ASSERT_EQ(::mkfifo((folder / "pipe.dat").c_str(), 0644), 0);
    fs::create_symlink(folder / "readonly.dat", folder / "link-to-readonly.dat");
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {folder / "readonly.dat", FileSystem::kReadOnlyFile},  // also for root, who could write it
        {folder / "link-to-readonly.dat", FileSystem::kReadOnlyFile},
        {folder / "folder.dat", FileSystem::kNotRegularFile},
        {folder / "pipe.dat", FileSystem::kNotRegularFile},
        {"/dev/null", FileSystem::kNotRegularFile},  // as root a rename would replace the device
        {folder / "no-such-folder/new.dat", ENOENT},
    };
    for (const auto& c : cases) {
        // Both calls must name the same reason, so that a check made in advance predicts what the
        // write will say.
        EXPECT_EQ(AtomicFileWriter::checkWritable(c.path), c.error) << c.path;
        EXPECT_EQ(AtomicFileWriter::write(c.path, "new"), c.error) << c.path;
    }
    EXPECT_EQ(contentOf(folder / "readonly.dat"), "keep me");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_fifo(folder / "pipe.dat"));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"folder.dat", "link-to-readonly.dat", "pipe.dat", "readonly.dat"}));
}

TEST(FileSystem, ReadsOnlyRegularFilesOfBoundedSizeWithoutBlocking) {
    test::ScratchFolder folder;
    put(folder / "small.ini", "[a]\nb=1\n");
    // One byte over the limit makes this the smallest file that is refused for its size.
    put(folder / "large.ini", std::string(IniFile::kMaxFileBytes + 1, ';'));
    ASSERT_EQ(::mkfifo((folder / "pipe.ini").c_str(), 0644), 0);
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {folder / "small.ini", 0},
        {folder / "large.ini", FileSystem::kTooLarge},
        {folder / "pipe.ini", FileSystem::kNotRegularFile},  // nobody writes it: opening it would block
        {"/dev/zero", FileSystem::kNotRegularFile},          // would never end
        {folder / "", FileSystem::kNotRegularFile},
        {folder / "missing.ini", ENOENT},
    };
    for (const auto& c : cases) {
        auto started = std::chrono::steady_clock::now();
        IniFile file;
        // No case expects this value, so a load that succeeds must store the 0 itself.
        int error = -100;
        EXPECT_EQ(file.load(c.path, &error), c.error == 0) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.path;
    }
    BackupFile::Values values;
    EXPECT_EQ(BackupFile::checkReadable("/dev/zero"), FileSystem::kNotRegularFile);
    EXPECT_EQ(BackupFile::loadForRestore(folder / "pipe.ini", 2, &values)->firstId(), 345);
}

TEST(FileMessage, GivesTheSystemsTextWithTheNumberOrSaysWhatTheRefusalMeans) {
    CatalogueMessage::Text english = [](int id) { return StringCatalogue::english().text(id).value_or(""); };
    // The same id 192 gives two different texts: an errno adds its number and the system's words
    // to the catalogue sentence, while kNotRegularFile replaces that sentence with one of its own.
    EXPECT_EQ(FileMessage::of(192, "/x/y.dat", EACCES).format(english),
              "The file /x/y.dat cannot be opened (error 13).\n" + test::systemSays(EACCES));
    EXPECT_EQ(FileMessage::of(309, "/x/y.dat", FileSystem::kReadOnlyFile).format(english),
              "The file /x/y.dat is read-only and is left as it is. Choose another file, or make this one writable first.");
    EXPECT_EQ(FileMessage::of(192, "/dev/zero", FileSystem::kNotRegularFile).format(english),
              "/dev/zero is not a regular file: it is a folder, a device or a pipe. Choose a file.");
}

}  // namespace veltrano
