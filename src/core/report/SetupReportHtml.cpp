/*
 * Builds the page as one string from a report's plain values and numbered catalogue texts. The
 * sections come in a fixed order: identity, SSI word, parameters and last check. Each helper
 * returns finished markup that its caller only joins, so texts have to be escaped inside the
 * helpers, and just once. A report without output settings still gets its SSI heading with a
 * message below it, whereas one without a last check gets no such section.
 */
#include "SetupReportHtml.h"

#include "../fields/SsiWordLayout.h"
#include "../fields/SsiWordText.h"
#include "../text/HtmlText.h"

namespace veltrano {

namespace {
using Kind = SsiWordLayout::Kind;

std::string esc(const std::string& text) { return HtmlText::escaped(text); }

// Escapes each text itself, so callers pass plain text; text escaped beforehand would show its
// entities on the page. The tag goes in as it stands and must be a bare element name.
std::string cells(const std::vector<std::string>& texts, const char* tag = "td") {
    std::string row = "<tr>";
    for (const std::string& text : texts) row += std::string("<") + tag + ">" + esc(text) + "</" + tag + ">";
    return row + "</tr>\n";
}

std::string identity(const SetupReport& report, const SetupReport::Text& text) {
    std::string page = "<h2>" + esc(text(605)) + "</h2>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n";
    page += cells({text(138), report.factoryText});
    page += cells({text(139), report.version});
    page += cells({text(591), std::to_string(report.sensorType)});
    page += cells({text(592), report.dateTime});
    page += cells({text(593), report.programVersion});
    page += cells({text(594), report.port});
    return page + "</table>\n";
}

std::string parameters(const SetupReport& report, const SetupReport::Text& text) {
    std::string page = "<h2>" + esc(text(595)) + "</h2>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n";
    // A header row that a page break repeats.
    page += "<thead>" + cells({text(540), text(111), text(112), text(113), text(596)}, "th") + "</thead>\n";
    // Collects the letters already printed. Rows of D, D and A show "D", a blank and "A"; since
    // the whole string is searched, a letter shows once even if its rows are not adjacent.
    std::string shown;
    for (const auto& row : report.rows) {
        // A field decoded into several rows shows its letter and raw text on the first.
        bool first = shown.find(row.field) == std::string::npos;
        shown += row.field;
        page += "<tr><td>" + (first ? std::string(1, row.field) : std::string()) + "</td><td>" + esc(row.name) +
                "</td><td>" + esc(row.value) + "</td><td>" + esc(row.unit) + "</td><td>" +
                (first ? esc(row.raw) : std::string()) + "</td></tr>\n";
    }
    return page + "</table>\n";
}

std::string ssiWord(const SetupReport& report, const SetupReport::Text& text) {
    std::string page = "<h2>" + esc(text(SsiWordText::kTitle)) + "</h2>\n";
    if (!report.output) return page + "<p>" + esc(text(152)) + "</p>\n";
    SsiWordLayout layout = SsiWordLayout::of(report.sensorType, *report.output);
    page += "<p>" + esc(text(SsiWordText::kNote)) + "</p>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n";
    for (const auto& [label, value] : SsiWordText::facts(layout, text)) page += cells({label, value});
    // The bits: clock numbers, each bit's weight within its part, and each part named across its clocks.
    page += "</table>\n<p></p>\n<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"1\">\n<tr>";
    // Clocks count from 1, so the loops here and below include clocks() itself.
    for (int clock = 1; clock <= layout.clocks(); ++clock)
        page += "<td align=\"center\"><small>" + std::to_string(clock) + "</small></td>";
    page += "</tr>\n<tr>";
    for (int clock = 1; clock <= layout.clocks(); ++clock) {
        // The segment is dereferenced directly: the layout has to place each clock from 1 to
        // clocks() in some segment. A parity clock then shows its tag, the other kinds the number
        // from bitAt.
        Kind kind = layout.segmentAt(clock)->kind;
        std::string bit = kind == Kind::Parity ? SsiWordText::bitTag(layout, clock) : std::to_string(layout.bitAt(clock));
        page += std::string("<td align=\"center\" bgcolor=\"") + SsiWordText::colourOf(kind) + "\"><small>" + esc(bit) +
                "</small></td>";
    }
    page += "</tr>\n<tr>";
    // A part takes as many columns as it has clocks: parts of 24 and 1 clocks would span 24 and 1
    // of 25 columns. The spans must add up to clocks(), or this row no longer lines up with the
    // bits above.
    for (const auto& segment : layout.segments())
        page += "<td align=\"center\" colspan=\"" + std::to_string(segment.clocks) + "\" bgcolor=\"" +
                SsiWordText::colourOf(segment.kind) + "\"><small>" + esc(SsiWordText::segmentName(segment.kind, text)) +
                "</small></td>";
    return page + "</tr>\n</table>\n";
}

std::string lastCheck(const SetupReport& report, const SetupReport::Text& text) {
    if (!report.lastCheck) return {};
    const auto& check = *report.lastCheck;
    std::string page =
        "<h2>" + esc(text(597)) + "</h2>\n<p><b>" + esc(check.title) + "</b></p>\n<p>" + esc(check.outcome) + "</p>\n";
    // Without differing rows the title and outcome stand alone, with no empty table under them.
    if (check.differing.empty()) return page;
    page += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n";
    page += cells({text(540), text(541), check.leftLabel, check.rightLabel}, "th");
    // The raw text follows the decoded one in brackets, so a left side "12" with raw "000012"
    // gives "12 [000012]". An empty raw text, as when no expected value was known, drops the
    // brackets too.
    for (const auto& row : check.differing)
        page += cells({std::string(1, row.field), row.name,
                       row.left + (row.leftRaw.empty() ? "" : " [" + row.leftRaw + "]"),
                       row.right + (row.rightRaw.empty() ? "" : " [" + row.rightRaw + "]")});
    return page + "</table>\n";
}
}  // namespace

std::string SetupReportHtml::render(const SetupReport& report, const SetupReport::Text& text) {
    // The factory text is joined on before escaping, so one esc call covers the whole title
    // wherever it is used. When it is empty no trailing space is left.
    std::string title = text(kTitle) + (report.factoryText.empty() ? "" : " " + report.factoryText);
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + esc(title) +
           "</title>\n<style>body{font-family:sans-serif}td,th{text-align:left}</style></head><body>\n<h1>" +
           esc(title) + "</h1>\n" + identity(report, text) + ssiWord(report, text) + parameters(report, text) +
           lastCheck(report, text) + "</body></html>\n";
}

}  // namespace veltrano
