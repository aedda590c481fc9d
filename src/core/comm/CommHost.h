#pragma once

#include <string>

namespace veltrano {

// What the link needs from the program around it: catalogue texts, message boxes, and the
// main window's link-lost message. Called from the worker and the window thread alike.
class CommHost {
public:
    virtual ~CommHost() = default;
    // The catalogue text of an id; empty when the catalogue lacks it.
    virtual std::string catalogueText(int id) = 0;
    // A message box with an OK button.
    virtual void showMessage(const std::string& text) = 0;
    // WM_COMM_LOST to the main window: posted, never waited for.
    virtual void postCommLost() = 0;
};

}  // namespace veltrano
