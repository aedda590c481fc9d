#include "StreamSequence.h"

#include "core/text/HexValue.h"
#include "core/fields/FieldCatalogue.h"
#include "core/fields/FieldCodec.h"
#include "core/text/TextFormat.h"

namespace veltrano {

using Kind = StreamSequence::Step::Kind;

StreamSequence::StreamSequence(PutBackWords& words) : words_(words) {}

StreamSequence::Step StreamSequence::start(int sensorType) {
    store_ = FieldCatalogue::storeCommand(sensorType);
    resolution_ = 0;
    if (store_ == 0) {  // without a store command the flag would never reach the stored word
        phase_ = Phase::Idle;
        Step failed = step(Stage::None, Kind::Failed);
        failed.messageId = 305;
        failed.failedKind = Kind::Store;
        return failed;
    }
    phase_ = Phase::Starting;
    return read(Stage::ReadingFactoryText, 'F', 0, 312);
}

StreamSequence::Step StreamSequence::advance(int result, const std::string& reply, const std::string& version) {
    if (phase_ == Phase::Starting) return result == 1 ? advanceStart(reply, version) : startFailed();
    if (phase_ == Phase::Leaving) {
        if (result == 1) return advanceLeave(reply, version);
        if (stage_ == Stage::Connecting && ++connectAttempts_ < kConnectAttempts)
            return step(Stage::Connecting, Kind::Connect, kPauseBetweenConnectsMs);
        return leaveFailed(440);
    }
    return step(stage_, phase_ == Phase::Streaming ? Kind::Streaming : Kind::Finished);
}

StreamSequence::Step StreamSequence::advanceStart(const std::string& reply, const std::string& version) {
    switch (stage_) {
    case Stage::ReadingFactoryText:
        sensor_ = SensorIdentity{reply, version};
        return read(Stage::ReadingWord, 'D', kPauseBeforeWordMs);
    case Stage::ReadingWord:
        holdWord(static_cast<int>(hexToValue(reply) & 0xFFFFFF));
        // The word is entered before the flag can reach the sensor: whatever ends the program or
        // the link from here on, it is not lost.
        words_.remember(sensor_, word_);
        flagOut_ = true;
        return write(Stage::WritingFlag, word_ | FieldCatalogue::kContinuousOutputFlag, 313);
    case Stage::WritingFlag: return step(Stage::StoringFlag, Kind::Store, kPauseBeforeStoreMs);
    case Stage::StoringFlag: return read(Stage::ReadingResolution, 'A', kStoreTimeMs, 314);
    case Stage::ReadingResolution: {
        resolution_ = static_cast<int>(FieldCodec::atoi(reply));
        Step switching = step(Stage::SwitchingToStream, Kind::StreamSpeed, 0, 315);
        switching.word = word_;
        switching.resolution = resolution_;
        return switching;
    }
    case Stage::SwitchingToStream: return step(Stage::StartingSensor, Kind::SensorOn, kRestartTimeMs);
    case Stage::StartingSensor:
        phase_ = Phase::Streaming;
        return step(Stage::None, Kind::Streaming, 0, 316);
    default: return startFailed();
    }
}

// Only a stream start sets the continuous-output flag, so a word read with it is left from a
// put-back still to come: the put-back words have the word read before the flag went out (a
// start that failed after the flag, a leave cut short, an earlier run), and without an entry
// the word goes back without the flag.
void StreamSequence::holdWord(int word) {
    constexpr int flag = FieldCatalogue::kContinuousOutputFlag;
    word_ = (word & flag) ? words_.pendingWord(sensor_).value_or(word & ~flag) : word;
}

// The start ends here; leaving still puts back the word if the flag went out.
StreamSequence::Step StreamSequence::startFailed() {
    Stage failedStage = stage_;
    phase_ = Phase::Idle;
    Step failed = step(Stage::None, Kind::Failed);
    switch (failedStage) {
    case Stage::ReadingFactoryText: failed.field = 'F'; failed.failedKind = Kind::Read; failed.messageId = 123; break;
    case Stage::ReadingResolution: failed.field = 'A'; failed.failedKind = Kind::Read; failed.messageId = 123; break;
    case Stage::WritingFlag: failed.field = 'D'; failed.failedKind = Kind::Write; failed.messageId = 170; break;
    case Stage::StoringFlag: failed.field = 'D'; failed.failedKind = Kind::Store; failed.messageId = 170; break;
    default: failed.field = 'D'; failed.failedKind = Kind::Read; failed.messageId = 123; break;
    }
    return failed;
}

StreamSequence::Step StreamSequence::leave() {
    // Only a word that was read, and then changed, is put back: nothing unread is ever written.
    if (!flagOut_) {
        phase_ = Phase::Idle;
        return finished();
    }
    phase_ = Phase::Leaving;
    connectAttempts_ = 0;
    return step(Stage::SwitchingToSetUp, Kind::SetUpSpeed, 0, 317);
}

// The connect restarts the sensor into set-up mode; then the word goes back and is stored.
StreamSequence::Step StreamSequence::advanceLeave(const std::string& reply, const std::string& version) {
    switch (stage_) {
    case Stage::SwitchingToSetUp: return step(Stage::Connecting, Kind::Connect, kSetUpRestartMs);
    case Stage::Connecting: return read(Stage::CheckingFactoryText, 'F');
    case Stage::CheckingFactoryText:
        // A sensor swapped while the cable was out may share the port and the version of the
        // one whose word is held, but not its factory text.
        if (!(SensorIdentity{reply, version} == sensor_)) return leaveFailed(441);
        if (forgetsPutBackForTests_) {
            words_.forget(sensor_);
            flagOut_ = false;
            return finished();
        }
        return write(Stage::WritingWord, word_, 318);
    case Stage::WritingWord: return step(Stage::StoringWord, Kind::Store, kPauseBeforeStoreMs);
    case Stage::StoringWord:
        words_.forget(sensor_);
        flagOut_ = false;
        return finished(kRestartTimeMs, 319);
    default: return leaveFailed(440);
    }
}

// The word stays among the put-back words: whoever reads this sensor next puts it back.
StreamSequence::Step StreamSequence::leaveFailed(int messageId) {
    Kind failedKind = stage_ == Stage::Connecting ? Kind::Connect
                      : stage_ == Stage::CheckingFactoryText ? Kind::Read
                      : stage_ == Stage::StoringWord ? Kind::Store
                                                      : Kind::Write;
    phase_ = Phase::Idle;
    Step failed = step(Stage::None, Kind::Failed);
    failed.messageId = messageId;
    failed.failedKind = failedKind;
    failed.field = failedKind == Kind::Read ? 'F' : 'D';
    return failed;
}

StreamSequence::Step StreamSequence::step(Stage stage, Kind kind, int pauseMs, int statusId) {
    stage_ = stage;
    Step next;
    next.kind = kind;
    next.pauseMs = pauseMs;
    next.statusId = statusId;
    if (kind == Kind::Store) next.field = store_;
    return next;
}

StreamSequence::Step StreamSequence::read(Stage stage, char field, int pauseMs, int statusId) {
    Step next = step(stage, Kind::Read, pauseMs, statusId);
    next.field = field;
    return next;
}

StreamSequence::Step StreamSequence::write(Stage stage, int word, int statusId) {
    Step next = step(stage, Kind::Write, 0, statusId);
    next.field = 'D';
    next.data = TextFormat::printf("%06X", static_cast<unsigned>(word) & 0xFFFFFFu);
    return next;
}

StreamSequence::Step StreamSequence::finished(int pauseMs, int statusId) {
    phase_ = Phase::Idle;
    return step(Stage::None, Kind::Finished, pauseMs, statusId);
}

}  // namespace veltrano
