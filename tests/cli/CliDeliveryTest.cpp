#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "CliOptions.h"
#include "CliSession.h"
#include "ExitCode.h"
#include "core/files/BackupFile.h"
#include "core/platform/TimeScale.h"
#include "core/sim/SensorFactoryValues.h"
#ifndef _WIN32
#include "core/sim/PtyDeviceServer.h"
#endif
#include "core/sim/SimulatedSensor.h"
#include "support/TestHost.h"

// Whatever a run reports must be what the sensor holds: the cable comes out after each frame of
// a sequence in turn, and the sensor's stored fields are compared with the run's exit status.
namespace veltrano::cli {

namespace {

struct StoredRun {
    int status;
    std::string out;
    std::string err;
    std::map<char, std::string> stored;  // what the simulated sensor keeps across a power cycle
};

StoredRun runAndLookAtTheSensor(const std::vector<std::string>& args) {
    std::string error;
    auto options = CliOptionParser::parse(args, &error);
    EXPECT_TRUE(options) << error;
    if (!options) return {kExitUsage, "", error, {}};
    std::ostringstream out, err;
    CliSession session(*options, out, err);
    int status = session.run();
    SimulatedSensor* sensor = session.simulatedSensor();
    return {status, out.str(), err.str(), sensor ? sensor->storedFields() : std::map<char, std::string>{}};
}

// A backup of a type-2 sensor in which every field differs from the factory's.
BackupFile::Values changedType2Values() {
    return {{'D', "020819"},   {'A', "00000005"}, {'L', "P21000"}, {'U', "00002900"}, {'S', "000102"}, {'P', "00123456"},
            {'Z', "0FAA40"},   {'N', "FFFE70"},   {'M', "0FAA11"}, {'J', "000002"},   {'K', "000003"}, {'O', "0004B0"}};
}

std::string unplugAfter(int frames) { return "unplug-after-frames:" + std::to_string(frames); }

}  // namespace

// Set-up frames of a restore on type 2: the version read of the wake-up, 12 field writes, then
// the store command. The cable comes out right after the sensor took in frame N, so the write of
// frame N is never confirmed.
TEST(CliDelivery, ARestoreCutAnywhereReportsFailureAndTheSensorKeepsItsOldValues) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string file = settings.path() + ".dat";
    BackupFile::Values values = changedType2Values();
    ASSERT_EQ(BackupFile::write(file, values), 0);
    const auto factory = SensorFactoryValues::forType(2);
    const std::string order = "DALUSPZNMJKO";
    for (int frames = 1; frames <= 14; ++frames) {
        SCOPED_TRACE("cable out after frame " + std::to_string(frames));
        StoredRun run = runAndLookAtTheSensor({"--port", "sim:2", "--sim-fault", unplugAfter(frames), "restore", file});
        EXPECT_EQ(run.status, kExitLinkFailed) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.stored, factory);
        // The fields that reached the sensor are named, and so are those that did not.
        int confirmed = frames - 2;
        if (frames == 1) {
            EXPECT_NE(run.err.find("the port failed while waking the sensor"), std::string::npos) << run.err;
        } else if (confirmed < 12) {
            std::string reached = confirmed ? order.substr(0, 1) : "none";
            for (int i = 1; i < confirmed; ++i) reached += std::string(", ") + order[static_cast<size_t>(i)];
            EXPECT_NE(run.err.find("Unable to write sensor field " + std::string(1, order[static_cast<size_t>(confirmed)]) +
                                   ". The link failed during the restore. Fields written to the sensor: " + reached + ";"),
                      std::string::npos) << run.err;
        } else {
            EXPECT_NE(run.err.find("Every field was written, but the store command did not reach the sensor"), std::string::npos)
                << run.err;
        }
    }
    // The positive case: the same run without the cable coming out stores the file.
    StoredRun whole = runAndLookAtTheSensor({"--port", "sim:2", "restore", file});
    EXPECT_EQ(whole.status, kExitOk) << whole.err;
    for (const auto& [field, value] : values) EXPECT_EQ(whole.stored[static_cast<char>(field)], value) << field;
    std::remove(file.c_str());
}

