#pragma once

#include <string>

namespace veltrano {

// Reading a list of fields one after the other at the sensor's pace, or writing them and then
// storing what was written with the store command of the sensor's type. The output and factory
// pages drive it with their own field lists (see FieldCatalogue) and their own encoding of each
// written field.
class FieldSequence {
public:
    struct Step {
        enum class Kind { Read, Write, Store, Finished, Failed };
        Kind kind = Kind::Finished;
        char field = 0;     // the field to read or write, the store command; after a failure, what failed
        int pauseMs = 0;    // how long to wait first
        int messageId = 0;  // Finished: 126, or 303 when the type has no store command; Failed: 123 a read, 170 a write or the store
    };

    static FieldSequence reading(std::string fields);
    static FieldSequence writing(std::string fields, int sensorType);

    Step start();
    // Called with the result of the step last performed: 1 when it succeeded (for a write: its
    // frame left the port and the link still stands).
    Step advance(int result);

    bool writes() const { return writes_; }
    bool storing() const { return storing_; }

private:
    static constexpr int kPauseBetweenFieldsMs = 100;
    FieldSequence(std::string fields, bool writes, char store);
    Step fieldStep(int pauseMs) const;

    std::string fields_;
    bool writes_;
    char store_;
    size_t next_ = 0;
    bool storing_ = false;
};

}  // namespace veltrano
