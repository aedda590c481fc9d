/*
 * Proves that the sensor holds the expected values after a wake-up. ProofSequence supplies the
 * connect and read steps and collects what is held, while this code carries them out and feeds
 * each result back. The outcome goes into the JSON result under "proof" and, unless a signal ends
 * the proof, is also recorded as the check that a report can show.
 */
#include "CliProof.h"

#include "ExitCode.h"
#include "core/sequences/ProofSequence.h"
#include "core/files/StringCatalogue.h"

namespace veltrano::cli {

namespace {
const char* kStopped = "during the proof; the values were stored, but it is not proven that the sensor holds them";

std::string englishText(int id) { return StringCatalogue::english().text(id).value_or(""); }

// The proof as a report tells it: what ended it, and each field with what was written and what is held.
SetupReport::LastCheck checkOf(const std::string& outcome, const std::vector<ProofSequence::Difference>& differences) {
    return SetupReport::ofProof(englishText(604), outcome, differences, "written", "held", englishText);
}
}  // namespace

int CliProof::run(int sensorType, const BackupFile::Values& expected) {
    using Kind = ProofSequence::Step::Kind;
    SensorComm& comm = requests_.comm();
    ProofSequence proof(sensorType, expected);
    JsonValue& record = requests_.result()["proof"];
    // Starts as false and turns true only at the very end, so every early return leaves the proof
    // marked as not given.
    record["proven"] = false;
    for (ProofSequence::Step step = proof.start();;) {
        if (step.kind == Kind::Failed) {
            // Recorded once here for all three failures below. A field of 0 stands for the
            // wake-up, which reads no field.
            requests_.recordCheck(checkOf("not proven: the proof stopped at " +
                                              (step.field ? std::string("field ") + step.field : std::string("the wake-up")),
                                          {}));
            // The link is asked about first, because a failed port also makes the wake-up or the
            // read fail and would otherwise be blamed on the sensor.
            if (requests_.linkLost())
                return requests_.fail(kExitLinkFailed, "the port failed during the proof: the values were stored, but it is "
                                                       "not proven that the sensor holds them; check the cable, then compare it");
            if (step.field == 0)
                return requests_.fail(kExitSilent, "the sensor did not answer after it was switched off and on, so what it "
                                                   "stored could not be proven; check its power and cable, then read it back");
            return requests_.fail(kExitReadFailed, std::string("reading field ") + step.field +
                                                       " failed during the proof of what the sensor stored");
        }
        if (step.kind == Kind::Finished) break;
        if (!requests_.pause(step.pauseMs)) return requests_.interrupted(kStopped);
        RequestTicket ticket = step.kind == Kind::Connect ? comm.requestConnect() : comm.requestRead(static_cast<uint8_t>(step.field));
        auto result = requests_.await(ticket);
        // A stop is checked before the step is judged, so that it does not pass for a failed read.
        if (requests_.stopped()) return requests_.interrupted(kStopped);
        // A result of 1 counts only while the link is up; anything else is handed on as 0.
        step = proof.advance(result == 1 && !requests_.linkLost() ? 1 : 0, requests_.reply());
    }
    record["power_cycled"] = comm.connectCycledPower();
    // This is the number of fields read back, not the number written.
    record["fields"] = proof.held().size();
    JsonValue& differences = record["differences"] = JsonValue::array();
    for (const auto& difference : proof.differences()) {
        JsonValue& entry = differences.append(JsonValue::object());
        entry["field"] = std::string(1, difference.field);
        entry["written"] = difference.expected;
        entry["held"] = difference.held;
    }
    if (!proof.differences().empty()) {
        std::string told = "the sensor does not hold what was written (field: written / held): " + ProofSequence::describe(proof.differences());
        requests_.recordCheck(checkOf(told, proof.differences()));
        return requests_.fail(kExitNotHeld, told);
    }
    std::string fields = std::to_string(proof.held().size());
    // Without a power cycle the values read may not be the stored ones, so the wording says so.
    // The status is still kExitOk and "proven" still becomes true; "power_cycled" is what tells
    // the two cases apart in the JSON.
    std::string told = comm.connectCycledPower()
                           ? "proven: switched off and on, the sensor holds all " + fields + " fields as they should be"
                           : "proven after a new wake-up: the sensor holds all " + fields +
                                 " fields as they should be; the power was not cycled (the port has no RTS line), so "
                                 "these may be its working values";
    record["proven"] = true;
    requests_.recordCheck(checkOf(told, {}));
    out_ << told << "\n";
    return kExitOk;
}

}  // namespace veltrano::cli
