/*
 * Drives a page's reads and writes as a loop: perform turns a step into a request, a pause or an
 * ending, and onCommComplete hands the result to advance for the next step. After a stored Apply,
 * readBack replaces the finished sequence with a reading one over the fields just written, and
 * readingBack_ sends its replies to a comparison instead of to the page. A reply is matched to its
 * field through current_, so it must be used before the next perform overwrites it.
 */
#include "FieldSequencePage.h"

#include "gui/link/MainWindowMessages.h"
#include "gui/support/LanguageManager.h"
#include "gui/support/Prompter.h"
#include "core/comm/SensorComm.h"
#include "core/files/FieldComparison.h"
#include "core/sequences/ProofSequence.h"

namespace veltrano {

void FieldSequencePage::runFields(FieldSequence sequence) {
    fields_ = std::move(sequence);
    readingBack_ = false;
    // A plain read leaves the record of written values alone; the read-back does not pass through
    // here, so it still finds them.
    if (fields_.writes()) {
        written_.clear();
        writtenOrder_.clear();
    }
    perform(fields_.start());
}

// A write counts once its frame left the port and the link still stands.
void FieldSequencePage::onCommComplete(const RequestCompletion& completion) {
    int result = completion.result;
    if (readingBack_ && result == 1) {
        const std::string& wanted = written_[current_];
        const std::string& held = completion.reply;
        if (!FieldComparison::sameValue(current_, wanted, held)) notKept_.push_back({current_, wanted, held});
    }
    if (!fields_.writes() && !readingBack_ && result == 1) fieldRead(current_, completion.reply);
    // A write is judged by delivered and reduced to 1 or 0, while a read passes its raw result on
    // to the sequence.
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
        // The lambda keeps its own copy of the step, because the reference may be gone when the
        // pause ends.
        if (step.pauseMs == 0) send(step);
        else pauseThen(static_cast<unsigned long>(step.pauseMs), [this, step] { send(step); });
        break;
    case Kind::Store:
        writesDone();
        commitParameters();
        break;
    case Kind::Finished:
        if (readingBack_) {
            readBackFinished(step);
            break;
        }
        // A sequence ending with 303 had no Store step to call writesDone, so it is called here;
        // one ending with 126 has already been through that step.
        if (fields_.writes() && step.messageId == 303) writesDone();
        if (fields_.writes() && step.messageId == 126 && !written_.empty()) {
            readBack();
            break;
        }
        fieldsFinished(step.messageId);
        break;
    case Kind::Failed:
        if (readingBack_) readBackFinished(step);
        else fieldsFailed(step.messageId, step.field);
        break;
    }
}

void FieldSequencePage::readBack() {
    fields_ = FieldSequence::reading(writtenOrder_);
    readingBack_ = true;
    notKept_.clear();
    perform(fields_.start());
}

// The values are stored either way: what could not be checked, or what the sensor holds
// otherwise, is said; the page then ends as a stored Apply does.
void FieldSequencePage::readBackFinished(const FieldSequence::Step& step) {
    readingBack_ = false;
    auto& language = LanguageManager::instance();
    if (step.kind == FieldSequence::Step::Kind::Failed)
        prompter_.message(MainWindowMessages::mainWindowWidget(),
                          language.format(CatalogueMessage(533, {(long long)static_cast<unsigned char>(step.field)})));
    else if (!notKept_.empty())
        prompter_.message(MainWindowMessages::mainWindowWidget(),
                          language.format(CatalogueMessage(532, {ProofSequence::describe(notKept_)})));
    fieldsFinished(126);
}

void FieldSequencePage::send(const FieldSequence::Step& step) {
    if (step.kind == FieldSequence::Step::Kind::Read) {
        requestRead(static_cast<uint8_t>(step.field));
        return;
    }
    std::string data = fieldData(step.field);
    // A field sent twice keeps its first place in the read-back order, while the map holds the
    // data sent last.
    if (!written_.count(step.field)) writtenOrder_ += step.field;
    written_[step.field] = data;
    setDataString(QString::fromStdString(data));
    requestWrite(static_cast<uint8_t>(step.field), data);
}

// The user reads that an Apply's change was not stored before the page counts as left, so
// also before the program ends when it is closing.
void FieldSequencePage::fail(int stringId, char field) {
    setBusyCursor(0);
    setStatusText(stringId, {static_cast<long long>(static_cast<unsigned char>(field))});
    postStatusText();
    // A failed read needs no such message, as it changed nothing; a failed store passes 0 because
    // no single field is to blame.
    if (mode_ != Reading)
        prompter_.message(MainWindowMessages::mainWindowWidget(),
                          LanguageManager::instance().format(notStoredMessage(mode_ == Storing ? 0 : field)));
    stopSequence();
}

}  // namespace veltrano
