/*
 * Compares a backup file with another file or with the connected sensor, and can write the
 * differing fields to the sensor. Values are loaded into tables indexed by field letter, turned
 * into comparison rows, then printed as text and recorded in the shared JSON result. Each step
 * returns an exit status, and the first nonzero one ends the command, which relies on kExitOk
 * being zero. A completed comparison with differences ends with its own status, kExitDiffers.
 */
#include "CliCompare.h"

#include <algorithm>

#include "CliFieldSteps.h"
#include "CliProof.h"
#include "ExitCode.h"
#include "core/fields/FieldCatalogue.h"
#include "core/files/StringCatalogue.h"
#include "core/text/TextFormat.h"

namespace veltrano::cli {

namespace {
// An id without an English text gives an empty string, not an error.
std::string englishText(int id) { return StringCatalogue::english().text(id).value_or(""); }
}  // namespace

// sensorType >= 0: checked as a restore into that type checks it.
int CliCompare::load(const std::string& path, BackupFile::Values* values, int sensorType) {
    auto problem = sensorType >= 0 ? BackupFile::loadForRestore(path, sensorType, values) : BackupFile::loadForCompare(path, values);
    if (!problem) return kExitOk;
    err_ << "veltrano-cli: " << path << ": " << problem->format(englishText) << "\n";
    // The exit status follows from the first message id of the refusal, so different refusals can
    // end differently.
    return exitStatusOfRefusedFile(problem->firstId());
}

int CliCompare::report(const std::vector<FieldComparison::Row>& rows, const std::string& left, const std::string& right) {
    // Pads after the colon so both values start in one column: "sensor" (6) and "old.bak" (7) give
    // width 8, hence two spaces and one.
    size_t width = std::max(left.size(), right.size()) + 1;
    auto side = [&](const std::string& label, const std::string& decoded, const std::string& raw) {
        out_ << "    " << label << ":" << std::string(width - label.size(), ' ') << decoded;
        if (!raw.empty()) out_ << "  [" << raw << "]";
        out_ << "\n";
    };
    for (const auto& row : rows) {
        if (!row.differs) continue;
        out_ << row.field << "  " << row.name << "\n";
        side(left, row.left, row.leftRaw);
        side(right, row.right, row.rightRaw);
    }
    std::string differing = FieldComparison::differingFields(rows);
    // The record takes all rows, equal ones included, while the text above shows only those that
    // differ.
    recordRows(rows, left, right);
    out_ << summary(rows) << "\n";
    return differing.empty() ? kExitOk : kExitDiffers;
}

void CliCompare::recordRows(const std::vector<FieldComparison::Row>& rows, const std::string& left, const std::string& right) {
    result_["left"] = left;
    result_["right"] = right;
    JsonValue& listed = result_["fields"] = JsonValue::array();
    for (const auto& row : rows) {
        JsonValue& entry = listed.append(JsonValue::object());
        entry["field"] = std::string(1, row.field);
        entry["name"] = row.name;
        // A side without the field has no raw text: null, and its decoded text says so.
        entry["left"] = row.left;
        entry["left_raw"] = row.leftRaw.empty() ? JsonValue() : JsonValue(row.leftRaw);
        entry["right"] = row.right;
        entry["right_raw"] = row.rightRaw.empty() ? JsonValue() : JsonValue(row.rightRaw);
        entry["differs"] = row.differs;
    }
    std::string differing = FieldComparison::differingFields(rows);
    result_["differing"] = JsonValue::letters(differing);
    result_["equal"] = differing.empty();
}

std::string CliCompare::summary(const std::vector<FieldComparison::Row>& rows) {
    std::string differing = FieldComparison::differingFields(rows);
    std::string said = std::to_string(rows.size()) + " fields compared: ";
    if (differing.empty()) return said + "all equal";
    // The string holds one letter per differing field, so its length is the count: two letters
    // among 20 rows give "20 fields compared: 2 differ (" and then the list.
    return said + std::to_string(differing.size()) + (differing.size() == 1 ? " differs (" : " differ (") +
           FieldCatalogue::listed(differing) + ")";
}

int CliCompare::compareFiles(const std::string& first, const std::string& second) {
    BackupFile::Values a, b;
    if (int status = load(first, &a)) return status;
    if (int status = load(second, &b)) return status;
    // Both files are compared under one type, the higher of the two: types 1 and 2 are compared as
    // 2.
    int type = std::max(FieldComparison::typeOfFile(a), FieldComparison::typeOfFile(b));
    return report(FieldComparison::compare(type, a, b, englishText), first, second);
}

int CliCompare::compareWithSensor(CliRequests& requests, const std::string& file) {
    BackupFile::Values fromFile, held;
    // The file is loaded first, so a refused file ends the command before the sensor's fields are
    // read.
    if (int status = load(file, &fromFile)) return status;
    if (int status = CliFieldSteps(requests, out_).readEverything(&held)) return status;
    int type = requests.comm().getSensorType();
    std::string beyond = FieldComparison::beyondType(type, fromFile);
    // Recorded even when empty. These fields are reported but do not influence the exit status,
    // which comes from the compared rows alone.
    result_["not_compared"] = JsonValue::letters(beyond);
    if (!beyond.empty())
        out_ << file << " also holds " << FieldCatalogue::listed(beyond) << ", which a type " << type
             << " sensor does not have: not compared\n";
    auto rows = FieldComparison::compare(type, held, fromFile, englishText);
    SetupReport::LastCheck check{TextFormat::format(englishText(603), {file}), summary(rows), "sensor", file, {}};
    // The stored check keeps just the differing rows; its summary still counts all that were
    // compared.
    for (const auto& row : rows)
        if (row.differs) check.differing.push_back(row);
    requests.recordCheck(check);
    return report(rows, "sensor", file);
}

int CliCompare::apply(CliRequests& requests, const std::string& file, bool verify) {
    // The type is needed before loading, because here the file must pass the restore check for
    // this sensor, not just the looser choice of a plain comparison.
    int type = requests.comm().getSensorType();
    BackupFile::Values fromFile, held;
    if (int status = load(file, &fromFile, type)) return status;
    CliFieldSteps steps(requests, out_);
    if (int status = steps.readEverything(&held)) return status;
    std::string fields = FieldComparison::differingFields(FieldComparison::compare(type, held, fromFile, englishText));
    result_["file"] = file;
    // Set before the early return below, so a run with nothing to apply still reports an empty
    // list and a null.
    result_["written"] = JsonValue::array();
    result_["stored"] = JsonValue();
    if (fields.empty()) {
        out_ << "nothing to apply: the sensor holds every field of " << file << "; nothing was written or stored\n";
        return kExitOk;
    }
    // The cast keeps the index from going negative where char is signed.
    auto dataOf = [&](char field) { return fromFile[static_cast<unsigned char>(field)]; };
    if (int status = steps.writeAndStore(fields, dataOf)) return status;
    // Reached only after writing and storing succeeded. The proof receives the whole file's
    // values, not just the written fields, and its status becomes the command's.
    return verify ? CliProof(requests, out_).run(type, fromFile) : kExitOk;
}

}  // namespace veltrano::cli
