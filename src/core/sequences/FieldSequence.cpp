/*
 * Walks a list of fields one step at a time: the caller performs the step it was given and hands
 * the result to advance, which picks the next. Writing "DA" on a type with a store command gives
 * write D, write A, store, finished. A failure ends the run, so a store is reached only after each
 * write has succeeded.
 */
#include "FieldSequence.h"

#include "core/fields/FieldCatalogue.h"

namespace veltrano {

using Kind = FieldSequence::Step::Kind;

FieldSequence::FieldSequence(std::string fields, bool writes, char store)
    : fields_(std::move(fields)), writes_(writes), store_(store) {}

FieldSequence FieldSequence::reading(std::string fields) { return FieldSequence(std::move(fields), false, 0); }

FieldSequence FieldSequence::writing(std::string fields, int sensorType) {
    return FieldSequence(std::move(fields), true, FieldCatalogue::storeCommand(sensorType));
}

FieldSequence::Step FieldSequence::start() {
    next_ = 0;
    storing_ = false;
    // An empty list finishes at once, without a store even when writing.
    if (fields_.empty()) return Step{Kind::Finished, 0, 0, 126};
    return fieldStep(0);
}

FieldSequence::Step FieldSequence::advance(int result) {
    if (storing_) {
        storing_ = false;
        next_ = fields_.size() + 1;  // over: later results change nothing
        return result == 1 ? Step{Kind::Finished, 0, 0, 126} : Step{Kind::Failed, store_, 0, 170};
    }
    if (next_ >= fields_.size()) return Step{Kind::Finished, 0, 0, 126};
    char field = fields_[next_];
    if (result != 1) {
        // Moves past the last field, so a further call cannot carry on with the remaining ones.
        next_ = fields_.size();
        return Step{Kind::Failed, field, 0, writes_ ? 170 : 123};
    }
    ++next_;
    if (next_ < fields_.size()) return fieldStep(kPauseBetweenFieldsMs);
    if (!writes_) return Step{Kind::Finished, 0, 0, 126};
    // Without a store command the values last until the sensor is switched off.
    if (store_ == 0) return Step{Kind::Finished, 0, 0, 303};
    // The next result belongs to the store and not to a field, which is why advance tests this
    // flag first.
    storing_ = true;
    return Step{Kind::Store, store_, 0, 0};
}

FieldSequence::Step FieldSequence::fieldStep(int pauseMs) const {
    return Step{writes_ ? Kind::Write : Kind::Read, fields_[next_], pauseMs, 0};
}

}  // namespace veltrano
