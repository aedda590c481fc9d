#pragma once

#include <string>

#include "SetupReport.h"

namespace veltrano {

// A set-up report as one HTML page: identity, parameters, the SSI word as a row of bits and
// the last check. Kept to the markup a desktop's rich-text engine prints as it shows it
// (tables with borders, background colours), so the window's PDF is this page. Every text
// that came from the sensor, a file or the catalogue is escaped.
class SetupReportHtml {
public:
    static std::string render(const SetupReport& report, const SetupReport::Text& text);

    static constexpr int kTitle = 590;  // "Set-up Report"
};

}  // namespace veltrano
