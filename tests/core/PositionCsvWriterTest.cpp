#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "core/files/PositionCsvWriter.h"
#include "support/ScratchFolder.h"

using namespace veltrano;

namespace {
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

// The rows in the C number form: these tests also run under a locale with a decimal comma.
TEST(PositionCsvWriter, RowsHaveTheColumnsOfTheMonitorInTheCNumberForm) {
    struct Case {
        PositionSample sample;
        const char* row;
    } cases[] = {
        {{0.0, 1234.5, 0x04B78500, true}, "0.000000,1234.500,04B78500,\n"},
        {{12.3456789, -0.0004, 0xFFFFFF80, true}, "12.345679,-0.000,FFFFFF80,\n"},
        {{1.5, 99.9999, 0x7, true}, "1.500000,100.000,00000007,\n"},
        {{2.25, 5.0, 0x1234, false}, "2.250000,,,invalid\n"},  // no position, whatever the fields hold
    };
    for (const Case& c : cases) EXPECT_EQ(PositionCsvWriter::row(c.sample), c.row);
    EXPECT_EQ(PositionCsvWriter::header(), "seconds,position_mm,raw,flags\n");
    EXPECT_EQ(PositionCsvWriter::table({cases[0].sample, cases[3].sample}),
              "seconds,position_mm,raw,flags\n0.000000,1234.500,04B78500,\n2.250000,,,invalid\n");
}

TEST(PositionCsvWriter, AFileHoldsEveryRowAsSoonAsItIsAppended) {
    test::ScratchFolder folder;
    std::string path = folder / "run.csv";
    std::ofstream(path, std::ios::binary) << "an older recording\n";
    PositionCsvWriter writer;
    ASSERT_EQ(writer.open(path), 0);
    EXPECT_EQ(contentOf(path), "seconds,position_mm,raw,flags\n");  // the older content is gone
    ASSERT_EQ(writer.append({0.5, 10.25, 0xAB, true}), 0);
    ASSERT_EQ(writer.append({0.75, 0.0, 0, false}), 0);
    // Read while still open: a program that is killed now keeps these rows.
    EXPECT_EQ(contentOf(path), "seconds,position_mm,raw,flags\n0.500000,10.250,000000AB,\n0.750000,,,invalid\n");
    EXPECT_EQ(writer.close(), 0);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(writer.append({1.0, 1.0, 1, true}), EBADF);
}

TEST(PositionCsvWriter, AFileThatCannotBeWrittenGivesTheSystemsError) {
    test::ScratchFolder folder;
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {folder / "missing/run.csv", ENOENT},
#ifdef _WIN32
        {folder / "", EACCES},  // Windows refuses a folder opened as a file as access denied
#else
        {folder / "", EISDIR},
#endif
    };
    for (const Case& c : cases) {
        PositionCsvWriter writer;
        EXPECT_EQ(writer.open(c.path), c.error) << c.path;
        EXPECT_FALSE(writer.isOpen());
    }
}
