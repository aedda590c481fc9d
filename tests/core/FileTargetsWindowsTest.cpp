// What a write and a read find at their path on Windows: the read-only mark, folders and device
// names (com7.log is a serial port there) are refused and left alone; reads are bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/config/IniFile.h"
#include "core/files/AtomicFileWriter.h"
#include "core/files/FileMessage.h"
#include "core/platform/FileSystem.h"
#include "core/files/StringCatalogue.h"
#include "support/ScratchFolder.h"
#include "support/TestHost.h"

namespace veltrano {

namespace {

namespace fs = std::filesystem;

// System error numbers come through unchanged, whereas refusals by FileSystem's own checks carry
// its constants; the tables below mix both.
constexpr int kFileNotFound = 2;  // ERROR_FILE_NOT_FOUND
constexpr int kPathNotFound = 3;  // ERROR_PATH_NOT_FOUND
constexpr int kAccessDenied = 5;  // ERROR_ACCESS_DENIED

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The stream is a temporary that closes at the end of the statement, so the content is written
// when put returns.
void put(const std::string& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

}  // namespace

TEST(AtomicFileWriter, RefusesWhatIsNoWritableRegularFileAndLeavesItAlone) {
    test::ScratchFolder folder;
    put(folder / "readonly.dat", "keep me");
    // The mark is a single attribute for all users, so the three write permissions are taken away
    // together.
    fs::permissions(folder / "readonly.dat", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);  // the read-only mark
    fs::create_directory(folder / "folder.dat");
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {folder / "readonly.dat", FileSystem::kReadOnlyFile},
        {folder / "folder.dat", FileSystem::kNotRegularFile},
        {folder / "com7.log", FileSystem::kNotRegularFile},  // a serial port
        {"NUL", FileSystem::kNotRegularFile},
        {folder / "no-such-folder\\new.dat", kPathNotFound},
    };
    for (const auto& c : cases) {
        // Both calls must give the same number. The folder in front of new.dat is missing, which
        // Windows reports as 3 and not as 2, its number for a missing file in a folder that
        // exists.
        EXPECT_EQ(AtomicFileWriter::checkWritable(c.path), c.error) << c.path;
        EXPECT_EQ(AtomicFileWriter::write(c.path, "new"), c.error) << c.path;
    }
    EXPECT_EQ(contentOf(folder / "readonly.dat"), "keep me");
    // com7.log must not turn up here, as the refusal has to come before anything is created. A
    // temporary file left by a failed write would show as well.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"folder.dat", "readonly.dat"}));
}

TEST(FileSystem, ReadsOnlyRegularFilesOfBoundedSize) {
    test::ScratchFolder folder;
    put(folder / "small.ini", "[a]\nb=1\n");
    put(folder / "large.ini", std::string(IniFile::kMaxFileBytes + 1, ';'));
    fs::create_directory(folder / "folder.ini");
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {folder / "small.ini", 0},
        {folder / "large.ini", FileSystem::kTooLarge},
        {folder / "folder.ini", FileSystem::kNotRegularFile},
        {folder / "com7.ini", FileSystem::kNotRegularFile},  // would read from a serial port
        {"CON", FileSystem::kNotRegularFile},
        {folder / "missing.ini", kFileNotFound},
    };
    for (const auto& c : cases) {
        IniFile file;
        int error = -100;
        // load returns true just when the error is 0; the -100 set before shows whether a number
        // was stored.
        EXPECT_EQ(file.load(c.path, &error), c.error == 0) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
}

TEST(FileMessage, GivesTheSystemsTextWithTheNumber) {
    CatalogueMessage::Text english = [](int id) { return StringCatalogue::english().text(id).value_or(""); };
    std::string message = FileMessage::of(192, "C:\\x\\y.dat", kAccessDenied).format(english);
    const std::string opening = "The file C:\\x\\y.dat cannot be opened (error 5).\nThe system says: ";
    // The text after this opening may differ between systems, so only its form is checked. The
    // test stops here if the opening differs, because substr throws when its start lies past the
    // end.
    ASSERT_EQ(message.rfind(opening, 0), 0u) << message;
    std::string text = message.substr(opening.size());
    // One sentence (the catalogue's for a usual code), without a line end or a second full stop.
    EXPECT_GT(text.size(), 3u) << message;
    // Windows ends its message texts with a line break, which has to be trimmed before the
    // sentence is used.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << message;
    EXPECT_EQ(text.back(), '.') << message;
    EXPECT_NE(text.substr(text.size() - 2), "..") << message;
}

}  // namespace veltrano
