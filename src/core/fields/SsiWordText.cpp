/*
 * Puts a finished SsiWordLayout into words, tags and colours. The layout supplies the numbers and
 * the caller's text function the wording, so nothing here depends on the language except through
 * that function, which must be callable. facts() builds its lines from the general settings first
 * and then one line for each segment.
 */
#include "SsiWordText.h"

#include "../text/TextFormat.h"
#include "OutputSettingNames.h"

namespace veltrano {

namespace {
using Kind = SsiWordLayout::Kind;

const char* tagOf(Kind kind) {
    switch (kind) {
    case Kind::Position: return "P";
    case Kind::Distance: return "D";
    case Kind::Velocity: return "V";
    case Kind::Parity: return "PAR";
    case Kind::Temperature: return "T";
    }
    return "?";
}

std::string clocksOf(const SsiWordLayout::Segment& segment, const SsiWordText::Text& text) {
    // A single clock has its own text with one number; a range gives first and last, such as 26
    // and 33 for a temperature after 25 data bits.
    if (segment.clocks == 1) return TextFormat::format(text(586), {static_cast<long long>(segment.firstClock)});
    return TextFormat::format(text(585), {static_cast<long long>(segment.firstClock),
                                          static_cast<long long>(segment.firstClock + segment.clocks - 1)});
}
}  // namespace

std::string SsiWordText::segmentName(Kind kind, const Text& text) {
    switch (kind) {
    case Kind::Position: return text(582);
    case Kind::Distance: return text(583);
    // This text and the temperature's 164 are the ones SensorInfoTable uses for the same
    // measurement and extension, so both places name them alike.
    case Kind::Velocity: return text(159);
    case Kind::Parity: return text(588);
    case Kind::Temperature: return text(164);
    }
    return {};
}

const char* SsiWordText::colourOf(Kind kind) {
    switch (kind) {
    case Kind::Position: return "#cfe3f7";
    case Kind::Distance: return "#d7ecd2";
    case Kind::Velocity: return "#efe0f5";
    case Kind::Parity: return "#fde2c8";
    case Kind::Temperature: return "#f9d4d4";
    }
    return "#ffffff";
}

std::string SsiWordText::bitTag(const SsiWordLayout& layout, int clock) {
    auto segment = layout.segmentAt(clock);
    // A clock outside the word gets an empty tag, which also keeps the -1 of bitAt() from being
    // printed.
    if (!segment) return {};
    // Parity is one bit, so a number would add nothing.
    if (segment->kind == Kind::Parity) return tagOf(Kind::Parity);
    return tagOf(segment->kind) + std::to_string(layout.bitAt(clock));
}

std::vector<std::pair<std::string, std::string>> SsiWordText::facts(const SsiWordLayout& layout, const Text& text) {
    std::vector<std::pair<std::string, std::string>> lines = {
        {text(581), std::to_string(layout.clocks())},
        {text(173), text(layout.gray() ? 172 : 171)},
        {text(174), text(layout.reverse() ? 128 : 129)},
        {text(127), text(layout.synchronous() ? 130 : 132)},
    };
    // A velocity leaves this line out, so the number of lines varies and callers cannot rely on a
    // fixed position for what follows.
    if (auto micrometres = layout.resolutionPerCountUm())
        lines.emplace_back(text(584), OutputSettingNames::millimetres(*micrometres) + " " + text(175));
    for (const auto& segment : layout.segments()) {
        std::string name = segmentName(segment.kind, text);
        // A part of several clocks has its name set into text 587; the parity bit shows its bare
        // name.
        lines.emplace_back(clocksOf(segment, text), segment.clocks > 1 ? TextFormat::format(text(587), {name}) : name);
    }
    return lines;
}

}  // namespace veltrano
