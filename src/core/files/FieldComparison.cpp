/*
 * Sets two maps of parameters against each other, field by field, and renders the result as rows
 * or as an HTML page. compare walks the part of BackupFile::fieldOrder that the sensor type has
 * and builds a row for each field from name, decoded and sameValue; html and differingFields then
 * work from those rows alone. An absent value and an empty one are treated alike throughout, by
 * way of valueOf. Texts come from the caller's text function, so nothing here depends on a
 * language.
 */
#include "FieldComparison.h"

#include <cctype>

#include "../fields/FieldCatalogue.h"
#include "../text/HtmlText.h"

namespace veltrano {

namespace {
std::string upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a signed char can hold.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string withUnit(const std::string& value, int unitId, const FieldComparison::Text& text) {
    // A unit id of 0 means that the value has no unit.
    return unitId ? value + " " + text(unitId) : value;
}

// The pointer leads into the caller's map, so it holds only as long as that entry is neither
// changed nor erased.
const std::string* valueOf(const BackupFile::Values& values, char field) {
    auto found = values.find(static_cast<unsigned char>(field));
    return found == values.end() || found->second.empty() ? nullptr : &found->second;
}
}  // namespace

// A field can have several rows in the table; the first one gives the name. A field with no row is
// named by its own letter.
std::string FieldComparison::name(char field, const Text& text) {
    for (const auto& row : SensorInfoTable::rows())
        if (row.field == field) return text(row.labelId);
    return std::string(1, field);
}

std::string FieldComparison::decoded(char field, const std::string& raw, const Text& text) {
    const auto& rows = SensorInfoTable::rows();
    std::string shown;
    bool first = true;
    for (const auto& [index, value] : SensorInfoTable::decode(field, raw, text)) {
        const auto& row = rows[static_cast<size_t>(index)];
        // The first part stands without its label, and later ones carry theirs: two parts with the
        // values x and y read "x; Label: y", where the label is that of the second row.
        if (!first) shown += "; " + text(row.labelId) + ": ";
        shown += withUnit(value, row.unitId, text);
        first = false;
    }
    return shown;
}

// Only the case of hex digits is evened out: "1a" equals "1A", but "0A" and "A" differ because the
// texts are compared, not the numbers.
bool FieldComparison::sameValue(char field, const std::string& a, const std::string& b) {
    if (FieldCatalogue::formOf(field) == FieldCatalogue::Form::Hex) return upper(a) == upper(b);
    return a == b;
}

std::string FieldComparison::beyondType(int sensorType, const BackupFile::Values& values) {
    const std::string& order = BackupFile::fieldOrder();
    std::string beyond;
    // The fields after a type's own are the rest of the order: type 0 starts at index 8 and looks
    // at M, J, K and O, type 1 at index 9, and type 2 at 12, where nothing is left. An unknown
    // type starts at 0, so each field held is reported.
    for (size_t at = static_cast<size_t>(BackupFile::stepCount(sensorType)); at < order.size(); ++at)
        if (valueOf(values, order[at])) beyond += order[at];
    return beyond;
}

int FieldComparison::typeOfFile(const BackupFile::Values& values) {
    // J, K and O are tested before M because type 2 has M as well; the other way round, a file
    // with both M and J would be taken for type 1.
    for (char field : {'J', 'K', 'O'})
        if (valueOf(values, field)) return 2;
    return valueOf(values, 'M') ? 1 : 0;
}

std::vector<FieldComparison::Row> FieldComparison::compare(int sensorType, const BackupFile::Values& left,
                                                           const BackupFile::Values& right, const Text& text) {
    std::vector<Row> rows;
    const std::string& order = BackupFile::fieldOrder();
    for (int step = 0; step < BackupFile::stepCount(sensorType); ++step) {
        char field = order[static_cast<size_t>(step)];
        Row row;
        row.field = field;
        row.name = name(field, text);
        const std::string* leftValue = valueOf(left, field);
        const std::string* rightValue = valueOf(right, field);
        row.leftRaw = leftValue ? *leftValue : std::string();
        row.rightRaw = rightValue ? *rightValue : std::string();
        row.left = leftValue ? decoded(field, *leftValue, text) : text(kMissingText);
        row.right = rightValue ? decoded(field, *rightValue, text) : text(kMissingText);
        // A missing value counts as a difference, and the pointers are tested first so that
        // sameValue is reached only with two values.
        row.differs = !leftValue || !rightValue || !sameValue(field, *leftValue, *rightValue);
        rows.push_back(row);
    }
    return rows;
}

namespace {
std::string escaped(const std::string& text) { return HtmlText::escaped(text); }

// An absent value has an empty raw text, so its cell shows the missing text without empty
// brackets.
std::string cell(const std::string& decoded, const std::string& raw) {
    return "<td>" + escaped(decoded) + (raw.empty() ? "" : " <code>[" + escaped(raw) + "]</code>") + "</td>";
}
}  // namespace

std::string FieldComparison::html(const std::vector<Row>& rows, const std::string& title, const std::string& leftLabel,
                                  const std::string& rightLabel, const Text& text) {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escaped(title) +
                       "</title>\n<style>table{border-collapse:collapse}td,th{border:1px solid #999;padding:3px 6px;"
                       "text-align:left}tr.differs{background:#fde2c8;font-weight:bold}</style></head><body>\n<h1>" +
                       escaped(title) + "</h1>\n<table>\n<tr><th>" + escaped(text(kFieldHeader)) + "</th><th>" +
                       escaped(text(kNameHeader)) + "</th><th>" + escaped(leftLabel) + "</th><th>" + escaped(rightLabel) +
                       "</th></tr>\n";
    for (const Row& row : rows)
        page += std::string("<tr") + (row.differs ? " class=\"differs\"" : "") + "><td>" + std::string(1, row.field) +
                "</td><td>" + escaped(row.name) + "</td>" + cell(row.left, row.leftRaw) + cell(row.right, row.rightRaw) +
                "</tr>\n";
    // The closing line uses the same flags as the marked rows, so the two agree; the fields are
    // listed only when at least one differs.
    std::string differing = differingFields(rows);
    page += "</table>\n<p>" + escaped(text(differing.empty() ? kAllEqualText : kDifferText)) +
            (differing.empty() ? "" : " " + escaped(FieldCatalogue::listed(differing))) + "</p>\n</body></html>\n";
    return page;
}

std::string FieldComparison::differingFields(const std::vector<Row>& rows) {
    std::string fields;
    for (const Row& row : rows)
        if (row.differs) fields += row.field;
    return fields;
}

}  // namespace veltrano
