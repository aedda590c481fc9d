#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "CliMonitor.h"
#include "CliOptions.h"
#include "CliSession.h"
#include "ExitCode.h"
#ifndef _WIN32
#include "core/sim/PtyDeviceServer.h"
#endif
#include "core/sim/SimulatedSensor.h"
#include "core/platform/TimeScale.h"
#include "support/TestHost.h"

namespace veltrano::cli {

namespace {

using Clock = std::chrono::steady_clock;

struct CliRun {
    int status;
    std::string out;
    std::string err;
    double seconds;
    std::map<char, std::string> stored;  // what a simulated sensor of the run keeps after it
    bool streaming = false;              // ... and whether it still streams
};

// Runs the CLI in-process; `meanwhile` runs on a thread of its own, given the session.
CliRun runWhile(const std::vector<std::string>& args, const std::function<void(CliSession&)>& meanwhile) {
    std::string error;
    auto options = CliOptionParser::parse(args, &error);
    EXPECT_TRUE(options) << error;
    if (!options) return {kExitUsage, "", error, 0, {}, false};
    std::ostringstream out, err;
    CliSession session(*options, out, err);
    std::thread helper([&] { meanwhile(session); });
    auto started = Clock::now();
    int status = session.run();
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    helper.join();
    CliRun run{status, out.str(), err.str(), seconds, {}, false};
    if (SimulatedSensor* sensor = session.simulatedSensor()) {
        run.stored = sensor->storedFields();
        run.streaming = sensor->mode() == SimulatedSensor::Mode::Streaming;
    }
    return run;
}

}  // namespace

// The two tests below serve the sensor on a pseudo-terminal, which only Linux has; on Windows
// the serial layer's peer tests meet a dying port through wine's COM link instead.
#ifndef _WIN32
namespace {

// Waits (at most ten seconds) until `ready` holds.
void waitUntil(const std::function<bool()>& ready) {
    for (auto deadline = Clock::now() + std::chrono::seconds(10); !ready() && Clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool continuousFlagStored(const SimulatedSensor& sensor) { return (std::stoi(sensor.storedField('D').substr(0, 2), nullptr, 16) & 0x04) != 0; }

}  // namespace

// The sensor on a pseudo-terminal through the termios layer, and the cable pulled (the
// master side closed) at a chosen moment.
TEST(CliFailures, APortThatDiesEndsEachCommandWithItsStatus) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    struct Case {
        std::vector<std::string> args;
        bool silent;                                       // the sensor answers nothing
        std::function<bool(const SimulatedSensor&)> unplugWhen;  // nullptr: never
        int status;
        const char* message;
    } cases[] = {
        {{"--no-connect", "--type", "2", "read", "D"}, true, [](const SimulatedSensor& s) { return s.framesReceived() >= 1; },
         kExitLinkFailed, "the port failed while reading field D"},
        {{"--no-connect", "--type", "2", "raw", "56,41,0D"}, true, [](const SimulatedSensor& s) { return s.framesReceived() >= 1; },
         kExitLinkFailed, "the port failed during the raw exchange"},
        {{"monitor", "3", "5"}, false, continuousFlagStored, kExitLinkFailed, "write D 000819 and the store command"},
        // A pseudo-terminal has no RTS to restart the sensor into its stream: monitor gives up and puts it back.
        {{"monitor", "3", "5"}, false, nullptr, kExitReadFailed, "no valid position sample for 5 s"},
    };
    for (const auto& c : cases) {
        SimulatedSensor sensor(SimulatedSensor::Options{2, false, true});
        PtyDeviceServer server(sensor);
        int error = 0;
        ASSERT_TRUE(server.start(&error)) << error;
        if (c.silent) sensor.setFault(SimFault::Silent);
        std::vector<std::string> args{"--port", server.devicePath()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        
        CliRun run = runWhile(args, [&](CliSession&) {
            if (!c.unplugWhen) return;
            waitUntil([&] { return c.unplugWhen(sensor); });
            server.unplug();
        });
        EXPECT_EQ(run.status, c.status) << c.args[0] << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        if (!c.unplugWhen) {
            EXPECT_EQ(sensor.storedField('D'), "000819");  // given up, but the sensor was put back
        }
    }
}

// A monitor run that its duration ends before the give-up time, without one position, is no
// success either. In real time: scaled down, the give-up would come first.
TEST(CliFailures, AMonitorRunEndedByItsDurationWithoutAPositionFails) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    TimeScale::setFactor(1.0);
    struct ScaleBack {
        ~ScaleBack() { TimeScale::setFactor(0.02); }
    } scaleBack;
    SimulatedSensor sensor(SimulatedSensor::Options{2, false, true});
    PtyDeviceServer server(sensor);
    int error = 0;
    ASSERT_TRUE(server.start(&error)) << error;
    CliRun run = runWhile({"--port", server.devicePath(), "--duration", "1", "monitor"}, [](CliSession&) {});
    EXPECT_EQ(run.status, kExitReadFailed) << run.err;
    EXPECT_NE(run.err.find("no valid position sample in 1."), std::string::npos) << run.err;
    EXPECT_EQ(sensor.storedField('D'), "000819");  // put back all the same
}

// The word read before the flag went out goes back only into the sensor it was read from: a
// sensor swapped while the first one streamed keeps its own word, and the run says what to do.
TEST(CliFailures, MonitorPutsTheWordBackOnlyIntoTheSensorItWasReadFrom) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    struct Case {
        bool swapped;  // another factory text answers at the put-back
        int status;
        const char* message;
        bool flagStaysStored;
    } cases[] = {
        {false, kExitReadFailed, "no valid position sample for 5 s", false},
        {true, kExitLinkFailed, "another sensor answers on the port now", true},
    };
    for (const auto& c : cases) {
        SimulatedSensor sensor(SimulatedSensor::Options{2, false, true});
        PtyDeviceServer server(sensor);
        int error = 0;
        ASSERT_TRUE(server.start(&error)) << error;
        // A pseudo-terminal has no RTS to restart the sensor into its stream: monitor gives up
        // after its wait for a valid sample and puts the sensor back.
        CliRun run = runWhile({"--port", server.devicePath(), "monitor", "3", "5"}, [&](CliSession&) {
            if (!c.swapped) return;
            waitUntil([&] { return continuousFlagStored(sensor); });
            sensor.setStoredField('F', "KS999999");
            sensor.setWorkingField('F', "KS999999");
        });
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(continuousFlagStored(sensor), c.flagStaysStored) << sensor.storedField('D');
        if (c.swapped) {
            EXPECT_NE(run.err.find("write D 000819 and the store command"), std::string::npos) << run.err;
        }
    }
}

TEST(CliStop, ASignalEndsTheCommandUnderWayWithItsStatus) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string backupFile = settings.path() + ".dat";
    struct Case {
        std::vector<std::string> args;
        int signal;
        const char* message;
    } cases[] = {
        {{"--no-connect", "--type", "2", "read", "D", "read", "A"}, SIGTERM, "stopped by signal 15 while reading field D"},
        {{"connect", "read", "D"}, SIGINT, "stopped by signal 2 while waking the sensor"},
        {{"--no-connect", "--type", "2", "backup", backupFile}, SIGTERM, "stopped by signal 15 during the backup; no file was written"},
    };
    for (const auto& c : cases) {
        // A silent sensor behind the termios layer: each read waits its full time-out.
        SimulatedSensor sensor(SimulatedSensor::Options{2, false, true});
        PtyDeviceServer server(sensor);
        int error = 0;
        ASSERT_TRUE(server.start(&error)) << error;
        sensor.setFault(SimFault::Silent);
        std::vector<std::string> args{"--port", server.devicePath()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CliRun run = runWhile(args, [&](CliSession& session) {
            waitUntil([&] { return sensor.framesReceived() >= 1; });
            session.stop(c.signal);
        });
        EXPECT_EQ(run.status, kExitSignalBase + c.signal) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_LT(run.seconds, 5.0);
    }
    EXPECT_FALSE(std::filesystem::exists(backupFile));
}

#endif  // _WIN32

TEST(CliStop, ASignalEndsMonitorWithTheSensorPutBack) {
    test::ScopedSettings settings(test::ScopedSettings::standardBounds());
    std::string log = settings.path() + ".log";
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"monitor", "20"}, kExitOk},  // its own end: with nothing after it, the run succeeded
        {{"monitor", "20", "read", "D"}, kExitSignalBase + SIGTERM},  // the commands after it do not run
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--port", "sim:2", "--log", log};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CliRun run = runWhile(args, [&](CliSession& session) {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));  // at any moment of the monitor
            session.stop(SIGTERM);
        });
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out.find("D 0"), std::string::npos) << run.out;
        // Whenever the signal came, the sensor keeps the word it had and does not stream.
        EXPECT_EQ(run.stored['D'], "000819") << run.err;
        EXPECT_FALSE(run.streaming);
        // The signal came while the stream ran, so the flag had gone out and was taken back.
        std::ifstream in(log, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(content.find("TX: [44][Set][30][34][30][38][31][39][TERM]"), std::string::npos) << content;
        EXPECT_EQ(content.substr(content.rfind("TX: [44][Set]"), 43), "TX: [44][Set][30][30][30][38][31][39][TERM]");
    }
    std::remove(log.c_str());
}

TEST(CliMonitor, SamplesKeepTheRateAskedAndNeverComeBackToBack) {
    using namespace std::chrono_literals;
    Clock::time_point start{};
    struct Case {
        Clock::duration due;  // when the sample was due, from the start
        Clock::duration now;  // when it came
        Clock::duration next;
    } cases[] = {
        {0ms, 5ms, 100ms},      // on time: the rhythm holds
        {100ms, 140ms, 200ms},  // a little late: still the rhythm
        {100ms, 180ms, 280ms},  // the rhythm would bring the next within half a period: a period later
        {0ms, 350ms, 450ms},    // the first sample waited for the stream: the next a period later, not at once
        {200ms, 300ms, 400ms},  // on the next beat
    };
    for (const auto& c : cases)
        EXPECT_EQ(CliMonitor::nextSampleTime(start + c.due, start + c.now, 100ms) - start, c.next)
            << std::chrono::duration_cast<std::chrono::milliseconds>(c.now).count();
}

}  // namespace veltrano::cli
