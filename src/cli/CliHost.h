#pragma once

#include <atomic>
#include <ostream>
#include <string>

#include "core/comm/CommHost.h"

namespace veltrano::cli {

// The link's host on the command line: English texts, messages on standard error.
class CliHost : public CommHost {
public:
    explicit CliHost(std::ostream& err) : err_(err) {}
    std::string catalogueText(int id) override;
    void showMessage(const std::string& text) override;
    void postCommLost() override;
    bool linkLost() const { return linkLost_; }

private:
    std::ostream& err_;
    std::atomic<bool> linkLost_{false};
};

}  // namespace veltrano::cli
