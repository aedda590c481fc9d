#pragma once

#include <cstddef>
#include <string>

#include "LogLines.h"

namespace veltrano {

// What a line of the log means in the sensor's terms: the field a request reads or writes, the
// reply to which read a received frame is, or a sample of the position stream, which comes
// without a request.
class FrameMeaning {
public:
    enum class Action { None, Read, Write, Reply, NoReply, Sample };

    Action action = Action::None;
    unsigned char field = 0;  // read, written or replied to; 0 for none
    std::string data;         // the data characters, a dot for each byte that is not printable

    // `previousFrame`: the frame logged last before this line, if there is one.
    static FrameMeaning of(const LogLines::Line& line, const LogLines::Line* previousFrame);
    // The same for line `index` of `lines`, its previous frame looked up.
    static FrameMeaning at(const LogLines& lines, size_t index);
    // Whether the line tells of something that went wrong: a line that is not a frame (but for
    // the note of the sensor type recognised), a reply that did not come whole, and a reply not
    // of its field's form.
    static bool isFault(const LogLines::Line& line, const FrameMeaning& meaning);
    // The field as a user names it: its letter, or "$1B" for a byte that is no letter.
    static std::string fieldName(unsigned char field);
};

}  // namespace veltrano
