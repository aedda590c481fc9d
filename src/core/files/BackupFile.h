#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../text/CatalogueMessage.h"

namespace veltrano {

// The parameter backup file: the header line, then "%02X:%s" of each field id with a value,
// in ascending id order, CR LF line ends (a bare LF is accepted when reading).
class BackupFile {
public:
    static constexpr const char* kHeader = "~~~VELTRANO_BACKUP_FILE~~~";
    // A backup is a few hundred bytes; a file far larger is not one and is not read.
    static constexpr size_t kMaxFileBytes = 64 * 1024;

    // The fields a backup moves, in the order they are moved: D A L U S P Z N M J K O.
    static const std::string& fieldOrder();
    // How many of them a sensor type has: 8, 9 or 12; 0 for an unknown type.
    static int stepCount(int sensorType);

    // The file's text for the values (field id → reply text; empty values are left out).
    static std::string format(const std::map<unsigned char, std::string>& values);

    using Values = std::map<unsigned char, std::string>;
    // The line of the file each value came from (the header is line 1).
    using Lines = std::map<unsigned char, int>;

    enum class ReadResult { Ok, CannotOpen, NotABackup };
    // Reads a backup: every line after the header gives id (low 8 bits of its first two hex
    // digits) and value (from the fourth character); a later line for an id replaces an earlier one.
    static ReadResult parse(const std::string& content, Values* values, Lines* lines = nullptr);
    static ReadResult read(const std::string& path, Values* values, int* error);

    // What stands in the way of restoring the values into a sensor of a type, or nothing: every
    // field of the type needs a value of its field's form, else the sensor would be left with
    // fields emptied or filled with garbage. The first value not of its form is named with its
    // line; then any fields the file lacks. Fields the type does not have are not looked at.
    static std::optional<CatalogueMessage> restoreProblem(const Values& values, const Lines& lines, int sensorType);
    // Reads a file for a restore and checks it as a whole before anything is sent: the message
    // for whatever stands in the way (the file cannot be read, is no backup, an unknown sensor
    // type, a field missing or malformed), or nothing with the values to write.
    static std::optional<CatalogueMessage> loadForRestore(const std::string& path, int sensorType, Values* values);
    // Reads a file to compare it: only that it can be read and is a backup; fields may be missing.
    static std::optional<CatalogueMessage> loadForCompare(const std::string& path, Values* values);

    // Writes the file so that a failure never destroys a good one: a temporary file beside it,
    // flushed to disk, then renamed over the target. Returns 0 or the system error code.
    static int write(const std::string& path, const std::map<unsigned char, std::string>& values);
    // Whether the file at `path` could be created (its folder writable), without touching it.
    static int checkWritable(const std::string& path);
    // Whether the file at `path` can be read as a backup: 0 or the error.
    static int checkReadable(const std::string& path);
};

}  // namespace veltrano
