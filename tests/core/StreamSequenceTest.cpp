#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/sequences/HeldPutBackWords.h"
#include "core/sequences/StreamSequence.h"

using namespace veltrano;
using Kind = StreamSequence::Step::Kind;

namespace {

const SensorIdentity kSensor{"KS254003", "121A07"};

// A sensor that answers each step as scripted, and what was written to it.
struct ScriptedSensor {
    std::string word = "000819";        // 'D' as read at the start
    int failedConnects = 0;             // connects that fail before one succeeds
    std::string factoryTextAtLeave = kSensor.factoryText;
    std::vector<std::string> writes;    // "D=<data>" and the store commands, in order

    StreamSequence::Step answer(StreamSequence& sequence, const StreamSequence::Step& step, bool leaving) {
        switch (step.kind) {
        case Kind::Read:
            if (step.field == 'F') return sequence.advance(1, leaving ? factoryTextAtLeave : kSensor.factoryText, kSensor.version);
            return sequence.advance(1, step.field == 'D' ? word : "5", kSensor.version);
        case Kind::Write: writes.push_back(std::string(1, step.field) + "=" + step.data); return sequence.advance(1);
        case Kind::Store: writes.push_back(std::string(1, step.field)); return sequence.advance(1);
        case Kind::Connect: return sequence.advance(failedConnects-- > 0 ? 0 : 1, "", kSensor.version);
        default: return sequence.advance(1);
        }
    }

    // Runs the steps from `first` until the sequence streams, finishes or fails.
    StreamSequence::Step run(StreamSequence& sequence, StreamSequence::Step step, bool leaving) {
        while (step.kind != Kind::Streaming && step.kind != Kind::Finished && step.kind != Kind::Failed)
            step = answer(sequence, step, leaving);
        return step;
    }
};

}  // namespace

// The word put back is the one read before the flag went out, never one with the flag, and
// it goes back only into the sensor it came from; a put-back that cannot finish keeps it.
TEST(StreamSequence, PutsBackTheWordReadBeforeTheFlagOnlyIntoItsOwnSensor) {
    struct Case {
        const char* name;
        std::string wordRead;
        std::optional<int> pendingBefore;  // a put-back left from an earlier start
        int failedConnects;
        std::string factoryTextAtLeave;
        Kind end;
        int messageId;
        std::vector<std::string> putBackWrites;
        std::optional<int> pendingAfter;
    } cases[] = {
        {"plain word", "000819", {}, 0, kSensor.factoryText, Kind::Finished, 0, {"D=000819", "C"}, {}},
        {"flag left, entry kept", "1E0019", 0x1A0011, 0, kSensor.factoryText, Kind::Finished, 0, {"D=1A0011", "C"}, {}},
        {"flag left, no entry", "1E0019", {}, 0, kSensor.factoryText, Kind::Finished, 0, {"D=1A0019", "C"}, {}},
        {"two connects fail", "000819", {}, 2, kSensor.factoryText, Kind::Finished, 0, {"D=000819", "C"}, {}},
        {"no connect", "000819", {}, 3, kSensor.factoryText, Kind::Failed, 440, {}, 0x000819},
        {"another sensor", "000819", {}, 0, "KS999999", Kind::Failed, 441, {}, 0x000819},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldPutBackWords words;
        if (c.pendingBefore) words.remember(kSensor, *c.pendingBefore);
        StreamSequence sequence(words);
        ScriptedSensor sensor{c.wordRead, c.failedConnects, c.factoryTextAtLeave, {}};
        StreamSequence::Step started = sensor.run(sequence, sequence.start(2), false);
        ASSERT_EQ(started.kind, Kind::Streaming);
        ASSERT_EQ(sensor.writes.size(), 2u);
        EXPECT_EQ(sensor.writes[1], "C");  // the flag is stored with the type's store command
        EXPECT_TRUE(sequence.restorePending());

        sensor.writes.clear();
        StreamSequence::Step left = sensor.run(sequence, sequence.leave(), true);
        EXPECT_EQ(left.kind, c.end);
        EXPECT_EQ(left.messageId, c.messageId);
        EXPECT_EQ(sensor.writes, c.putBackWrites);
        EXPECT_EQ(words.pendingWord(kSensor), c.pendingAfter);
    }
}

// A start that fails says which field and what kind of step; the word is at stake only once
// the flag was written, and a sensor type without a store command never gets it.
TEST(StreamSequence, AFailedStartNamesItsFieldAndPutsBackOnlyAChangedWord) {
    struct Case {
        int failAtStep;  // the n-th request of the start fails
        char field;
        Kind failedKind;
        int messageId;
        bool restorePending;
    } cases[] = {
        {0, 'F', Kind::Read, 123, false},
        {1, 'D', Kind::Read, 123, false},
        {2, 'D', Kind::Write, 170, true},
        {3, 'D', Kind::Store, 170, true},
        {4, 'A', Kind::Read, 123, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAtStep);
        HeldPutBackWords words;
        StreamSequence sequence(words);
        ScriptedSensor sensor;
        StreamSequence::Step step = sequence.start(2);
        for (int request = 0; request < c.failAtStep; ++request) step = sensor.answer(sequence, step, false);
        StreamSequence::Step failed = sequence.advance(0);
        EXPECT_EQ(failed.kind, Kind::Failed);
        EXPECT_EQ(failed.field, c.field);
        EXPECT_EQ(failed.failedKind, c.failedKind);
        EXPECT_EQ(failed.messageId, c.messageId);
        EXPECT_EQ(sequence.restorePending(), c.restorePending);
        EXPECT_EQ(sequence.leave().kind, c.restorePending ? Kind::SetUpSpeed : Kind::Finished);
    }
    HeldPutBackWords words;
    StreamSequence unknownType(words);
    StreamSequence::Step refused = unknownType.start(3);
    EXPECT_EQ(refused.kind, Kind::Failed);
    EXPECT_EQ(refused.messageId, 305);
}
