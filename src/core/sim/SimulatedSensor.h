#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "SimulatedDevice.h"

namespace veltrano {

class SerialPort;

// Faults a test can ask of the simulated sensor by name.
enum class SimFault {
    None,
    Silent,      // answers nothing
    Garbage,     // answers ten bytes of noise without a terminator
    DropByte,    // the first byte of each answer is lost
    ExtraByte,   // each answer carries one byte too many in front
    SlowAnswer,  // answers after 300 ms (still inside the read time-out)
    Vanish,      // the port disappears: every port call fails with the system's code for a device gone, and opening with the system's "no device"
    UnplugOnStore,  // the cable comes out as a store command is sent: it never arrives, and the port vanishes
    UnplugAfterFrames,  // the cable comes out right after the sensor took in the next N set-up frames (N = answers)
    ForgetWrite,  // a store keeps every field but the last one written before it, which stays as stored
    IgnoreWrites,  // writes are taken in and answered as usual, but change nothing (a locked sensor)
};

const char* simFaultName(SimFault fault);
std::optional<SimFault> simFaultByName(const std::string& name);

// A model of the sensor's set-up port: fields with working and stored copies, power by RTS,
// the wake-up window after power-up, set-up mode at 4800 baud, and with the continuous-output
// flag stored the position stream at 38400 baud for a magnet that moves.
class SimulatedSensor : public SimulatedDevice {
public:

    enum class Mode { Off, Starting, SetUp, Streaming, Running };

    struct Options {
        int type = 2;
        // Bytes take 10 bit times at the link speed, both ways.
        bool wireTime = false;
        // No RTS line (a pseudo-terminal): powered from the start, and "PROG" wakes it any time.
        bool alwaysPowered = false;
    };

    explicit SimulatedSensor(Options options);

    // Opens the port the sensor hangs on; nullptr with SystemError::kPortHeld while another port
    // is open, SystemError::kNoDevice while the port has vanished.
    std::unique_ptr<SerialPort> openPort(int* error);

    // --- what the port does to the sensor (host side) ---
    void receive(const uint8_t* bytes, size_t length, int hostBaud) override;
    Next takeByte(int hostBaud) override;
    void discardOutput() override;
    void setRtsAsserted(bool asserted) override;
    bool vanished() const override;
    void waitForOutput(Clock::time_point until, unsigned long long version) override;
    void wakeWaiters() override;
    void releasePort() override;

    // --- what a test or the stand-alone program sees and sets ---
    int type() const { return options_.type; }
    bool wireTime() const override { return options_.wireTime; }
    Mode mode() const;
    void setFault(SimFault fault, int answers = -1);  // -1: every answer until cleared
    SimFault fault() const;
    std::string workingField(char id) const;
    std::string storedField(char id) const;
    void setStoredField(char id, const std::string& value);
    // A value the sensor uses at once without storing it (with the stored one: a swapped sensor).
    void setWorkingField(char id, const std::string& value);
    std::map<char, std::string> storedFields() const;
    std::map<char, std::string> workingFields() const;
    // How long the sensor takes to keep its values after a store command; power or the cable
    // lost before then loses the store.
    static constexpr long kStoreMs = 100;
    // Fixes the magnet at a position (mm); without it the magnet sweeps the measuring length.
    void holdMagnetAt(double millimetres);
    double magnetPosition() const;
    int framesReceived() const;

private:
    Mode modeAt(Clock::time_point now) const;
    int sensorBaud(Clock::time_point now) const;
    void handleFrame(const std::string& frame, Clock::time_point now);
    void answer(std::string reply, Clock::time_point now);
    void queueBytes(const std::string& bytes, Clock::time_point from);
    uint8_t streamByte(long long index) const;
    double magnetAt(Clock::time_point t) const;
    std::chrono::nanoseconds byteTime(int baud) const;
    Clock::time_point streamStart() const;
    void powerUp(Clock::time_point now);
    void settleStore(Clock::time_point now);
    const std::map<char, std::string>& keptValues(Clock::time_point now) const;
    void countFrameTowardsUnplug();

    Options options_;
    mutable std::mutex lock_;
    std::condition_variable outputChanged_;
    std::map<char, std::string> working_;
    std::map<char, std::string> stored_;
    std::optional<std::map<char, std::string>> storing_;  // a store under way, kept at storeDoneAt_
    Clock::time_point storeDoneAt_;
    bool powered_ = false;
    bool awake_ = false;  // received the wake-up frame in time: set-up mode
    Clock::time_point poweredAt_;
    std::string input_;
    struct Pending {
        uint8_t byte;
        Clock::time_point at;
    };
    std::deque<Pending> output_;
    long long streamConsumed_ = 0;
    SimFault fault_ = SimFault::None;
    int faultAnswers_ = -1;
    std::optional<double> heldMagnet_;
    Clock::time_point epoch_;
    bool portOpen_ = false;
    int framesReceived_ = 0;
    char lastWritten_ = 0;  // since the last store, for ForgetWrite
    unsigned long long version_ = 0;  // counts changes of output, under lock_
    void changed() { ++version_; }
};

}  // namespace veltrano
