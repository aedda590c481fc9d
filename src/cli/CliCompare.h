#pragma once

#include <ostream>
#include <string>

#include "CliRequests.h"
#include "core/files/FieldComparison.h"
#include "core/text/JsonValue.h"

namespace veltrano::cli {

// `compare` and `apply`: a sensor set against a backup file (or two files against each other)
// field by field, decoded as the information page shows them; apply writes only the fields that
// differ, stores once and proves what the sensor then holds.
class CliCompare {
public:
    // `result`: the command's part of the --json document.
    CliCompare(std::ostream& out, std::ostream& err, JsonValue& result) : out_(out), err_(err), result_(result) {}
    // Without a sensor. The exit status: 0 every field equal, 10 any differs.
    int compareFiles(const std::string& first, const std::string& second);
    int compareWithSensor(CliRequests& requests, const std::string& file);
    int apply(CliRequests& requests, const std::string& file, bool verify);

private:
    int load(const std::string& path, BackupFile::Values* values, int sensorType = -1);
    void recordRows(const std::vector<FieldComparison::Row>& rows, const std::string& left, const std::string& right);
    int report(const std::vector<FieldComparison::Row>& rows, const std::string& left, const std::string& right);
    // "14 fields compared: 1 differs (N)"
    static std::string summary(const std::vector<FieldComparison::Row>& rows);

    std::ostream& out_;
    std::ostream& err_;
    JsonValue& result_;
};

}  // namespace veltrano::cli
