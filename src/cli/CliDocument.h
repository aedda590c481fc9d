#pragma once

#include <string>

#include "core/text/JsonValue.h"

namespace veltrano::cli {

// The frame of every --json document: which program wrote it, and how the run ended ("status",
// and on failure the "error" that says why), so that a script reads the same keys whatever
// went wrong, even arguments that made no sense.
class CliDocument {
public:
    static JsonValue begin();
    // `error` is the message the run gave for a status other than 0 ("" when it gave none).
    static void end(JsonValue& document, int status, const std::string& error);
};

}  // namespace veltrano::cli
