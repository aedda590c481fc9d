#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "../stats/PositionSample.h"

namespace veltrano {

// Position samples as CSV, in the same columns wherever they are written (the command line's
// monitor, the magnet page's recording and its trend export): seconds since the start, the
// position in mm, the raw word in hexadecimal, and flags ("invalid" for a word that was none).
// Numbers take the C form whatever the locale, so a file reads the same on every desktop.
class PositionCsvWriter {
public:
    PositionCsvWriter() = default;
    ~PositionCsvWriter() { close(); }
    PositionCsvWriter(const PositionCsvWriter&) = delete;
    PositionCsvWriter& operator=(const PositionCsvWriter&) = delete;

    static std::string header();
    static std::string row(const PositionSample& sample);
    // A whole file's content: the header and a row for each sample.
    static std::string table(const std::vector<PositionSample>& samples);

    // A file written as the samples come: created (or emptied) with its header. 0 or the system's error.
    int open(const std::string& path);
    // 0 or the system's error. Each row reaches the file at once: a run that is killed keeps what it recorded.
    int append(const PositionSample& sample);
    // 0 or the system's error of the last write.
    int close();
    bool isOpen() const { return file_ != nullptr; }

private:
    int put(const std::string& text);

    std::FILE* file_ = nullptr;
};

}  // namespace veltrano
