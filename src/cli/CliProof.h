#pragma once

#include <ostream>

#include "CliRequests.h"
#include "core/files/BackupFile.h"

namespace veltrano::cli {

// The proof after a restore or a set: the sensor switched off and on, woken anew and read
// whole, compared with what should be there. Its exit status: 0 when every field holds.
class CliProof {
public:
    CliProof(CliRequests& requests, std::ostream& out) : requests_(requests), out_(out) {}
    int run(int sensorType, const BackupFile::Values& expected);

private:
    CliRequests& requests_;
    std::ostream& out_;
};

}  // namespace veltrano::cli