TEST(CliDelivery, AWriteAndStoreCutAnywhereNeverSaysStored) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    struct Case {
        int frames;  // the cable comes out after this many set-up frames; 0: never
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {2, kExitLinkFailed, "", "the port failed while writing field A"},
        {3, kExitLinkFailed, "wrote A 00000020\n", "The store command did not reach the sensor"},
        {0, kExitOk, "wrote A 00000020\nstored (command C)\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        std::vector<std::string> args{"--port", "sim:2"};
        if (c.frames) args.insert(args.end(), {"--sim-fault", unplugAfter(c.frames)});
        args.insert(args.end(), {"write", "A", "00000020", "store"});
        StoredRun run = runAndLookAtTheSensor(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(run.stored['A'], c.status == kExitOk ? "00000020" : "00000002");
    }
}

// Without the wake-up nothing may be assumed about the sensor's type: a type-0 guess would have
// a restore skip a type-2 sensor's last four fields, and a type-1 sensor get the wrong store.
TEST(CliDelivery, WithoutTheWakeUpTheTypeComesFromTheVersionOrTheUser) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        // The simulated sensor is asleep until woken, so it answers nothing without the wake-up.
        {{"--port", "sim:2", "--no-connect", "store"}, kExitUsage, "", "store needs the sensor's type"},
        {{"--port", "sim:2", "--no-connect", "info"}, kExitUsage, "", "give the type with --type 0, 1 or 2"},
        {{"--port", "sim:1", "--no-connect", "read", "V"}, kExitReadFailed, "", "reading field V failed"},
        {{"--port", "sim:2", "--no-connect", "--type", "2", "connect"}, kExitOk, "version \ntype 2\n", ""},
        {{"--port", "sim:2", "--type", "2", "info"}, kExitUsage, "", "--type is for --no-connect"},
        {{"--port", "sim:2", "--no-connect", "--type", "3", "info"}, kExitUsage, "", "--type takes the sensor type 0, 1 or 2"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto options = CliOptionParser::parse(c.args, &error);
        std::ostringstream out, err;
        int status = options ? CliSession(*options, out, err).run() : kExitUsage;
        std::string errText = options ? err.str() : error;
        EXPECT_EQ(status, c.status) << c.args.back() << ": " << errText;
        EXPECT_EQ(out.str(), c.out) << c.args.back();
        EXPECT_NE(errText.find(c.err), std::string::npos) << errText;
    }
}

// A run that could not reach the sensor has no log to save: an older log stays as it was.
TEST(CliDelivery, ALogIsReplacedOnlyByALog) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string log = settings.path() + ".log";
    std::ofstream(log, std::ios::binary) << "TX: [56][Get][TERM]\r\n";
    StoredRun run = runAndLookAtTheSensor({"--port", "sim:2", "--sim-fault", "vanish", "read", "D", "--log", log});
    EXPECT_EQ(run.status, kExitPort) << run.err;
    EXPECT_NE(run.err.find("nothing was exchanged with the sensor, so no log was saved to " + log), std::string::npos) << run.err;
    std::ifstream in(log, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "TX: [56][Get][TERM]\r\n");
    in.close();
    std::remove(log.c_str());
}

#ifndef _WIN32
namespace {

// A type-2 sensor on a pseudo-terminal, through the termios layer. A pseudo-terminal has no RTS,
// so the sensor is powered all along; it has already taken in `frames` (a wake-up leaves it awake).
class SensorOnPty {
public:
    explicit SensorOnPty(const std::string& frames = std::string()) {
        sensor.receive(reinterpret_cast<const uint8_t*>(frames.data()), frames.size(), 4800);
    }
    // Runs the command line on the sensor's device; `meanwhile` runs beside it.
    StoredRun run(std::vector<std::string> args, const std::function<void()>& meanwhile = nullptr) {
        int error = 0;
        EXPECT_TRUE(server.start(&error)) << error;
        args.insert(args.begin(), {"--port", server.devicePath()});
        std::string parseError;
        auto options = CliOptionParser::parse(args, &parseError);
        EXPECT_TRUE(options) << parseError;
        if (!options) return {kExitUsage, "", parseError, {}};
        std::ostringstream out, err;
        std::thread beside([&] {
            if (meanwhile) meanwhile();
        });
        int status = CliSession(*options, out, err).run();
        beside.join();
        return {status, out.str(), err.str(), sensor.storedFields()};
    }

    SimulatedSensor sensor{SimulatedSensor::Options{2, false, true}};
    PtyDeviceServer server{sensor};
};

}  // namespace

// The answer came, then the cable went while the exchange waited for more: the answer is shown.
TEST(CliDelivery, ARawExchangeShowsWhatCameBackBeforeThePortFailed) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    SensorOnPty pty("PROG\r");
    StoredRun run = pty.run({"--no-connect", "--type", "2", "raw", "56,41,0D"}, [&] {
        for (int i = 0; i < 10000 && pty.sensor.framesReceived() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The answer is on its way at once; the exchange then waits half a second for more.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        pty.server.unplug();
    });
    EXPECT_EQ(run.status, kExitLinkFailed) << run.err;
    EXPECT_EQ(run.out, "31,32,31,41,30,37,0D\n");
    EXPECT_NE(run.err.find("the port failed during the raw exchange"), std::string::npos) << run.err;
}

