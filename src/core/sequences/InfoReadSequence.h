#pragma once

#include <map>
#include <string>

#include "core/fields/SensorInfoTable.h"

namespace veltrano {

// Reading the sensor's identity and configuration for its information table: the fields its
// type has, in the table's order, one after the other at the sensor's pace. The information
// page and the command line's `info` drive the same steps, each waiting in its own way.
class InfoReadSequence {
public:
    struct Step {
        enum class Kind { Read, Finished, Failed };
        Kind kind = Kind::Finished;
        char field = 0;   // the field to read; after a failure, the field that failed
        int pauseMs = 0;  // how long to wait first
    };

    explicit InfoReadSequence(int sensorType);

    Step start();
    // Called with the result of the last read (1 when it succeeded) and its reply.
    Step advance(int result, const std::string& reply = std::string());

    // The replies so far, by field.
    const std::map<char, std::string>& replies() const { return replies_; }
    // The table's value column: each reply decoded, and once every field is read, the rows the
    // sensor's type does not have marked with `absentText`.
    std::map<int, std::string> values(const SensorInfoTable::Text& text, const std::string& absentText) const;
    // The rows the last reply fills, decoded.
    std::map<int, std::string> lastValues(const SensorInfoTable::Text& text) const;
    bool finished() const { return next_ >= reads_; }

private:
    static constexpr int kPauseBetweenFieldsMs = 100;
    Step read(int pauseMs) const;

    int sensorType_;
    int reads_;
    int next_ = 0;
    char last_ = 0;
    std::map<char, std::string> replies_;
};

}  // namespace veltrano
