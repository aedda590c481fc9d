#pragma once

#include <string>
#include <vector>

#include "../fields/SensorInfoTable.h"
#include "core/files/BackupFile.h"

namespace veltrano {

// Two sets of parameters side by side (a sensor and a backup file, or two files): every field
// a backup of the type moves, named and decoded as the information page shows it, with its
// raw text, and whether the two differ. Texts come by catalogue id, so the window shows them in
// its language and the command line in English.
class FieldComparison {
public:
    using Text = SensorInfoTable::Text;

    struct Row {
        char field = 0;
        std::string name;
        std::string left, right;        // decoded with their units; the missing text where absent
        std::string leftRaw, rightRaw;  // "" where absent
        bool differs = false;
    };

    static std::vector<Row> compare(int sensorType, const BackupFile::Values& left, const BackupFile::Values& right,
                                    const Text& text);
    // The fields that differ, in the order a restore writes them: "DN".
    static std::string differingFields(const std::vector<Row>& rows);
    // The fields `values` holds that a sensor of `sensorType` does not have, in backup order.
    static std::string beyondType(int sensorType, const BackupFile::Values& values);
    // The type whose fields a file holds: 2 with J, K or O, 1 with M, else 0.
    static int typeOfFile(const BackupFile::Values& values);
    // Whether two texts mean the same value of `field`: hex digits in either case are alike.
    static bool sameValue(char field, const std::string& a, const std::string& b);
    // A field's value as the information page shows it, with its unit; for the configuration
    // word every part with its name.
    static std::string decoded(char field, const std::string& raw, const Text& text);
    // The field's name as the information page labels it.
    static std::string name(char field, const Text& text);

    // The rows as an HTML document: a title, a table with the differing rows marked, and a
    // line saying how many differ. Every text is escaped.
    static std::string html(const std::vector<Row>& rows, const std::string& title, const std::string& leftLabel,
                            const std::string& rightLabel, const Text& text);

    static constexpr int kMissingText = 531;   // "not present"
    static constexpr int kFieldHeader = 540;   // "Field"
    static constexpr int kNameHeader = 541;    // "Name"
    static constexpr int kAllEqualText = 542;  // "Every field is equal."
    static constexpr int kDifferText = 543;    // "Fields that differ:"
};

}  // namespace veltrano
