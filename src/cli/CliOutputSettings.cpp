/*
 * Reads the sensor's output settings and prints them by name, or changes them from a list of
 * assignments. Both commands fill an OutputSettings by decoding field replies, but a change starts
 * from a read of every field, since the proof at its end compares the sensor as a whole. The
 * change is then checked, reduced to the fields whose data differ, written and stored. Each stage
 * hands back an exit status and a nonzero one ends the command there, which is why the checks
 * stand before the first write.
 */
#include "CliOutputSettings.h"

#include "CliFieldSteps.h"
#include "CliProof.h"
#include "ExitCode.h"
#include "core/fields/FieldCatalogue.h"
#include "core/text/CNumberFormat.h"
#include "core/sequences/FieldSequence.h"
#include "core/files/StringCatalogue.h"
#include "core/text/TextFormat.h"

namespace veltrano::cli {

std::string CliOutputSettings::englishText(int id) { return StringCatalogue::english().text(id).value_or(""); }

// The sequence chooses the next field and this loop carries the step out, handing the outcome back
// through advance. The loop has no condition of its own: it ends on Finished, on Failed or on a
// stop.
int CliOutputSettings::readOutputFields(OutputSettings* settings) {
    using Kind = FieldSequence::Step::Kind;
    FieldSequence reads = FieldSequence::reading(FieldCatalogue::outputReadFields(comm_.getSensorType()));
    for (FieldSequence::Step step = reads.start();;) {
        if (step.kind == Kind::Finished) return kExitOk;
        if (step.kind == Kind::Failed) {
            // A lost link has its own status, so that a dead port is not reported as a field the
            // sensor failed to give.
            int status = requests_.linkLost() ? kExitLinkFailed : kExitReadFailed;
            return requests_.fail(status, TextFormat::format(englishText(123), {static_cast<long long>(step.field)}));
        }
        if (!requests_.pause(step.pauseMs)) return requests_.interrupted("while reading the sensor");
        auto result = requests_.await(comm_.requestRead(static_cast<uint8_t>(step.field)));
        // The stop is looked at before the result, otherwise an interrupted read would count as a
        // failed one and the signal's status would be lost.
        if (requests_.stopped()) return requests_.interrupted("while reading the sensor");
        int succeeded = result == 1 && !requests_.linkLost() ? 1 : 0;
        // Only a good reply is decoded; after a failed read the settings stay as they were, and
        // the sequence decides what follows.
        if (succeeded) settings->decode(step.field, requests_.reply());
        step = reads.advance(succeeded);
    }
}

int CliOutputSettings::get() {
    OutputSettings settings(comm_.getSensorType());
    // Nothing is printed until all reads are done, so a failed read leaves no partial list on the
    // output.
    if (int status = readOutputFields(&settings)) return status;
    JsonValue& named = requests_.result()["settings"] = JsonValue::object();
    for (const auto& [name, value] : OutputSettingNames::describe(settings)) {
        out_ << name << "=" << value << "\n";
        named[name] = JsonValue::numberOrText(value);
    }
    requests_.result()["units"]["resolution"] = "mm";
    requests_.result()["units"]["offset"] = "mm";
    return kExitOk;
}

// Gives kExitOk when the change may go ahead, otherwise prints the reason and returns kExitUsage.
// It must run before any write, because its messages promise that nothing was written.
int CliOutputSettings::refuseChange(const OutputSettings& settings, const OutputSettingNames::Change& change) {
    if (int problem = settings.check(change.choices)) {
        // The problem number is also the id of its text in the catalogue. Number 181 gets a
        // wording of its own, which names the assignments that resolve it on the command line.
        std::string why = englishText(problem);
        if (problem == 181) why = "the sensor holds a word length or resolution that has no name here; name it (bits=, resolution=)";
        return requests_.fail(kExitUsage, why + " Nothing was written.");
    }
    if (settings.needsNewOffset(change.choices) && !change.offsetMm)
        return requests_.fail(kExitUsage, "a new direction counts from the other end of the rod: give the new zero offset "
                                          "with it (offset=MM). Nothing was written.");
    // The condition asks whether there is an offset that does not fit, not whether it is nonzero,
    // so an offset of 0 would be refused as well.
    if (auto tooLarge = settings.offsetThatDoesNotFit(change.choices, change.offsetMm)) {
        std::string offset;
        {
            // The inner block limits the number format to this one conversion. An offset of 12.5
            // comes out as 12.500.
            CNumberFormat pointAsSeparator;
            offset = TextFormat::printf("%.3f", *tooLarge);
        }
        return requests_.fail(kExitUsage, TextFormat::format(englishText(310), {offset, englishText(149)}));
    }
    return kExitOk;
}

// The window asks before these; on the command line the setting named is the answer, said once.
void CliOutputSettings::noteConfirmations(const OutputSettings& settings, const OutputChoices& wanted) {
    if (settings.switchesParityOn(wanted)) err_ << "veltrano-cli: parity is switched on; the sensor has not used it so far\n";
    if (settings.changesToSynchronous(wanted))
        err_ << "veltrano-cli: the measurement mode changes to synchronous; the controller must expect it\n";
}

int CliOutputSettings::set(const std::vector<std::string>& assignments, bool verify) {
    int type = comm_.getSensorType();
    BackupFile::Values before;
    CliFieldSteps steps(requests_, out_);
    // The full read serves three ends: the current settings are decoded from it, new data are
    // compared with it, and it is the base of what the proof expects.
    if (int status = steps.readEverything(&before)) return status;
    OutputSettings settings(type);
    // The cast keeps the index from going negative where char is signed.
    for (char field : FieldCatalogue::outputReadFields(type)) settings.decode(field, before[static_cast<unsigned char>(field)]);
    OutputSettingNames::Change change;
    if (auto problem = OutputSettingNames::change(assignments, type, settings.read(), &change))
        return requests_.fail(kExitUsage, *problem + ". Nothing was written.");
    if (int status = refuseChange(settings, change)) return status;
    // Only what changes is written: an unchanged sensor is left alone, without a store.
    BackupFile::Values expected = before;
    std::string fields;
    for (char field : FieldCatalogue::outputWriteFields(type)) {
        std::string data = settings.encode(field, change.choices, change.offsetMm);
        // The comparison is made on encoded data, so naming a setting with the value it already
        // has causes no write. If one field differs, fields holds that one letter and expected
        // departs from before in that one entry.
        if (data == before[static_cast<unsigned char>(field)]) continue;
        fields += field;
        expected[static_cast<unsigned char>(field)] = data;
    }
    // Both keys are set ahead of the early return, so the JSON result has them even when nothing
    // changes.
    requests_.result()["written"] = JsonValue::array();
    requests_.result()["stored"] = JsonValue();
    if (fields.empty()) {
        out_ << "nothing to change: the sensor already holds these settings; nothing was written\n";
        return kExitOk;
    }
    noteConfirmations(settings, change.choices);
    // Encodes from the same settings and choices as the loop above, so that what is written
    // matches what expected holds for the proof.
    auto dataOf = [&](char field) { return settings.encode(field, change.choices, change.offsetMm); };
    if (int status = steps.writeAndStore(fields, dataOf)) return status;
    return verify ? CliProof(requests_, out_).run(type, expected) : kExitOk;
}

}  // namespace veltrano::cli
