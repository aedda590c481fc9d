#pragma once

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../files/FieldComparison.h"
#include "../fields/OutputSettings.h"
#include "../fields/SensorInfoTable.h"
#include "../sequences/ProofSequence.h"

namespace veltrano {

// What a set-up report holds, as plain values: who the sensor is, every field of its type
// decoded as the information page shows it with its raw text, the output settings its SSI
// word follows, when and from where it was read, and the last compare or proof of this run.
// Renderers (HTML here, others elsewhere) turn it into a document; it knows no format itself.
struct SetupReport {
    using Text = SensorInfoTable::Text;

    struct Row {
        char field = 0;
        std::string name;
        std::string value;  // decoded; "" when the field was not read
        std::string unit;   // "" when it has none
        std::string raw;    // the sensor's text; "" when not read
    };
    // A compare with a file, or the proof after a write, as it ended.
    struct LastCheck {
        std::string title;                  // what was checked: "Compared with sensor.dat"
        std::string outcome;                // how it ended, as the user read it
        std::string leftLabel, rightLabel;  // the two sides of the differing rows
        std::vector<FieldComparison::Row> differing;
    };

    int sensorType = 3;
    std::string factoryText;  // 'F' as read
    std::string version;      // 'V' as read
    std::vector<Row> rows;
    std::optional<OutputChoices> output;  // when 'D' and 'A' (and 'K' on type 2) were read
    std::string dateTime;                 // "2026-12-16 14:05"
    std::string programVersion;
    std::string port;
    std::optional<LastCheck> lastCheck;

    // The identity, rows and output settings from the replies of a read of every field of the
    // type (the information page's reads); the other members are the caller's to set.
    static SetupReport fromReplies(int sensorType, const std::map<char, std::string>& replies, const Text& text);
    // A proof as the last check: each field the sensor does not hold, named and decoded on both sides.
    static LastCheck ofProof(const std::string& title, const std::string& outcome,
                             const std::vector<ProofSequence::Difference>& differences, const std::string& writtenLabel,
                             const std::string& heldLabel, const Text& text);
    // "2026-12-16 14:05" and "2026-12-16" in local time, whatever the locale.
    static std::string localDateTime(std::time_t when);
    static std::string localDate(std::time_t when);
};

}  // namespace veltrano
