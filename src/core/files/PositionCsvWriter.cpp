/*
 * Formats position samples as CSV, either as one text through table or row by row into an open
 * file. open writes the header and append the rows, both through put, which flushes each time;
 * close ends the file and can be repeated.
 */
#include "PositionCsvWriter.h"

#include <cerrno>

#include "../text/TextFormat.h"

namespace veltrano {

std::string PositionCsvWriter::header() { return "seconds,position_mm,raw,flags\n"; }

// TextFormat writes numbers in the C form whatever the locale.
std::string PositionCsvWriter::row(const PositionSample& sample) {
    // Both forms have three commas, so the columns line up: an invalid sample at 1.5 s gives
    // "1.500000,,,invalid", a valid one ends in a comma with empty flags.
    if (!sample.valid) return TextFormat::printf("%.6f,,,invalid\n", sample.seconds);
    return TextFormat::printf("%.6f,%.3f,%08X,\n", sample.seconds, sample.millimetres,
                              static_cast<unsigned>(sample.raw));
}

std::string PositionCsvWriter::table(const std::vector<PositionSample>& samples) {
    std::string text = header();
    text.reserve(text.size() + samples.size() * 32);
    for (const PositionSample& sample : samples) text += row(sample);
    return text;
}

int PositionCsvWriter::open(const std::string& path) {
    close();
    // The C standard does not require fopen to set errno, so it is cleared first and EIO stands in
    // when it stays 0; otherwise a failure could return 0 or an older error.
    errno = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return errno ? errno : EIO;
    if (int error = put(header())) {
        close();
        return error;
    }
    return 0;
}

int PositionCsvWriter::append(const PositionSample& sample) { return file_ ? put(row(sample)) : EBADF; }

int PositionCsvWriter::close() {
    if (!file_) return 0;
    errno = 0;
    int error = std::fclose(file_) == 0 ? 0 : (errno ? errno : EIO);
    // The stream is gone after fclose even when that fails, so the pointer is dropped in either
    // case and never closed twice.
    file_ = nullptr;
    return error;
}

int PositionCsvWriter::put(const std::string& text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0)
        return errno ? errno : EIO;
    return 0;
}

}  // namespace veltrano
