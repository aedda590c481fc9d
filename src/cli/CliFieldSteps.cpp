/*
 * Three loops of one shape drive the sensor: a sequence object names the next step, the loop
 * pauses, sends one request, waits for it and hands the outcome to advance(), which yields the
 * following step. The sequences decide order and pacing, while the loops turn stops, lost links
 * and failed steps into messages and exit statuses. Whether the run was stopped is asked after the
 * pause and again after the request, since a stop can arrive during either.
 */
#include "CliFieldSteps.h"

#include "ExitCode.h"
#include "core/fields/FieldCatalogue.h"
#include "core/sequences/FieldSequence.h"
#include "core/sequences/TransferSequence.h"
#include "core/files/StringCatalogue.h"
#include "core/text/TextFormat.h"

namespace veltrano::cli {

namespace {
const char* kWriteStopped = "during the writes; nothing was stored, so the sensor starts with its stored values again";
const char* kReadStopped = "while reading the sensor; nothing was written";

// An id without a text gives an empty string, so a failure is still reported with its status.
std::string englishText(int id) { return StringCatalogue::english().text(id).value_or(""); }
}  // namespace

int CliFieldSteps::readEverything(BackupFile::Values* values) {
    using Kind = TransferSequence::Step::Kind;
    SensorComm& comm = requests_.comm();
    TransferSequence reads(TransferSequence::Mode::Backup, comm.getSensorType());
    for (TransferSequence::Step step = reads.start();;) {
        // Success is the one way out of the loop to the assignment below it, so *values stays
        // untouched after a failure or a stop.
        if (step.kind == Kind::Finished) break;
        if (step.kind == Kind::Failed) {
            int status = requests_.linkLost() ? kExitLinkFailed : kExitReadFailed;
            return requests_.fail(status, TextFormat::format(englishText(123), {static_cast<long long>(step.field)}) +
                                              " Nothing was written.");
        }
        if (!requests_.pause(step.pauseMs)) return requests_.interrupted(kReadStopped);
        auto result = requests_.await(comm.requestRead(static_cast<uint8_t>(step.field)));
        if (requests_.stopped()) return requests_.interrupted(kReadStopped);
        // Only a result of exactly 1 on a port that is still there counts as read; a wait that
        // brought nothing compares unequal to 1 and is passed on as 0, and the sequence decides
        // what follows.
        step = reads.advance(result == 1 && !requests_.linkLost() ? 1 : 0, requests_.reply());
    }
    *values = reads.values();
    return kExitOk;
}

int CliFieldSteps::readInfo(InfoReadSequence* reads) {
    using Kind = InfoReadSequence::Step::Kind;
    SensorComm& comm = requests_.comm();
    for (InfoReadSequence::Step step = reads->start(); step.kind != Kind::Finished;) {
        if (step.kind == Kind::Failed)
            return requests_.fail(kExitReadFailed, TextFormat::format(englishText(123), {static_cast<long long>(step.field)}));
        if (!requests_.pause(step.pauseMs)) return requests_.interrupted("while reading the sensor");  // the sensor's pace
        auto result = requests_.await(comm.requestRead(static_cast<uint8_t>(step.field)));
        if (requests_.stopped()) return requests_.interrupted("while reading the sensor");
        // Asked before advance(), so that a failed port ends the loop here and is not taken for a
        // field the sensor did not answer.
        if (requests_.linkLost()) return requests_.fail(kExitLinkFailed, std::string("the port failed while reading field ") + step.field);
        step = reads->advance(result.value_or(0), requests_.reply());
    }
    return kExitOk;
}

int CliFieldSteps::writeAndStore(const std::string& fields, const std::function<std::string(char)>& dataOf) {
    using Kind = FieldSequence::Step::Kind;
    SensorComm& comm = requests_.comm();
    FieldSequence writes = FieldSequence::writing(fields, comm.getSensorType());
    for (FieldSequence::Step step = writes.start();;) {
        if (step.kind == Kind::Finished) return kExitOk;
        if (step.kind == Kind::Failed) {
            // The store itself may have been cut short after the sensor took it in: unknown, not "nothing".
            if (step.field == FieldCatalogue::storeCommand(comm.getSensorType())) return requests_.fail(kExitLinkFailed, englishText(362));
            std::string what = TextFormat::format(englishText(170), {static_cast<long long>(step.field)});
            return requests_.fail(kExitLinkFailed, what + " Nothing was stored.");
        }
        // The pause before the store command is interruptible as well: it is the last point at
        // which a stop still leaves the stored values as they were.
        if (!requests_.pause(step.pauseMs)) return requests_.interrupted(kWriteStopped);
        bool store = step.kind == Kind::Store;
        std::string data = store ? std::string() : dataOf(step.field);
        if (store)
            requests_.setAtRisk(std::string("the store command ") + step.field +
                                " may not have completed: read the sensor back before you rely on it");
        // The warning is set before the store goes out, so it already stands while the outcome is
        // open. A store is waited for to its end, and a stop during it is not acted on below: its
        // outcome still goes to advance().
        auto result = requests_.await(comm.requestWrite(static_cast<uint8_t>(step.field), data),
                                      store ? CliRequests::Wait::ToTheEnd : CliRequests::Wait::Interruptible);
        if (!store && requests_.stopped()) return requests_.interrupted(kWriteStopped);
        requests_.setAtRisk(std::string());
        int delivered = result == 1 && !requests_.linkLost() ? 1 : 0;
        if (delivered) {
            out_ << (store ? "stored (command " + std::string(1, step.field) + ")" : "wrote " + std::string(1, step.field) + " " + data) << "\n";
            // This result is the JSON document and hides the request's result of the same name,
            // which is why delivered is worked out before this block.
            JsonValue& result = requests_.result();
            if (store) result["stored"] = std::string(1, step.field);
            else result["written"].append(std::string(1, step.field));
        }
        step = writes.advance(delivered);
    }
}

}  // namespace veltrano::cli
