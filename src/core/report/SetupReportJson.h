#pragma once

#include "../text/JsonValue.h"
#include "SetupReport.h"

namespace veltrano {

// A set-up report as a JSON value for scripts: the same content as the HTML page, with the SSI
// word as its segments clock by clock and numbers as numbers.
class SetupReportJson {
public:
    static JsonValue of(const SetupReport& report);
};

}  // namespace veltrano
