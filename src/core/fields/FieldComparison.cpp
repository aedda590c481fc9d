/*
 * Sets two collections of field values side by side, one row per field of the sensor type, with
 * raw text, readable text and a mark where they differ. compare walks the backup's field order and
 * uses valueOf for the lookup, decoded for display and sameValue for the verdict, so the display
 * text never decides a difference. differingFields then condenses the rows into letters.
 */
#include "FieldComparison.h"

#include <cctype>

#include "FieldCatalogue.h"

namespace veltrano {

namespace {
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string withUnit(const std::string& value, int unitId, const FieldComparison::Text& text) {
    // A unit id of 0 means that the value has no unit.
    return unitId ? value + " " + text(unitId) : value;
}

// An empty value counts as missing, the same as no entry. The pointer leads into the caller's map
// and is valid only while that entry stays unchanged.
const std::string* valueOf(const BackupFile::Values& values, char field) {
    auto found = values.find(static_cast<unsigned char>(field));
    return found == values.end() || found->second.empty() ? nullptr : &found->second;
}
}  // namespace

std::string FieldComparison::name(char field, const Text& text) {
    // Where a field has several rows, the first one's label names it; a field without a row is
    // shown by its letter.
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
        // Later parts carry their own label after a semicolon; the first has none, because compare
        // puts the field's name in the row.
        if (!first) shown += "; " + text(row.labelId) + ": ";
        shown += withUnit(value, row.unitId, text);
        first = false;
    }
    return shown;
}

// Hex digits mean the same in either case, so "00ab12" equals "00AB12"; the other forms must match
// character by character.
bool FieldComparison::sameValue(char field, const std::string& a, const std::string& b) {
    if (FieldCatalogue::formOf(field) == FieldCatalogue::Form::Hex) return upper(a) == upper(b);
    return a == b;
}

std::string FieldComparison::beyondType(int sensorType, const BackupFile::Values& values) {
    const std::string& order = BackupFile::fieldOrder();
    std::string beyond;
    // Relies on the field order listing a type's own fields first: whatever stands after its step
    // count is foreign to it.
    for (size_t at = static_cast<size_t>(BackupFile::stepCount(sensorType)); at < order.size(); ++at)
        if (valueOf(values, order[at])) beyond += order[at];
    return beyond;
}

int FieldComparison::typeOfFile(const BackupFile::Values& values) {
    // Checked before 'M', because type 2 has that field too and would otherwise pass for type 1.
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
        // A value missing on either side, or on both, counts as a difference. The null tests must
        // stand first, as they guard the dereferences.
        row.differs = !leftValue || !rightValue || !sameValue(field, *leftValue, *rightValue);
        rows.push_back(row);
    }
    return rows;
}

std::string FieldComparison::differingFields(const std::vector<Row>& rows) {
    std::string fields;
    for (const Row& row : rows)
        if (row.differs) fields += row.field;
    return fields;
}

}  // namespace veltrano
