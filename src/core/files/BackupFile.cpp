/*
 * Turns sensor parameters into the text of a backup and back, and judges before a restore whether
 * a file holds what the sensor type needs. Reading goes from TextLines::readFile to parse, which
 * fills a map of values and, on request, a second map of line numbers. Both maps share the field
 * id as key, so restoreProblem can name the line of a bad value. The field letters serve directly
 * as ids: 'D' is 0x44 and its line starts with "44:".
 */
#include "BackupFile.h"

#include <cstdio>

#include "../text/HexValue.h"
#include "../fields/FieldCatalogue.h"
#include "AtomicFileWriter.h"
#include "FileMessage.h"
#include "TextLines.h"

namespace veltrano {

// The order also decides which fields a type has, because stepCount takes that many letters from
// the front: 8 end at N, 9 add M, and 12 add J, K and O. Moving a letter can therefore move a
// field to another type.
const std::string& BackupFile::fieldOrder() {
    static const std::string order = "DALUSPZNMJKO";
    return order;
}

int BackupFile::stepCount(int sensorType) {
    switch (sensorType) {
    case 0: return 8;
    case 1: return 9;
    case 2: return 12;
    default: return 0;
    }
}

std::string BackupFile::format(const std::map<unsigned char, std::string>& values) {
    std::string text = std::string(kHeader) + "\r\n";
    for (const auto& [id, value] : values) {
        // A field without a value gets no line, so after reading it back it is absent from the
        // map; restoreProblem treats absent and empty alike.
        if (value.empty()) continue;
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%02X:", id);
        text += prefix + value + "\r\n";
    }
    return text;
}

BackupFile::ReadResult BackupFile::parse(const std::string& content, Values* values, Lines* lines) {
    TextLines text(content);
    std::string line;
    if (!text.next(line) || line != kHeader) return ReadResult::NotABackup;
    // The maps are emptied only once the header has matched, so a file that is no backup leaves
    // the caller's values as they were.
    values->clear();
    if (lines) lines->clear();
    for (int number = 2; text.next(line); ++number) {
        // The line "44:1F" gives id 0x44 and the value "1F"; the third character is skipped
        // whatever it is. A line of three characters or fewer gives an empty value.
        unsigned char id = static_cast<unsigned char>(hexToValue(line.substr(0, 2)) & 0xFF);
        (*values)[id] = line.size() > 3 ? line.substr(3) : std::string();
        if (lines) (*lines)[id] = number;
    }
    return ReadResult::Ok;
}

BackupFile::ReadResult BackupFile::read(const std::string& path, Values* values, int* error) {
    std::string content;
    if (!TextLines::readFile(path, kMaxFileBytes, &content, error)) return ReadResult::CannotOpen;
    return parse(content, values);
}

namespace {

// The message that names a malformed value, one for each form.
int malformedValueMessage(FieldCatalogue::Form form) {
    switch (form) {
    case FieldCatalogue::Form::Hex: return 341;
    case FieldCatalogue::Form::Decimal: return 342;
    case FieldCatalogue::Form::LengthWord: return 343;
    default: return 344;
    }
}

// A value as a message may show it: other bytes as '?', and not more than a line's worth.
std::string shownValue(const std::string& value) {
    constexpr size_t kShown = 16;
    std::string shown;
    // A byte from 0x80 up becomes '?' whether char is signed or not: it is either negative and
    // fails the first test, or above 0x7E and fails the second.
    for (size_t i = 0; i < value.size() && i < kShown; ++i) shown += value[i] >= 0x20 && value[i] <= 0x7E ? value[i] : '?';
    return value.size() > kShown ? shown + "..." : shown;
}

}  // namespace

std::optional<CatalogueMessage> BackupFile::restoreProblem(const Values& values, const Lines& lines, int sensorType) {
    std::optional<CatalogueMessage> malformed;
    int malformedLine = 0;
    std::string missing;
    for (int step = 0; step < stepCount(sensorType); ++step) {
        char field = fieldOrder()[static_cast<size_t>(step)];
        auto found = values.find(static_cast<unsigned char>(field));
        if (found == values.end() || found->second.empty()) {
            missing += std::string(missing.empty() ? "" : ", ") + field;
            continue;
        }
        auto line = lines.find(static_cast<unsigned char>(field));
        int number = line == lines.end() ? 0 : line->second;
        FieldCatalogue::Form form = FieldCatalogue::formOf(field);
        if (!FieldCatalogue::hasForm(form, found->second) && (!malformed || number < malformedLine)) {
            malformed = CatalogueMessage(malformedValueMessage(form), {(long long)number, shownValue(found->second), (long long)field});
            malformedLine = number;
        }
    }
    if (malformed) return malformed;
    if (!missing.empty()) return CatalogueMessage(340, {missing});
    return std::nullopt;
}

namespace {
std::optional<CatalogueMessage> loadBackup(const std::string& path, BackupFile::Values* values, BackupFile::Lines* lines) {
    std::string content;
    int error = 0;
    if (!TextLines::readFile(path, BackupFile::kMaxFileBytes, &content, &error)) return FileMessage::of(192, path, error);
    if (BackupFile::parse(content, values, lines) != BackupFile::ReadResult::Ok) return CatalogueMessage(213);
    return std::nullopt;
}
}  // namespace

std::optional<CatalogueMessage> BackupFile::loadForRestore(const std::string& path, int sensorType, Values* values) {
    Lines lines;
    if (auto problem = loadBackup(path, values, &lines)) return problem;
    // An unknown type must be stopped here: restoreProblem would loop over zero fields, find
    // nothing wrong and let the restore go ahead.
    if (stepCount(sensorType) == 0) return CatalogueMessage(307);
    return restoreProblem(*values, lines, sensorType);
}

std::optional<CatalogueMessage> BackupFile::loadForCompare(const std::string& path, Values* values) {
    Lines lines;
    return loadBackup(path, values, &lines);
}

int BackupFile::write(const std::string& path, const std::map<unsigned char, std::string>& values) {
    return AtomicFileWriter::write(path, format(values));
}

int BackupFile::checkWritable(const std::string& path) { return AtomicFileWriter::checkWritable(path); }

// Reads the content under the same size limit as a real load and drops it, keeping only the error.
int BackupFile::checkReadable(const std::string& path) {
    std::string content;
    int error = 0;
    TextLines::readFile(path, kMaxFileBytes, &content, &error);
    return error;
}

}  // namespace veltrano
