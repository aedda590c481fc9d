#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "CliRequests.h"
#include "core/files/BackupFile.h"
#include "core/fields/OutputSettingNames.h"

namespace veltrano::cli {

// `get` and `set`: the output settings by meaning, read and written as the output page does
// (the same checks, the same order of writes, its store), a set proven unless asked not to.
class CliOutputSettings {
public:
    CliOutputSettings(CliRequests& requests, std::ostream& out, std::ostream& err)
        : requests_(requests), comm_(requests.comm()), out_(out), err_(err) {}
    int get();
    int set(const std::vector<std::string>& assignments, bool verify);

private:
    int readOutputFields(OutputSettings* settings);
    int refuseChange(const OutputSettings& settings, const OutputSettingNames::Change& change);
    void noteConfirmations(const OutputSettings& settings, const OutputChoices& wanted);
    static std::string englishText(int id);

    CliRequests& requests_;
    SensorComm& comm_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace veltrano::cli
