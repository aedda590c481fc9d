/*
 * Checks the way of a sensor's values into a backup file and back: the text format, the checks
 * before a restore, the order of the transfer steps and the writing of the file itself. Most of
 * the data starts in backupOf(), which cuts the simulated factory values down to the fields of one
 * sensor type. BackupFile formats and parses these values, restoreProblem() judges the parsed
 * values together with their line numbers, and TransferSequence turns the same map into steps. The
 * file writer is tested in a real folder, and the device name rules decide which paths it refuses
 * on Windows.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/files/AtomicFileWriter.h"
#include "core/files/BackupFile.h"
#include "core/sequences/TransferSequence.h"
#include "core/platform/FileNames.h"
#include "core/platform/FileSystem.h"
#include "core/files/StringCatalogue.h"
#include "core/sim/SensorFactoryValues.h"
#include "support/TestHost.h"

namespace veltrano {

namespace {

using Values = std::map<unsigned char, std::string>;

// The types share one field order, and a larger type takes more of it: type 0 stops after eight
// fields, type 1 adds M as the ninth and type 2 goes on to twelve. The map sorts by id, so the
// transfer order is no longer visible in the result.
Values backupOf(int type) {
    Values values;
    auto factory = SensorFactoryValues::forType(type);
    const std::string& order = BackupFile::fieldOrder();
    for (int step = 0; step < BackupFile::stepCount(type); ++step) {
        char id = order[static_cast<size_t>(step)];
        values[static_cast<unsigned char>(id)] = factory[id];
    }
    return values;
}

// Reads in binary mode so that CRLF is compared byte for byte. A file that cannot be opened gives
// an empty string.
std::string fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Counts the folder's entries, so a temporary file left behind shows up as one too many.
size_t filesIn(const std::filesystem::path& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace

TEST(BackupFile, WritesTheHeaderAndOneLinePerFieldInIdOrderWithCrLf) {
    // The lines follow the character codes, not the transfer order: A (41) comes first here,
    // although a transfer begins with D (44).
    EXPECT_EQ(BackupFile::format(backupOf(2)),
              "~~~VELTRANO_BACKUP_FILE~~~\r\n41:00000002\r\n44:000819\r\n4A:000001\r\n4B:000001\r\n4C:P22540\r\n"
              "4D:0FAA10\r\n4E:FFFC18\r\n4F:0003E8\r\n50:0001C2E8\r\n53:0B0900\r\n55:282500\r\n5A:0FAA32\r\n");
    struct Case {
        int type;
        size_t lines;
    } cases[] = {{0, 8}, {1, 9}, {2, 12}};
    for (const auto& c : cases) {
        std::string text = BackupFile::format(backupOf(c.type));
        // The header adds one line: type 0 has eight fields and so nine line ends.
        EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), c.lines + 1) << c.type;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), std::count(text.begin(), text.end(), '\n'));
    }
    // A field with an empty value gets no line at all, so A is missing here.
    EXPECT_EQ(BackupFile::format({{0x44, "000819"}, {0x41, ""}}), "~~~VELTRANO_BACKUP_FILE~~~\r\n44:000819\r\n");
    // An unknown type has no steps, which is also why a backup of type 3 fails at its start.
    EXPECT_EQ(BackupFile::stepCount(3), 0);
}

TEST(BackupFile, ReadsWhatItWroteAndTheLinesPeopleEdit) {
    Values values;
    EXPECT_EQ(BackupFile::parse(BackupFile::format(backupOf(1)), &values), BackupFile::ReadResult::Ok);
    EXPECT_EQ(values, backupOf(1));
    // The header must match exactly, in case and without a trailing blank, but may lack its line
    // end. In the other lines the first two characters are the id, the third is skipped whatever
    // it is, and the rest is the value: "144:000819" gives id 14, skips the second 4 and keeps
    // ":000819". A later line for the same id replaces the earlier one, and ids that no sensor
    // type has are kept.
    struct Case {
        const char* content;
        BackupFile::ReadResult result;
        Values values;
    } cases[] = {
        {"", BackupFile::ReadResult::NotABackup, {}},
        {"~~~VELTRANO_BACKUP_FILE~~~ \r\n44:000819\r\n", BackupFile::ReadResult::NotABackup, {}},
        {"~~~veltrano_backup_file~~~\n", BackupFile::ReadResult::NotABackup, {}},
        {"~~~VELTRANO_BACKUP_FILE~~~", BackupFile::ReadResult::Ok, {}},
        {"~~~VELTRANO_BACKUP_FILE~~~\n4E:FFFC18\n44:000819\n", BackupFile::ReadResult::Ok, {{0x44, "000819"}, {0x4E, "FFFC18"}}},
        {"~~~VELTRANO_BACKUP_FILE~~~\r\n44:000819\r\n44=001019\r\n", BackupFile::ReadResult::Ok, {{0x44, "001019"}}},
        {"~~~VELTRANO_BACKUP_FILE~~~\n7A:extra\n44:\n1\n", BackupFile::ReadResult::Ok, {{0x7A, "extra"}, {0x44, ""}, {0x01, ""}}},
        {"~~~VELTRANO_BACKUP_FILE~~~\n144:000819\n", BackupFile::ReadResult::Ok, {{0x14, ":000819"}}},
    };
    for (const auto& c : cases) {
        Values parsed;
        EXPECT_EQ(BackupFile::parse(c.content, &parsed), c.result) << c.content;
        // After a refusal the content of the map is left open, so it is compared on success alone.
        if (c.result == BackupFile::ReadResult::Ok) {
            EXPECT_EQ(parsed, c.values) << c.content;
        }
    }
    int error = 0;
    // An absent file is told apart from one that is not a backup, and the system's error code
    // comes with it.
    EXPECT_EQ(BackupFile::read(test::temporaryPath("-absent.dat"), &values, &error), BackupFile::ReadResult::CannotOpen);
    EXPECT_EQ(error, ENOENT);
}

TEST(BackupFile, ARestoreNeedsEveryFieldOfTheTypeInItsForm) {
    auto linesOf = [](const std::string& content) {
        BackupFile::Values values;
        BackupFile::Lines lines;
        // EXPECT is used because ASSERT returns without a value, which a lambda that returns a
        // pair does not allow.
        EXPECT_EQ(BackupFile::parse(content, &values, &lines), BackupFile::ReadResult::Ok);
        return std::make_pair(values, lines);
    };
    auto problem = [&](const std::string& content, int type) -> std::string {
        auto [values, lines] = linesOf(content);
        auto found = BackupFile::restoreProblem(values, lines, type);
        // The text source hands back the message id as its own text, so a problem formats to
        // "341", say, and the cases do not depend on the wording.
        return found ? found->format([](int id) { return std::to_string(id); }) : "";
    };
    std::string header = "~~~VELTRANO_BACKUP_FILE~~~\r\n";
    std::string type0 = BackupFile::format(backupOf(0));
    std::string type2 = BackupFile::format(backupOf(2));
    // Most cases append one line to a complete type-0 file. As the later line for a field wins,
    // just that field turns bad and the rest stays valid.
    struct Case {
        std::string content;
        int type;
        int id;  // the message, 0 for none
    } cases[] = {
        {type2, 2, 0},
        {type0, 0, 0},
        {type2, 0, 0},                        // fields of other types are not looked at
        {type0, 2, 340},                      // a smaller type's file would empty M, J, K, O
        {header, 1, 340},                     // a header alone would empty everything
        {type0 + "44:\r\n", 0, 340},          // an empty value is no value
        {type0 + "44:ZZZZZZ\r\n", 0, 341},
        {type0 + "4E:FFFC1\r\n", 0, 341},     // a digit short
        {type0 + "53:0B09000\r\n", 0, 341},   // a digit too many
        {type0 + "41:0000000X\r\n", 0, 342},
        {type0 + "55:28300\r\n", 0, 342},
        {type0 + "4C:R2050A\r\n", 0, 343},
        {type0 + "50:0000\tA3F\r\n", 0, 344},
        {type0 + "50:000000000\r\n", 0, 344},
    };
    for (const auto& c : cases) {
        std::string got = problem(c.content, c.type);
        EXPECT_EQ(got.empty() ? 0 : std::stoi(got), c.id) << c.content << " into type " << c.type;
    }
    // The message names the field, its line and the value as it stands; missing fields by letter.
    CatalogueMessage::Text english = [](int id) { return StringCatalogue::english().text(id).value_or(""); };
    auto [values, lines] = linesOf(header + "44:000819\r\n4E:FFFC18\r\n44:ZZ\x01ZZZ\r\n4E:XYZ\r\n");
    EXPECT_EQ(BackupFile::restoreProblem(values, lines, 0)->format(english),
              "Line 4 of the file: the value \"ZZ?ZZZ\" of field D is not six hexadecimal digits. Nothing was written to the sensor.");
    // The missing fields are listed in transfer order, M before J and K, not sorted by letter.
    auto [partial, partialLines] = linesOf(type0);
    EXPECT_EQ(BackupFile::restoreProblem(partial, partialLines, 2)->format(english),
              "The file holds no values for fields M, J, K, O of this sensor type: restoring it would empty them. "
              "Nothing was written to the sensor.");
}

TEST(TransferSequence, ARestoreWritesTheTypesFieldsInOrderThenStores) {
    using Kind = TransferSequence::Step::Kind;
    // start() gives the first step; each advance() takes the result of the step before, 1 for
    // success and 0 for failure, and gives the next one.
    TransferSequence restore(TransferSequence::Mode::Restore, 0, backupOf(0));
    std::string order;
    auto step = restore.start();
    EXPECT_EQ(step.pauseMs, 0);
    // The store command arrives as a step too, with field E and no data, so storing() is what ends
    // the field loop.
    while (step.kind == Kind::Write && !restore.storing()) {
        order += step.field;
        EXPECT_EQ(step.data, SensorFactoryValues::forType(0).at(step.field));
        // The field has just been added to order, so size 1 means the first step; the following
        // ones wait 100 ms.
        EXPECT_EQ(step.pauseMs, order.size() == 1 ? 0 : 100);
        step = restore.advance(1);
    }
    EXPECT_EQ(order, "DALUSPZN");
    EXPECT_EQ(restore.fieldsDone(), 8);
    EXPECT_EQ(step.field, 'E');
    EXPECT_EQ(step.data, "");
    EXPECT_EQ(restore.fieldsWritten(), "D, A, L, U, S, P, Z, N");
    EXPECT_EQ(restore.fieldsNotWritten(), "");
    auto end = restore.advance(1);  // the store's completion came after the sensor kept its values
    EXPECT_EQ(end.kind, Kind::Finished);
    EXPECT_EQ(end.pauseMs, 0);

    // A failed store command fails the restore, as a failed field does.
    restore.start();
    // Eight successes bring the restarted sequence to its store step, which then fails.
    for (int i = 0; i < 8; ++i) restore.advance(1);
    auto failed = restore.advance(0);
    EXPECT_EQ(failed.kind, Kind::Failed);
    EXPECT_EQ(failed.field, 'E');
    restore.start();
    restore.advance(1);
    // D succeeds and A fails. The failed field counts as not written, together with those never
    // reached.
    EXPECT_EQ(restore.advance(0).field, 'A');
    EXPECT_EQ(restore.fieldsWritten(), "D");
    EXPECT_EQ(restore.fieldsNotWritten(), "A, L, U, S, P, Z, N");

    TransferSequence backup(TransferSequence::Mode::Backup, 1);
    std::string read;
    // Each read is answered with "r" and the field's letter, so that the values show which reply
    // was filed under which field. The last reply, rM, must be kept as well.
    for (step = backup.start(); step.kind == Kind::Read; step = backup.advance(1, std::string("r") + step.field)) read += step.field;
    EXPECT_EQ(read, "DALUSPZNM");
    EXPECT_EQ(step.kind, Kind::Finished);
    EXPECT_EQ(backup.values().at('M'), "rM");
    EXPECT_EQ(TransferSequence(TransferSequence::Mode::Backup, 3).start().kind, Kind::Failed);
}

TEST(AtomicFileWriter, AFailedWriteLeavesTheExistingFileAsItWasAndNoTemporaryFile) {
    std::filesystem::path folder = test::temporaryPath("-atomic");
    // A folder of its own lets the entry count below stand for this test's files alone.
    std::filesystem::create_directory(folder);
    std::string path = (folder / "backup.dat").string();
    ASSERT_EQ(AtomicFileWriter::write(path, "good content\r\n"), 0);
    EXPECT_EQ(fileContent(path), "good content\r\n");
#ifdef _WIN32
    // Another program holds the file open: it cannot be replaced.
    std::ifstream holder(path);
    EXPECT_NE(AtomicFileWriter::write(path, std::string(100, 'x')), 0);
    holder.close();
#else
    // A file size limit makes the second write fail halfway.
    std::signal(SIGXFSZ, SIG_IGN);
    // By default SIGXFSZ ends the process; ignored, it lets the write return EFBIG instead. Just
    // the soft limit is lowered, to 8 bytes against the 100 to be written, because a process may
    // raise that one again up to the hard limit. It is put back before the checks, so that other
    // file output is not cut short.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &small);
    int error = AtomicFileWriter::write(path, std::string(100, 'x'));
    setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_EQ(error, EFBIG);
#endif
    EXPECT_EQ(fileContent(path), "good content\r\n");
    EXPECT_EQ(filesIn(folder), 1u);
    // A second write replaces the first.
    ASSERT_EQ(AtomicFileWriter::write(path, "newer\r\n"), 0);
    EXPECT_EQ(fileContent(path), "newer\r\n");
    EXPECT_EQ(filesIn(folder), 1u);
    // A missing parent folder is an error; the writer does not create it.
    EXPECT_NE(AtomicFileWriter::write((folder / "missing" / "backup.dat").string(), "x"), 0);
    std::filesystem::remove_all(folder);
}

TEST(FileNames, WindowsDeviceNamesWhateverTheirExtensionOrCase) {
    // The last path component counts, up to its first dot, without trailing blanks and in either
    // case; both slashes separate. COM takes one digit from 1 to 9, so com0 and com10 are ordinary
    // names, but the superscript one (C2 B9 in UTF-8) counts as a digit. A folder called com7 does
    // not make the file inside it a device.
    struct Case {
        const char* path;
        bool device;
    } cases[] = {{"com7.log", true},        {"C:\\logs\\COM7.LOG", true}, {"/tmp/Lpt1", true},
                 {"nul", true},             {"aux.tar.gz", true},          {"con .txt", true},
                 {"com\xC2\xB9.txt", true}, {"com10.log", false},         {"com0.log", false},
                 {"comx.log", false},       {"console.log", false},        {"com7\\sensor.log", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(FileNames::isWindowsDeviceName(c.path), c.device) << c.path;
#ifdef _WIN32
    // isWindowsDeviceName() answers alike on each platform, whereas isDeviceName() says whether
    // the name is a device on the one running.
    EXPECT_TRUE(FileNames::isDeviceName("com7.log"));
    // Such a file never reaches the disk: writing is refused instead of talking to a port.
    EXPECT_EQ(AtomicFileWriter::write((std::filesystem::temp_directory_path() / "com7.log").string(), "x"),
              FileSystem::kNotRegularFile);
#else
    EXPECT_FALSE(FileNames::isDeviceName("com7.log"));
#endif
}

}  // namespace veltrano
