/*
 * Drives one FieldSequence over the link, a request at a time: perform carries out a step, and
 * onCommComplete hands its result to the sequence and performs the step that comes back, until one
 * reports the end.
 */
#include "FieldSequencePage.h"

#include "core/comm/SensorComm.h"

namespace veltrano {

void FieldSequencePage::runFields(FieldSequence sequence) {
    fields_ = std::move(sequence);
    perform(fields_.start());
}

// A write counts once its frame left the port and the link still stands.
void FieldSequencePage::onCommComplete(int result) {
    // Must run before perform, which sets current_ to the next step's field.
    if (!fields_.writes() && result == 1) fieldRead(current_, comm()->getReply());
    int outcome = fields_.writes() ? (delivered(result) ? 1 : 0) : result;
    if (fields_.writes() && !fields_.storing() && outcome == 1) noteWritten(current_);
    perform(fields_.advance(outcome));
    setLinkLed(result);
}

void FieldSequencePage::perform(const FieldSequence::Step& step) {
    using Kind = FieldSequence::Step::Kind;
    current_ = step.field;
    switch (step.kind) {
    case Kind::Read:
    case Kind::Write:
        // The delayed call captures a copy of the step, since the reference may be gone when the
        // pause ends.
        if (step.pauseMs == 0) send(step);
        else pauseThen(static_cast<unsigned long>(step.pauseMs), [this, step] { send(step); });
        break;
    case Kind::Store:
        writesDone();
        commitParameters();
        break;
    case Kind::Finished:
        // No Store step came before this ending, so writesDone is called here instead.
        if (fields_.writes() && step.messageId == 303) writesDone();
        fieldsFinished(step.messageId);
        break;
    case Kind::Failed: fieldsFailed(step.messageId, step.field); break;
    }
}

void FieldSequencePage::send(const FieldSequence::Step& step) {
    if (step.kind == FieldSequence::Step::Kind::Read) {
        requestRead(static_cast<uint8_t>(step.field));
        return;
    }
    std::string data = fieldData(step.field);
    setDataString(QString::fromStdString(data));
    requestWrite(static_cast<uint8_t>(step.field), data);
}

}  // namespace veltrano
