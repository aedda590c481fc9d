#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "CliRequests.h"
#include "core/files/BackupFile.h"
#include "core/sequences/InfoReadSequence.h"

namespace veltrano::cli {

// The field sequences the command line's set, compare and apply share: every parameter read
// as a backup reads them, and a list of fields written at the sensor's pace and stored.
class CliFieldSteps {
public:
    CliFieldSteps(CliRequests& requests, std::ostream& out) : requests_(requests), out_(out) {}
    // Every parameter of the connected sensor's type; the exit status.
    int readEverything(BackupFile::Values* values);
    // Every field the information table shows for the sensor's type, its identity included,
    // at the sensor's pace; the exit status.
    int readInfo(InfoReadSequence* reads);
    // Writes `fields` in their order with the data `dataOf` gives each, then the type's store
    // command, waited for to its end; each write and the store said on `out`. The exit status.
    int writeAndStore(const std::string& fields, const std::function<std::string(char)>& dataOf);

private:
    CliRequests& requests_;
    std::ostream& out_;
};

}  // namespace veltrano::cli