// A word read with the continuous-output flag is a left-over of a stream never put back: the
// word put back after monitor is the one without the flag, or the flag would stay for good.
TEST(CliDelivery, MonitorPutsBackTheWordWithoutAFlagLeftOver) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    SensorOnPty pty("PROG\rDN040819\rCN\r");  // an earlier stream start, never put back
    ASSERT_EQ(pty.sensor.workingField('D'), "040819");
    // A pseudo-terminal cannot restart the sensor into its stream: monitor gives up and puts it back.
    StoredRun run = pty.run({"monitor", "3", "2"});
    EXPECT_EQ(run.status, kExitReadFailed) << run.err;
    EXPECT_EQ(run.stored['D'], "000819");
}

// A sensor left awake by an earlier run answers without the wake-up: its version gives the type,
// so a restore onto a type-2 sensor writes all twelve fields and stores them.
TEST(CliDelivery, WithoutTheWakeUpARestoreUsesTheTypeTheVersionTells) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string file = settings.path() + ".dat";
    BackupFile::Values values = changedType2Values();
    ASSERT_EQ(BackupFile::write(file, values), 0);
    SensorOnPty pty("PROG\r");
    StoredRun run = pty.run({"--no-connect", "restore", file, "connect"});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    // A pseudo-terminal has no RTS line: the proof says it read after a new wake-up only.
    EXPECT_EQ(run.out, "restored 12 fields from " + file +
                           "\nproven after a new wake-up: the sensor holds all 12 fields as they should be; the power was "
                           "not cycled (the port has no RTS line), so these may be its working values\nversion " +
                           run.stored['V'] + "\ntype 2\n");
    for (const auto& [field, value] : values) EXPECT_EQ(run.stored[static_cast<char>(field)], value) << field;
    std::remove(file.c_str());
}

// Through the termios layer the write of a store command succeeds into the pseudo-terminal
// whether or not the far end is still there: only the wait for the store and the look at the
// line afterwards tell. The sensor hangs up as it takes in the store command, so it keeps none.
TEST(CliDelivery, OnARealLineAStoreTheSensorNeverKeptIsNoSuccess) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string file = settings.path() + ".dat";
    ASSERT_EQ(BackupFile::write(file, changedType2Values()), 0);
    // Time for the far end's thread to hang up within the store's wait, even on a loaded machine.
    TimeScale::setFactor(0.2);
    struct ScaleBack {
        ~ScaleBack() { TimeScale::setFactor(0.02); }
    } scaleBack;
    struct Case {
        std::vector<std::string> commands;
        int storeFrame;  // counted from the version read
        const char* message;
    } cases[] = {
        {{"restore", file}, 14, "Every field was written, but the store command did not reach the sensor"},
        {{"write", "A", "00000020", "store"}, 3, "The store command did not reach the sensor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commands[0]);
        SensorOnPty pty;
        pty.sensor.setFault(SimFault::UnplugAfterFrames, c.storeFrame);
        StoredRun run = pty.run(c.commands);
        EXPECT_EQ(run.stored, SensorFactoryValues::forType(2));
        EXPECT_EQ(run.status, kExitLinkFailed) << run.out << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("stored"), std::string::npos) << run.out;
    }
    std::remove(file.c_str());
}
#endif  // _WIN32

}  // namespace veltrano::cli

