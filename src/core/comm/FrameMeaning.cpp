/*
 * Reads logged frames as field reads, writes, replies and samples. A request explains itself by
 * its first two bytes, but a received frame takes its field from the frame logged before it, so
 * `of` needs both and `at` looks the earlier one up. `isFault` judges a line by that meaning
 * together with its raw bytes.
 */
#include "FrameMeaning.h"

#include "FrameText.h"
#include "../fields/FieldCatalogue.h"
#include "../text/TextFormat.h"

namespace veltrano {

namespace {

constexpr char kCR = '\r';

std::string_view withoutTerminator(std::string_view bytes) {
    return !bytes.empty() && bytes.back() == kCR ? bytes.substr(0, bytes.size() - 1) : bytes;
}

FrameMeaning request(std::string_view bytes) {
    FrameMeaning meaning;
    if (bytes.size() < 2) return meaning;
    meaning.field = static_cast<unsigned char>(bytes[0]);
    if (bytes[1] == 'A') {
        meaning.action = FrameMeaning::Action::Read;
    } else if (bytes[1] == 'N') {
        meaning.action = FrameMeaning::Action::Write;
        meaning.data = FrameText::ascii(withoutTerminator(bytes.substr(2)));
    } else {
        // Neither read nor write: the field goes back to 0, so a filter set to a field does not
        // match this frame.
        meaning.field = 0;
    }
    return meaning;
}

}  // namespace

FrameMeaning FrameMeaning::of(const LogLines::Line& line, const LogLines::Line* previousFrame) {
    if (line.kind == LogLines::Kind::Text) return {};
    if (line.kind == LogLines::Kind::Sent) return request(line.bytes);
    FrameMeaning answered;
    if (previousFrame && previousFrame->kind == LogLines::Kind::Sent) answered = request(previousFrame->bytes);
    FrameMeaning meaning;
    // Only a read passes its field on. After "DA" and a CR, a received frame is a Reply for 'D';
    // after a write or another received frame it is a Sample.
    if (answered.action == Action::Read) meaning.field = answered.field;
    if (line.bytes.empty()) {
        meaning.action = Action::NoReply;
    } else {
        meaning.action = meaning.field ? Action::Reply : Action::Sample;
        meaning.data = FrameText::ascii(withoutTerminator(line.bytes));
    }
    return meaning;
}

FrameMeaning FrameMeaning::at(const LogLines& lines, size_t index) {
    LogLines::Line line = lines.at(index);
    if (line.kind != LogLines::Kind::Received) return of(line, nullptr);
    // The test comes before the decrement, so the unsigned index stops at 0 without wrapping.
    for (size_t before = index; before-- > 0;) {
        LogLines::Line previous = lines.at(before);
        if (previous.isFrame()) return of(line, &previous);
    }
    return of(line, nullptr);
}

bool FrameMeaning::isFault(const LogLines::Line& line, const FrameMeaning& meaning) {
    // Besides frames the link logs its failures, and one note: the type of a sensor recognised.
    if (!line.isFrame()) return line.bytes.rfind("SSI Type: ", 0) != 0;
    if (line.kind != LogLines::Kind::Received) return false;
    // NoReply is tested first because back() needs at least one byte; `meaning` must therefore
    // come from this same line.
    if (meaning.action == Action::NoReply || line.bytes.back() != kCR) return true;
    // The form is checked on the raw bytes, since `meaning.data` has dots in place of unprintable
    // ones.
    std::string data(withoutTerminator(line.bytes));
    return meaning.action == Action::Reply && !FieldCatalogue::hasFieldForm(static_cast<char>(meaning.field), data);
}

std::string FrameMeaning::fieldName(unsigned char field) {
    if (field >= 'A' && field <= 'Z') return std::string(1, static_cast<char>(field));
    return TextFormat::printf("$%02X", field);
}

}  // namespace veltrano
