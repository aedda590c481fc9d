#pragma once

#include <string>

#include "SensorPage.h"
#include "core/sequences/FieldSequence.h"

namespace veltrano {

// A page that reads its fields when shown and writes them back with Apply, one field sequence
// at a time: this class asks for each step on the link; the page decodes what was read, encodes
// what is written and says how the sequence ended.
class FieldSequencePage : public SensorPage {
    Q_OBJECT
public:
    void onCommComplete(int result) override;

protected:
    void runFields(FieldSequence sequence);

    virtual void fieldRead(char field, const std::string& reply) = 0;
    virtual std::string fieldData(char field) = 0;
    // Every field was written and delivered; the store comes next, if the type has one.
    virtual void writesDone() = 0;
    // Finished: 126, or 303 when the type has no store command.
    virtual void fieldsFinished(int messageId) = 0;
    // Failed: 123 a read, 170 a write or the store (`field` the store command then).
    virtual void fieldsFailed(int messageId, char field) = 0;

private:
    void perform(const FieldSequence::Step& step);
    void send(const FieldSequence::Step& step);

    FieldSequence fields_ = FieldSequence::reading(std::string());
    char current_ = 0;  // the field or store command of the request out
};

}  // namespace veltrano
