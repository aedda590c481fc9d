/*
 * Walks a backup or restore through the field order as a state machine that does no input or
 * output itself. start() resets the count and hands out the first request; the caller performs
 * each step and passes the outcome to advance(), which keeps a backup's reply and picks the next
 * step.
 */
#include "TransferSequence.h"

#include "core/fields/FieldCatalogue.h"

namespace veltrano {

TransferSequence::TransferSequence(Mode mode, int sensorType, BackupFile::Values values)
    : mode_(mode), count_(BackupFile::stepCount(sensorType)), values_(std::move(values)) {}

// Derived from the count and the storing flag, so it names the request now under way; 0 once the
// fields are used up.
char TransferSequence::currentField() const {
    if (storing_) return 'E';
    return done_ < count_ ? BackupFile::fieldOrder()[static_cast<size_t>(done_)] : 0;
}

TransferSequence::Step TransferSequence::fieldStep(int pauseMs) const {
    Step step;
    step.field = currentField();
    step.pauseMs = pauseMs;
    if (mode_ == Mode::Backup) {
        step.kind = Step::Kind::Read;
    } else {
        step.kind = Step::Kind::Write;
        auto found = values_.find(static_cast<unsigned char>(step.field));
        // A field without a value still gets its write step, with empty data.
        if (found != values_.end()) step.data = found->second;
    }
    return step;
}

TransferSequence::Step TransferSequence::start() {
    done_ = 0;
    storing_ = false;
    // A new backup drops old replies; a restore's values are its input and must stay.
    if (mode_ == Mode::Backup) values_.clear();
    if (count_ == 0) return {Step::Kind::Failed, 0, {}, 0};
    return fieldStep(0);
}

TransferSequence::Step TransferSequence::advance(int result, const std::string& reply) {
    // Returns before the count moves, so the failed field still counts as not written.
    if (result != 1) return {Step::Kind::Failed, currentField(), {}, 0};
    if (storing_) return {Step::Kind::Finished, 0, {}, 0};  // the store's completion waited for the sensor
    // Must come before the increment, or the reply would be filed under the next field.
    if (mode_ == Mode::Backup) values_[static_cast<unsigned char>(currentField())] = reply;
    ++done_;
    if (done_ < count_) return fieldStep(kPauseBetweenFieldsMs);
    if (mode_ == Mode::Backup) return {Step::Kind::Finished, 0, {}, 0};
    // The restore's store command, sent whatever the sensor type, right after the last field.
    storing_ = true;
    return {Step::Kind::Write, 'E', {}, 0};
}

// `to` is exclusive: with 3 of 8 done, positions 0 to 2 are written and 3 to 7 are not.
std::string TransferSequence::fieldList(int from, int to) const {
    return FieldCatalogue::listed(BackupFile::fieldOrder().substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

std::string TransferSequence::fieldsWritten() const { return fieldList(0, done_); }

std::string TransferSequence::fieldsNotWritten() const { return fieldList(done_, count_); }

}  // namespace veltrano
