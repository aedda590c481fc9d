/*
 * Builds the plain values of a report from a sensor's raw replies, which arrive keyed by field
 * letter. The information table sets the order of the rows, and the sensor type decides which of
 * them are kept. A field without a reply leaves its values empty instead of failing the report,
 * while the output settings are given only as a whole. A proof's differences become the same kind
 * of comparison rows that a compare with a file uses.
 */
#include "SetupReport.h"

#include "../fields/FieldCatalogue.h"

namespace veltrano {

namespace {
const std::string* replyOf(const std::map<char, std::string>& replies, char field) {
    auto found = replies.find(field);
    return found == replies.end() ? nullptr : &found->second;
}

// The words the output page shows, when every field they come from was read.
std::optional<OutputChoices> outputOf(int sensorType, const std::map<char, std::string>& replies) {
    // Type 2 needs 'K' as well: with replies for 'D' and 'A' alone, type 3 goes on to decode its
    // settings and type 2 gets none.
    std::string needed = sensorType == 2 ? "DAK" : "DA";
    OutputSettings settings(sensorType);
    for (char field : needed) {
        const std::string* reply = replyOf(replies, field);
        if (!reply) return std::nullopt;
        settings.decode(field, *reply);
    }
    return settings.read();
}

std::string timeText(std::time_t when, const char* pattern) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    // The longer pattern gives 16 characters, as in "2026-12-16 14:05", and fits with its
    // terminator. strftime returns 0 when a text does not fit, which would give an empty string
    // here.
    char text[32];
    // Digits and dashes only: no locale's month names or separators.
    size_t length = std::strftime(text, sizeof text, pattern, &local);
    return std::string(text, length);
}
}  // namespace

SetupReport SetupReport::fromReplies(int sensorType, const std::map<char, std::string>& replies, const Text& text) {
    SetupReport report;
    report.sensorType = sensorType;
    if (const std::string* factory = replyOf(replies, 'F')) report.factoryText = *factory;
    if (const std::string* version = replyOf(replies, 'V')) report.version = *version;
    const auto& layout = SensorInfoTable::rows();
    for (int index = 0; index < SensorInfoTable::kRows; ++index) {
        const auto& tableRow = layout[static_cast<size_t>(index)];
        // Skipped rows leave gaps, so index stays the table's row number and is not the position
        // in report.rows.
        if (tableRow.field == 0 || !FieldCatalogue::hasField(sensorType, tableRow.field)) continue;
        Row row;
        row.field = tableRow.field;
        row.name = text(tableRow.labelId);
        row.unit = tableRow.unitId ? text(tableRow.unitId) : std::string();
        if (const std::string* reply = replyOf(replies, tableRow.field)) {
            row.raw = *reply;
            auto decoded = SensorInfoTable::decode(tableRow.field, *reply, text);
            // decode returns the rows this field fills, keyed by table row. A field with several
            // rows is therefore decoded again for each, and only the value at this index is taken;
            // an index it lacks gives an empty text.
            row.value = decoded[index];
        }
        report.rows.push_back(row);
    }
    report.output = outputOf(sensorType, replies);
    return report;
}

SetupReport::LastCheck SetupReport::ofProof(const std::string& title, const std::string& outcome,
                                            const std::vector<ProofSequence::Difference>& differences,
                                            const std::string& writtenLabel, const std::string& heldLabel,
                                            const Text& text) {
    // What was written goes on the left and what the sensor holds on the right, in step with the
    // two labels.
    LastCheck check{title, outcome, writtenLabel, heldLabel, {}};
    for (const auto& difference : differences) {
        FieldComparison::Row row;
        row.field = difference.field;
        row.name = FieldComparison::name(difference.field, text);
        row.left = FieldComparison::decoded(difference.field, difference.expected, text);
        row.right = FieldComparison::decoded(difference.field, difference.held, text);
        row.leftRaw = difference.expected;
        row.rightRaw = difference.held;
        row.differs = true;
        check.differing.push_back(row);
    }
    return check;
}

std::string SetupReport::localDateTime(std::time_t when) { return timeText(when, "%Y-%m-%d %H:%M"); }
std::string SetupReport::localDate(std::time_t when) { return timeText(when, "%Y-%m-%d"); }

}  // namespace veltrano
