#pragma once

#include <map>
#include <string>
#include <vector>

namespace veltrano {

// The parameter backup file: the header line, then "%02X:%s" of each field id with a value,
// in ascending id order, CR LF line ends (a bare LF is accepted when reading).
class BackupFile {
public:
    static constexpr const char* kHeader = "~~~VELTRANO_BACKUP_FILE~~~";

    // The fields a backup moves, in the order they are moved: D A L U S P Z N M J K O.
    static const std::string& fieldOrder();
    // How many of them a sensor type has: 8, 9 or 12; 0 for an unknown type.
    static int stepCount(int sensorType);

    // The file's text for the values (field id → reply text; empty values are left out).
    static std::string format(const std::map<unsigned char, std::string>& values);

    enum class ReadResult { Ok, CannotOpen, NotABackup };
    // Reads a backup: every line after the header gives id (low 8 bits of its first two hex
    // digits) and value (from the fourth character); a later line for an id replaces an earlier one.
    static ReadResult parse(const std::string& content, std::map<unsigned char, std::string>* values);
    static ReadResult read(const std::string& path, std::map<unsigned char, std::string>* values, int* error);

    // The first field of a sensor type's transfer whose value could not go into a write frame
    // (more than 8 characters, or a byte outside printable ASCII), or 0 when all fit. Checked for
    // the whole file before the first write, so a bad file never leaves a sensor half restored.
    static unsigned char unwritableField(const std::map<unsigned char, std::string>& values, int sensorType);

    // Writes the file so that a failure never destroys a good one: a temporary file beside it,
    // flushed to disk, then renamed over the target. Returns 0 or the system error code.
    static int write(const std::string& path, const std::map<unsigned char, std::string>& values);
    // Whether the file at `path` could be created (its folder writable), without touching it.
    static int checkWritable(const std::string& path);
};

}  // namespace veltrano