namespace veltrano::cli {

// Settings by name reach the sensor's stored fields exactly as the output page would write
// them (the expected texts worked out by hand from the factory values), and are proven.
TEST(CliSettings, SetWritesOnlyWhatChangesStoresAndProvesIt) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    struct Case {
        int type;
        std::vector<std::string> assignments;
        std::map<char, std::string> changed;  // the stored fields that differ from the factory's afterwards
    } cases[] = {
        // gray, skip 16, 0.005 mm: S = 2825 m/s / 5 µm × 512, the -2 mm offset as -400 counts
        {2, {"code=gray", "skip=16", "resolution=0.005", "extension=parity", "measurement=differential"},
         {{'D', "021019"}, {'A', "00000005"}, {'S', "046A00"}, {'N', "FFFE70"}, {'K', "010102"}}},
        {0, {"code=binary", "resolution=0.05"}, {{'D', "000519"}, {'A', "00000050"}, {'S', "007133"}, {'N', "000050"}}},
        {1, {"bits=24", "direction=reverse", "offset=12.5"}, {{'D', "010A18"}, {'N', "0009C4"}}},
        {2, {"bits=25", "mode=async"}, {}},  // what the sensor holds already: nothing written
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--port", "sim:" + std::to_string(c.type), "set"};
        args.insert(args.end(), c.assignments.begin(), c.assignments.end());
        StoredRun run = runAndLookAtTheSensor(args);
        SCOPED_TRACE(args[1] + " " + args[3]);
        EXPECT_EQ(run.status, kExitOk) << run.err;
        std::map<char, std::string> expected = SensorFactoryValues::forType(c.type);
        for (const auto& [field, value] : c.changed) expected[field] = value;
        EXPECT_EQ(run.stored, expected);
        EXPECT_EQ(run.out.find("proven: switched off and on") != std::string::npos, !c.changed.empty()) << run.out;
        EXPECT_EQ(run.out.find("wrote S") != std::string::npos, c.changed.count('S') != 0) << run.out;
    }
}

// A sensor whose store forgets the last field written: the proof catches it and names the
// field with both values; without the proof the run would have ended with 0.
TEST(CliSettings, TheProofCatchesASensorThatForgetsAWrite) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string file = settings.path() + ".dat";
    ASSERT_EQ(BackupFile::write(file, changedType2Values()), 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* saying;  // on standard error
    } cases[] = {
        {{"set", "code=gray"}, kExitNotHeld, "does not hold what was written (field: written / held): D: 020819 / 000819"},
        {{"restore", file}, kExitNotHeld, "does not hold what was written (field: written / held): O: 0004B0 / 0003E8"},
        {{"--no-verify", "set", "code=gray"}, kExitOk, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--port", "sim:2", "--sim-fault", "forget-write"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        StoredRun run = runAndLookAtTheSensor(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.saying), std::string::npos) << run.err;
    }
    std::remove(file.c_str());
}

// Refused before anything is written: the stored fields stay the factory's.
TEST(CliSettings, ASetThePageWouldRefuseWritesNothing) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    struct Case {
        int type;
        std::string assignment;
        const char* saying;
    } cases[] = {
        {2, "direction=reverse", "give the new zero offset with it (offset=MM)"},
        {0, "resolution=0.005", "supports resolutions of 0.010 mm and coarser only"},
        {0, "mode=sync", "does not support this measurement mode"},
        {1, "extension=parity", "a type 1 sensor has no such setting"},
        {2, "offset=99999", "does not fit the sensor's 24-bit count"},
    };
    for (const Case& c : cases) {
        StoredRun run = runAndLookAtTheSensor({"--port", "sim:" + std::to_string(c.type), "set", c.assignment});
        EXPECT_EQ(run.status, kExitUsage) << c.assignment;
        EXPECT_NE(run.err.find(c.saying), std::string::npos) << run.err;
        EXPECT_EQ(run.stored, SensorFactoryValues::forType(c.type)) << c.assignment;
        EXPECT_EQ(run.out.find("wrote"), std::string::npos) << run.out;
    }
}

}  // namespace veltrano::cli

namespace veltrano::cli {

namespace {
BackupFile::Values factoryBackup(int type) {
    BackupFile::Values values;
    for (const auto& [field, value] : SensorFactoryValues::forType(type))
        if (field != 'F' && field != 'V') values[static_cast<unsigned char>(field)] = value;
    return values;
}
}  // namespace

// Apply leaves the sensor holding the file, whatever type, by writing only what differs; a
// sensor that forgets a write is caught by the proof; a file refused as a restore refuses it.
TEST(CliCompare, ApplyMakesTheSensorHoldTheFileAndProvesIt) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string file = settings.path() + ".dat";
    struct Case {
        int type;
        std::map<char, std::string> changes;  // in the file, against the factory's values
        std::string fault;
        int status;
    } cases[] = {
        {0, {{'N', "000123"}, {'P', "0000A3F3"}}, "", kExitOk},
        {1, {{'M', "06A90F"}}, "", kExitOk},
        {2, {{'K', "010102"}, {'D', "020819"}}, "", kExitOk},
        {2, {}, "", kExitOk},
        {2, {{'D', "020819"}, {'O', "000001"}}, "forget-write", kExitNotHeld},
    };
    for (const Case& c : cases) {
        BackupFile::Values values = factoryBackup(c.type);
        for (const auto& [field, value] : c.changes) values[static_cast<unsigned char>(field)] = value;
        ASSERT_EQ(BackupFile::write(file, values), 0);
        std::vector<std::string> args = {"--port", "sim:" + std::to_string(c.type), "apply", file};
        if (!c.fault.empty()) args.insert(args.end(), {"--sim-fault", c.fault});
        StoredRun run = runAndLookAtTheSensor(args);
        SCOPED_TRACE(args[1] + " " + c.fault);
        EXPECT_EQ(run.status, c.status) << run.err;
        std::map<char, std::string> expected = SensorFactoryValues::forType(c.type);
        for (const auto& [field, value] : c.changes) expected[field] = value;
        if (c.status == kExitOk) EXPECT_EQ(run.stored, expected);
        else EXPECT_NE(run.err.find("O: 000001 / 0003E8"), std::string::npos) << run.err;
    }
    // Checked as a restore checks it: a file without N writes nothing.
    BackupFile::Values lacking = factoryBackup(2);
    lacking['D'] = "020819";
    lacking.erase('N');
    ASSERT_EQ(BackupFile::write(file, lacking), 0);
    StoredRun refused = runAndLookAtTheSensor({"--port", "sim:2", "apply", file});
    EXPECT_EQ(refused.status, kExitBadRestoreFile);
    EXPECT_EQ(refused.stored, SensorFactoryValues::forType(2));
    std::remove(file.c_str());
}

