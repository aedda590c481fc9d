#pragma once

#include "gui/support/CrossThreadMailbox.h"
#include "core/comm/CommHost.h"

namespace veltrano {

class Prompter;

// The link's host in the window program: texts from the language in use, message boxes on
// the window thread, link loss posted to the main window.
class AppCommHost : public CommHost {
public:
    explicit AppCommHost(Prompter& prompter) : prompter_(prompter) {}
    std::string catalogueText(int id) override;
    void showMessage(const std::string& text) override;
    void postCommLost() override;

private:
    Prompter& prompter_;
    CrossThreadMailbox fromWorker_;  // messages and the link's loss, posted by the link's worker
};

}  // namespace veltrano
