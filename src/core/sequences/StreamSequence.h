#pragma once

#include <string>

#include "PutBackWords.h"
#include "SensorIdentity.h"

namespace veltrano {

// Switching a sensor to stream its position, and back into set-up mode, one step at a time.
// Starting reads the sensor's factory text and its configuration word, enters the word in the
// put-back words, stores it with the continuous-output flag, reads the resolution and
// restarts the sensor at stream speed. Leaving restarts it in set-up mode, makes sure the same
// sensor answers, writes the word back as it was read and stores it. The magnet position page
// and the command line's monitor drive the same steps, each waiting in its own way: they
// perform a step after its pause and report its result with advance().
class StreamSequence {
public:
    enum class Phase { Idle, Starting, Streaming, Leaving };
    struct Step {
        enum class Kind {
            Read,         // field
            Write,        // field, data
            Store,        // the store command of the sensor's type
            Connect,      // the wake-up: the sensor restarts into set-up mode
            SetUpSpeed,   // sensor off, the port at set-up speed
            StreamSpeed,  // sensor off, the port at the stream's speed for `word` and `resolution`
            SensorOn,     // the sensor starts (streaming when its stored word says so)
            Streaming,    // started: samples may be taken
            Finished,     // left: the word is back and stored, or there was none to put back
            Failed,       // messageId says what failed, field and failedKind where
        };
        Kind kind = Kind::Finished;
        char field = 0;
        std::string data;
        int word = 0;
        int resolution = 0;
        int pauseMs = 0;    // how long to wait before performing the step
        int statusId = 0;   // what the sequence does from this step on, for a status line (0: as before)
        int messageId = 0;  // Failed: 305 no store command, 123 a read, 170 a write or store, 440 the put-back, 441 another sensor
        Kind failedKind = Kind::Finished;
    };
    static constexpr int kConnectAttempts = 3;

    explicit StreamSequence(PutBackWords& words);

    // The first step of a start. A sensor type without a store command cannot keep the flag.
    Step start(int sensorType);
    // Called with the result of the step last performed: 1 when it succeeded (always for the
    // steps that only switch the port), with a read's reply and the link's version after it.
    Step advance(int result, const std::string& reply = std::string(), const std::string& version = std::string());
    // Ends streaming, or a start at any step once its request is over: the first step of the
    // put-back, or Finished when the word was never changed.
    Step leave();

    Phase phase() const { return phase_; }
    // The sensor's word may carry the flag that this sequence wrote: leaving puts it back.
    bool restorePending() const { return flagOut_; }
    bool storingFlag() const { return stage_ == Stage::StoringFlag; }
    // The word to put back (never with the flag) and the sensor it belongs to.
    int word() const { return word_; }
    const SensorIdentity& sensor() const { return sensor_; }

    // A fault for the tests' own controls: the put-back restarts the sensor into set-up mode but
    // never writes its word back, as if it had forgotten it.
    static void setForgetsPutBackForTests(bool on) { forgetsPutBackForTests_ = on; }

private:
    enum class Stage {
        None, ReadingFactoryText, ReadingWord, WritingFlag, StoringFlag, ReadingResolution, SwitchingToStream,
        StartingSensor, SwitchingToSetUp, Connecting, CheckingFactoryText, WritingWord, StoringWord,
    };
    static constexpr int kPauseBeforeWordMs = 100;
    static constexpr int kPauseBeforeStoreMs = 250;
    static constexpr int kStoreTimeMs = 2000;
    static constexpr int kRestartTimeMs = 2500;
    static constexpr int kSetUpRestartMs = 1000;
    static constexpr int kPauseBetweenConnectsMs = 500;

    Step advanceStart(const std::string& reply, const std::string& version);
    Step advanceLeave(const std::string& reply, const std::string& version);
    Step startFailed();
    Step leaveFailed(int messageId);
    Step step(Stage stage, Step::Kind kind, int pauseMs = 0, int statusId = 0);
    Step read(Stage stage, char field, int pauseMs = 0, int statusId = 0);
    Step write(Stage stage, int word, int statusId);
    Step finished(int pauseMs = 0, int statusId = 0);
    void holdWord(int word);

    static inline bool forgetsPutBackForTests_ = false;
    PutBackWords& words_;
    Phase phase_ = Phase::Idle;
    Stage stage_ = Stage::None;
    char store_ = 0;
    SensorIdentity sensor_;
    int word_ = 0;
    int resolution_ = 0;
    int connectAttempts_ = 0;
    bool flagOut_ = false;
};

}  // namespace veltrano
