// A backup file as a user might hand it to a restore: parsed, then checked for each sensor type.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/files/BackupFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string content(reinterpret_cast<const char*>(data), size);
    veltrano::BackupFile::Values values;
    veltrano::BackupFile::Lines lines;
    if (veltrano::BackupFile::parse(content, &values, &lines) != veltrano::BackupFile::ReadResult::Ok) return 0;
    for (int type = 0; type <= 3; ++type) {
        auto problem = veltrano::BackupFile::restoreProblem(values, lines, type);
        if (problem) problem->format([](int id) { return std::to_string(id) + " %d %s %c"; });
    }
    veltrano::BackupFile::format(values);
    return 0;
}
