/*
 * Selects log lines by direction, field and fault, carrying the last frame along so that a
 * received frame can be interpreted.
 */
#include "LogFilter.h"

namespace veltrano {

bool LogFilter::accepts(const LogLines::Line& line, const FrameMeaning& meaning) const {
    if (direction == Direction::Sent && line.kind != LogLines::Kind::Sent) return false;
    if (direction == Direction::Received && line.kind != LogLines::Kind::Received) return false;
    // Text lines have field 0, so choosing a field hides them, logged link failures included.
    if (field != 0 && meaning.field != field) return false;
    return !faultsOnly || FrameMeaning::isFault(line, meaning);
}

// One pass: a received frame's meaning depends on the frame before it.
std::vector<uint32_t> LogFilter::apply(const LogLines& lines) const {
    std::vector<uint32_t> passing;
    LogLines::Line previousFrame;
    bool anyFrame = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        LogLines::Line line = lines.at(i);
        if (accepts(line, FrameMeaning::of(line, anyFrame ? &previousFrame : nullptr)))
            passing.push_back(static_cast<uint32_t>(i));
        // Remembered whether or not it passed: a reply needs its request even when the filter
        // hides requests.
        if (line.isFrame()) {
            previousFrame = line;
            anyFrame = true;
        }
    }
    return passing;
}

}  // namespace veltrano
