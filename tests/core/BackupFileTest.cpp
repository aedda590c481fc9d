#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/files/AtomicFileWriter.h"
#include "core/files/BackupFile.h"
#include "core/sim/SensorFactoryValues.h"

namespace veltrano {

namespace {

using Values = std::map<unsigned char, std::string>;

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

std::string fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string temporaryPath(const char* name) { return std::string("/tmp/veltrano-test-") + std::to_string(getpid()) + name; }

}  // namespace

TEST(BackupFile, WritesTheHeaderAndOneLinePerFieldInIdOrderWithCrLf) {
    EXPECT_EQ(BackupFile::format(backupOf(2)),
              "~~~VELTRANO_BACKUP_FILE~~~\r\n41:00000002\r\n44:000819\r\n4A:000001\r\n4B:000001\r\n4C:P22540\r\n"
              "4D:0FAA10\r\n4E:FFFC18\r\n4F:0003E8\r\n50:0001C2E8\r\n53:0B0900\r\n55:282500\r\n5A:0FAA32\r\n");
    struct Case {
        int type;
        size_t lines;
    } cases[] = {{0, 8}, {1, 9}, {2, 12}};
    for (const auto& c : cases) {
        std::string text = BackupFile::format(backupOf(c.type));
        EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), c.lines + 1) << c.type;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), std::count(text.begin(), text.end(), '\n'));
    }
    EXPECT_EQ(BackupFile::format({{0x44, "000819"}, {0x41, ""}}), "~~~VELTRANO_BACKUP_FILE~~~\r\n44:000819\r\n");
    EXPECT_EQ(BackupFile::stepCount(3), 0);
}

TEST(BackupFile, ReadsWhatItWroteAndTheLinesPeopleEdit) {
    Values values;
    EXPECT_EQ(BackupFile::parse(BackupFile::format(backupOf(1)), &values), BackupFile::ReadResult::Ok);
    EXPECT_EQ(values, backupOf(1));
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
        if (c.result == BackupFile::ReadResult::Ok) {
            EXPECT_EQ(parsed, c.values) << c.content;
        }
    }
    int error = 0;
    EXPECT_EQ(BackupFile::read("/nonexistent/backup.dat", &values, &error), BackupFile::ReadResult::CannotOpen);
    EXPECT_EQ(error, ENOENT);
}

TEST(BackupFile, RefusesValuesThatCannotGoIntoAFrame) {
    EXPECT_EQ(BackupFile::unwritableField(backupOf(2), 2), 0);
    EXPECT_EQ(BackupFile::unwritableField({{'A', "000000005"}}, 2), 'A');
    EXPECT_EQ(BackupFile::unwritableField({{'N', "FF\rF38"}}, 2), 'N');
    EXPECT_EQ(BackupFile::unwritableField({{'O', "123456789"}}, 1), 0);  // not a field of type 1: never sent
}

TEST(AtomicFileWriter, AFailedWriteLeavesTheExistingFileAsItWas) {
    std::string path = temporaryPath("-atomic.dat");
    ASSERT_EQ(AtomicFileWriter::write(path, "good content\r\n"), 0);
    EXPECT_EQ(fileContent(path), "good content\r\n");
    // A file size limit makes the second write fail halfway.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &small);
    int error = AtomicFileWriter::write(path, std::string(100, 'x'));
    setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(fileContent(path), "good content\r\n");
    EXPECT_NE(AtomicFileWriter::write("/nonexistent-folder/backup.dat", "x"), 0);
    std::remove(path.c_str());
}

}  // namespace veltrano
