/*
 * Runs a connect first and then a backup transfer whose steps are translated into proof steps.
 * When the transfer finishes, the values read are compared with the expected ones before the
 * caller sees Finished, so the differences are ready by then. The wording of the outcome is chosen
 * separately from the final step.
 */
#include "ProofSequence.h"

#include "core/files/FieldComparison.h"

namespace veltrano {

ProofSequence::ProofSequence(int sensorType, BackupFile::Values expected)
    : expected_(std::move(expected)), reads_(TransferSequence::Mode::Backup, sensorType) {}

ProofSequence::Step ProofSequence::start() {
    connected_ = false;
    differences_.clear();
    return {Step::Kind::Connect, 0, kPauseBeforePowerCycleMs};
}

ProofSequence::Step ProofSequence::advance(int result, const std::string& reply) {
    // The first result belongs to the connect; the transfer starts only once that has succeeded,
    // and later results go to it.
    if (!connected_) {
        if (result != 1) return {Step::Kind::Failed, 0, 0};
        connected_ = true;
        return fromTransfer(reads_.start());
    }
    return fromTransfer(reads_.advance(result, reply));
}

ProofSequence::Step ProofSequence::fromTransfer(const TransferSequence::Step& step) {
    using Kind = TransferSequence::Step::Kind;
    switch (step.kind) {
    case Kind::Read: return {Step::Kind::Read, step.field, step.pauseMs};
    case Kind::Finished: compare(); return {Step::Kind::Finished, 0, 0};
    // A step that is neither a read nor the end counts as a failure and keeps its field.
    default: return {Step::Kind::Failed, step.field, 0};
    }
}

void ProofSequence::compare() {
    for (char field : BackupFile::fieldOrder()) {
        auto held = reads_.values().find(static_cast<unsigned char>(field));
        if (held == reads_.values().end()) continue;  // not a field of this type
        auto expected = expected_.find(static_cast<unsigned char>(field));
        // A field with no expected value is compared against an empty text, so it can be reported
        // as a difference instead of being passed over.
        std::string wanted = expected == expected_.end() ? std::string() : expected->second;
        if (!FieldComparison::sameValue(field, wanted, held->second)) differences_.push_back({field, wanted, held->second});
    }
}

CatalogueMessage ProofSequence::outcome(const Step& end, bool powerCycled, const CatalogueMessage& proven) const {
    if (end.kind == Step::Kind::Failed)
        return end.field == 0 ? CatalogueMessage(536) : CatalogueMessage(537, {(long long)static_cast<unsigned char>(end.field)});
    // Differences come before the power question: a mismatch is reported whether or not the sensor
    // was switched off.
    if (!differences_.empty()) return CatalogueMessage(539, {describe(differences_)});
    if (powerCycled) return proven;
    return CatalogueMessage(538, {(long long)held().size()});
}

std::string ProofSequence::describe(const std::vector<Difference>& differences) {
    std::string text;
    for (const Difference& difference : differences) {
        if (!text.empty()) text += "; ";
        // An unknown expected value shows as a dash: D expected empty and held "000819" gives "D:
        // - / 000819".
        text += std::string(1, difference.field) + ": " + (difference.expected.empty() ? "-" : difference.expected) + " / " +
                difference.held;
    }
    return text;
}

}  // namespace veltrano
