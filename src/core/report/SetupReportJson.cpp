/*
 * Maps a report to one JSON object whose keys and part names are fixed English words, while row
 * names and decoded values keep the wording the report was built with. The SSI word and the last
 * check are built apart and become null when the report has none, so their keys are present either
 * way. Field rows keep the report's order.
 */
#include "SetupReportJson.h"

#include "../fields/SsiWordLayout.h"

namespace veltrano {

namespace {

// Null tells a script that there is no unit or raw text, which an empty string would leave open.
JsonValue textOrNull(const std::string& text) { return text.empty() ? JsonValue() : JsonValue(text); }

// There is no default case, so a compiler can warn when a new kind is added without a name here.
// The empty string covers a value outside the enumeration.
const char* partName(SsiWordLayout::Kind kind) {
    switch (kind) {
    case SsiWordLayout::Kind::Position: return "position";
    case SsiWordLayout::Kind::Distance: return "distance";
    case SsiWordLayout::Kind::Velocity: return "velocity";
    case SsiWordLayout::Kind::Parity: return "parity";
    case SsiWordLayout::Kind::Temperature: return "temperature";
    }
    return "";
}

JsonValue ssiWord(const SetupReport& report) {
    if (!report.output) return JsonValue();
    SsiWordLayout layout = SsiWordLayout::of(report.sensorType, *report.output);
    JsonValue word = JsonValue::object();
    word["clocks"] = layout.clocks();
    word["code"] = layout.gray() ? "gray" : "binary";
    word["direction"] = layout.reverse() ? "reverse" : "forward";
    word["mode"] = layout.synchronous() ? "sync" : "async";
    // The resolution may be absent; the key then stays, with null as its value.
    auto resolution = layout.resolutionPerCountUm();
    word["resolution_um"] = resolution ? JsonValue(*resolution) : JsonValue();
    // The reference points at the array stored inside word, so the entries appended below land in
    // the result without a copy back.
    JsonValue& segments = word["segments"] = JsonValue::array();
    for (const auto& segment : layout.segments()) {
        JsonValue& entry = segments.append(JsonValue::object());
        entry["part"] = partName(segment.kind);
        entry["first_clock"] = segment.firstClock;
        entry["clocks"] = segment.clocks;
    }
    return word;
}

JsonValue lastCheck(const SetupReport& report) {
    if (!report.lastCheck) return JsonValue();
    const SetupReport::LastCheck& check = *report.lastCheck;
    JsonValue result = JsonValue::object();
    result["title"] = check.title;
    result["outcome"] = check.outcome;
    result["left"] = check.leftLabel;
    result["right"] = check.rightLabel;
    JsonValue& differing = result["differing"] = JsonValue::array();
    for (const auto& row : check.differing) {
        JsonValue& entry = differing.append(JsonValue::object());
        entry["field"] = std::string(1, row.field);
        entry["name"] = row.name;
        entry["left"] = row.left;
        entry["left_raw"] = textOrNull(row.leftRaw);
        entry["right"] = row.right;
        entry["right_raw"] = textOrNull(row.rightRaw);
    }
    return result;
}

}  // namespace

JsonValue SetupReportJson::of(const SetupReport& report) {
    JsonValue result = JsonValue::object();
    // Type, version and factory text are stored as they are: an unread version stays an empty
    // string here, unlike the raw texts below.
    result["sensor"]["type"] = report.sensorType;
    result["sensor"]["version"] = report.version;
    result["sensor"]["factory"] = report.factoryText;
    result["date_time"] = report.dateTime;
    result["program_version"] = report.programVersion;
    result["port"] = report.port;
    JsonValue& fields = result["fields"] = JsonValue::array();
    for (const auto& row : report.rows) {
        JsonValue& entry = fields.append(JsonValue::object());
        entry["field"] = std::string(1, row.field);
        entry["name"] = row.name;
        // An unread field gives null; other values pass through numberOrText, so one that reads as
        // a number need not be a string in the output.
        entry["value"] = row.value.empty() ? JsonValue() : JsonValue::numberOrText(row.value);
        entry["unit"] = textOrNull(row.unit);
        entry["raw"] = textOrNull(row.raw);
    }
    result["ssi_word"] = ssiWord(report);
    result["last_check"] = lastCheck(report);
    return result;
}

}  // namespace veltrano
