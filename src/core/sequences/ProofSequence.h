#pragma once

#include <string>
#include <vector>

#include "TransferSequence.h"
#include "core/files/BackupFile.h"
#include "core/text/CatalogueMessage.h"

namespace veltrano {

// Proves what a sensor holds after its values were written and stored: the sensor is switched
// off and on and woken anew (the connect), then every parameter a backup reads is read and
// compared with what should be there. A sensor that only kept its working values, or forgot a
// write, shows here instead of after the next power-up in the plant.
class ProofSequence {
public:
    struct Step {
        enum class Kind { Connect, Read, Finished, Failed };
        Kind kind = Kind::Finished;
        char field = 0;   // the field to read; after a failure, the field that failed (0: the connect)
        int pauseMs = 0;  // how long to wait first
    };
    struct Difference {
        char field;
        std::string expected;  // "" when nothing was known to be expected
        std::string held;
    };

    // `expected` holds what every parameter of the type should be (a restore's file, or the
    // values read before a change with the written ones put in).
    ProofSequence(int sensorType, BackupFile::Values expected);

    Step start();
    // The result of the step last asked for (1: it succeeded and the link still stands), with
    // a read's reply.
    Step advance(int result, const std::string& reply = std::string());

    // After Finished: the fields that differ, in the backup's order.
    const std::vector<Difference>& differences() const { return differences_; }
    // What the sensor was read to hold.
    const BackupFile::Values& held() const { return reads_.values(); }
    // What the user reads once the proof has ended with `end`: `proven` when the sensor was switched
    // off and on and holds everything; 538 when it holds everything but its power could not be
    // cycled; 539 naming what it does not hold; 536/537 when the sensor or a field did not answer.
    CatalogueMessage outcome(const Step& end, bool powerCycled, const CatalogueMessage& proven) const;
    // "D: 001019 / 000819; A: ..." (written / held) for a message in any language.
    static std::string describe(const std::vector<Difference>& differences);

    // The wait after a store before the sensor is switched off: its values are kept by then.
    static constexpr int kPauseBeforePowerCycleMs = 500;

private:
    Step fromTransfer(const TransferSequence::Step& step);
    void compare();

    BackupFile::Values expected_;
    TransferSequence reads_;
    bool connected_ = false;
    std::vector<Difference> differences_;
};

}  // namespace veltrano