// Two files, or a sensor and a file: equal is 0, any difference 10 with the field named and both
// values shown decoded; a field missing on one side differs; hex digits in either case are alike.
TEST(CliCompare, NamesEveryFieldThatDiffersAndOnlyThose) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string first = settings.path() + ".1.dat", second = settings.path() + ".2.dat";
    ASSERT_EQ(BackupFile::write(first, factoryBackup(2)), 0);
    struct Case {
        std::map<char, std::string> changes;
        bool removeN;
        int status;
        std::vector<std::string> saying;
    } cases[] = {
        {{}, false, kExitOk, {"12 fields compared: all equal"}},
        {{{'Z', "0faa32"}}, false, kExitOk, {"all equal"}},
        {{{'A', "00000005"}}, false, kExitDiffers, {"A  Resolution", "0.002 mm  [00000002]", "0.005 mm  [00000005]", "1 differs (A)"}},
        {{{'D', "020819"}}, true, kExitDiffers, {"25 Bit, Gray Code", "not present", "2 differ (D, N)"}},
    };
    for (const Case& c : cases) {
        BackupFile::Values values = factoryBackup(2);
        for (const auto& [field, value] : c.changes) values[static_cast<unsigned char>(field)] = value;
        if (c.removeN) values.erase('N');
        ASSERT_EQ(BackupFile::write(second, values), 0);
        for (bool withSensor : {false, true}) {
            std::vector<std::string> args = withSensor ? std::vector<std::string>{"--port", "sim:2", "compare", second}
                                                       : std::vector<std::string>{"compare", first, second};
            StoredRun run = runAndLookAtTheSensor(args);
            SCOPED_TRACE(c.saying.back() + (withSensor ? " (sensor)" : " (files)"));
            EXPECT_EQ(run.status, c.status) << run.err;
            for (const std::string& text : c.saying) EXPECT_NE(run.out.find(text), std::string::npos) << run.out;
        }
    }
    StoredRun missing = runAndLookAtTheSensor({"compare", first, settings.path() + ".none.dat"});
    EXPECT_EQ(missing.status, kExitFile) << missing.err;
    std::remove(first.c_str());
    std::remove(second.c_str());
}

}  // namespace veltrano::cli

namespace veltrano::cli {

// The cable comes out after each set-up frame of a set in turn (reads, the write, the store, the
// proof): a run that ends with 0 has the sensor holding the change, and a run whose change the
// sensor did not keep never ends with 0.
TEST(CliSettings, ASetCutAnywhereNeverReportsWhatTheSensorDoesNotHold) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    for (int frames = 1; frames <= 30; ++frames) {
        StoredRun run = runAndLookAtTheSensor({"--port", "sim:2", "--sim-fault", unplugAfter(frames), "set", "code=gray"});
        SCOPED_TRACE("cable out after frame " + std::to_string(frames) + ": " + run.err);
        bool kept = run.stored['D'] == "020819";
        EXPECT_TRUE(run.status != kExitOk || kept);
        EXPECT_TRUE(kept || run.status != kExitOk);
        EXPECT_TRUE(run.status == kExitOk || run.status == kExitLinkFailed) << run.status;
    }
}

}  // namespace veltrano::cli
