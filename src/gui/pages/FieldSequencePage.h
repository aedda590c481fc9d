#pragma once

#include <map>
#include <string>

#include "SensorPage.h"
#include "core/sequences/FieldSequence.h"
#include "core/sequences/ProofSequence.h"

namespace veltrano {

class Prompter;

// A page that reads its fields when shown and writes them back with Apply, one field sequence
// at a time: this class asks for each step on the link; the page decodes what was read, encodes
// what is written and says how the sequence ended.
class FieldSequencePage : public SensorPage {
    Q_OBJECT
public:
    explicit FieldSequencePage(Prompter& prompter) : prompter_(prompter) {}
    void onCommComplete(const RequestCompletion& completion) override;

    enum Mode { Reading = 0, Writing = 1, Storing = 2 };
    int mode() const { return mode_; }

protected:
    // After the store, the fields written are read back (no power cycle, so the page stays
    // quick) and any the sensor holds otherwise are named before the page says it is done.
    void runFields(FieldSequence sequence);

    virtual void fieldRead(char field, const std::string& reply) = 0;
    virtual std::string fieldData(char field) = 0;
    // Every field was written and delivered; the store comes next, if the type has one.
    virtual void writesDone() = 0;
    // Finished: 126, or 303 when the type has no store command.
    virtual void fieldsFinished(int messageId) = 0;
    // Failed: 123 a read, 170 a write or the store (`field` the store command then).
    virtual void fieldsFailed(int messageId, char field) = 0;
    // Says why the sequence stopped, and stops it.
    void fail(int stringId, char field);

private:
    void perform(const FieldSequence::Step& step);
    void send(const FieldSequence::Step& step);
    void readBack();
    void readBackFinished(const FieldSequence::Step& step);

protected:
    Prompter& prompter_;
    int mode_ = Reading;

private:
    FieldSequence fields_ = FieldSequence::reading(std::string());
    char current_ = 0;  // the field or store command of the request out
    std::map<char, std::string> written_;  // by the writes under way, for the read-back
    std::string writtenOrder_;
    bool readingBack_ = false;
    std::vector<ProofSequence::Difference> notKept_;  // fields the sensor holds otherwise after the store
};

}  // namespace veltrano
