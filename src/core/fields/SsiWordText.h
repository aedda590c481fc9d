#pragma once

#include <string>
#include <utility>
#include <vector>

#include "SensorInfoTable.h"
#include "SsiWordLayout.h"

namespace veltrano {

// The SSI word in words, for the output page's drawing and the set-up report alike: what
// each part is called, the tag on each clock's bit, and the facts a controller's SSI input is
// set to. Texts come by catalogue id.
class SsiWordText {
public:
    using Text = SensorInfoTable::Text;

    static std::string segmentName(SsiWordLayout::Kind kind, const Text& text);
    // The colour a part is drawn in, "#rrggbb": the same on the page and in the report.
    static const char* colourOf(SsiWordLayout::Kind kind);
    // "P23" for the value's top bit of a 24-bit position word, "T0" for a temperature's last,
    // "PAR" for the parity bit.
    static std::string bitTag(const SsiWordLayout& layout, int clock);
    // Label and value, one a line: clocks, code, direction, mode, resolution per count, then
    // which clocks carry which part.
    static std::vector<std::pair<std::string, std::string>> facts(const SsiWordLayout& layout, const Text& text);

    static constexpr int kTitle = 580;  // "SSI Word"
    static constexpr int kNote = 589;   // what the controller's input is set to
};

}  // namespace veltrano
