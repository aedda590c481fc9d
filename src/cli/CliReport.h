#pragma once

#include <ostream>
#include <string>

#include "CliRequests.h"

namespace veltrano::cli {

// `report FILE.html`: every field of the sensor read as the information table reads them and
// written as a set-up report, with the SSI word and the run's last compare or proof.
class CliReport {
public:
    CliReport(CliRequests& requests, std::ostream& out) : requests_(requests), out_(out) {}
    // `port` as the user named it. The exit status.
    int write(const std::string& path, const std::string& port);

private:
    CliRequests& requests_;
    std::ostream& out_;
};

}  // namespace veltrano::cli
