/*
 * The document opens with the program's name and version and closes with the exit status, to which
 * an error text is added when that status is not kExitOk.
 */
#include "CliDocument.h"

#include "ExitCode.h"
#include "core/text/ProgramVersion.h"

namespace veltrano::cli {

JsonValue CliDocument::begin() {
    JsonValue document = JsonValue::object();
    document["program"] = "veltrano-cli";
    document["version"] = ProgramVersion::text();
    return document;
}

void CliDocument::end(JsonValue& document, int status, const std::string& error) {
    document["status"] = status;
    if (status == kExitOk) return;
    document["error"] = error.empty() ? "ended with status " + std::to_string(status) + " (see standard error)" : error;
}

}  // namespace veltrano::cli
