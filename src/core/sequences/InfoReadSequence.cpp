/*
 * Steps through the first reads_ entries of the table's read order, keeping each raw reply by
 * field and decoding only when values are asked for. The caller starts it, performs each read and
 * passes the outcome to advance until it finishes or fails.
 */
#include "InfoReadSequence.h"

namespace veltrano {

using Kind = InfoReadSequence::Step::Kind;

InfoReadSequence::InfoReadSequence(int sensorType)
    : sensorType_(sensorType), reads_(SensorInfoTable::readsFor(sensorType)) {}

InfoReadSequence::Step InfoReadSequence::start() {
    next_ = 0;
    replies_.clear();
    return read(0);
}

InfoReadSequence::Step InfoReadSequence::advance(int result, const std::string& reply) {
    if (next_ >= reads_) return Step{Kind::Finished};
    char field = SensorInfoTable::readOrder()[static_cast<size_t>(next_)];
    // next_ stays where it is, so a later successful result still counts for this same field.
    if (result != 1) return Step{Kind::Failed, field};
    replies_[field] = reply;
    last_ = field;
    ++next_;
    if (next_ >= reads_) return Step{Kind::Finished};
    return read(kPauseBetweenFieldsMs);
}

InfoReadSequence::Step InfoReadSequence::read(int pauseMs) const {
    return Step{Kind::Read, SensorInfoTable::readOrder()[static_cast<size_t>(next_)], pauseMs};
}

std::map<int, std::string> InfoReadSequence::values(const SensorInfoTable::Text& text, const std::string& absentText) const {
    std::map<int, std::string> rows;
    for (const auto& [field, reply] : replies_)
        for (auto& [row, value] : SensorInfoTable::decode(field, reply, text)) rows[row] = value;
    // Absent rows are marked only at the end, so a partly read table does not show them early.
    if (finished())
        for (int row : SensorInfoTable::absentRows(sensorType_)) rows[row] = absentText;
    return rows;
}

std::map<int, std::string> InfoReadSequence::lastValues(const SensorInfoTable::Text& text) const {
    auto reply = replies_.find(last_);
    // Before the first reply there is nothing to decode, and the result is empty.
    if (reply == replies_.end()) return {};
    return SensorInfoTable::decode(last_, reply->second, text);
}

}  // namespace veltrano
