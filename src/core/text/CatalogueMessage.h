#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TextFormat.h"

namespace veltrano {

// A message for the user made of catalogue texts, so that core can say what went wrong and
// the window program and the command line show it each in their language. The parts are
// shown one a line.
class CatalogueMessage {
public:
    using Text = std::function<std::string(int id)>;

    CatalogueMessage() = default;
    CatalogueMessage(int id, std::vector<FormatArg> args = {}) { add(id, std::move(args)); }

    CatalogueMessage& add(int id, std::vector<FormatArg> args = {});
    bool empty() const { return parts_.empty(); }
    int firstId() const { return parts_.empty() ? 0 : parts_.front().id; }
    // The parts one a line, or joined by `separator` (a log line has no line breaks).
    std::string format(const Text& text, const std::string& separator = "\n") const;

private:
    struct Part {
        int id;
        std::vector<FormatArg> args;
    };
    std::vector<Part> parts_;
};

}  // namespace veltrano
