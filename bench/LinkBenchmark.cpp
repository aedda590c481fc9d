// Times the sensor link against a simulated sensor that takes real wire time (10 bit times a
// byte at the link speed), and prints each figure beside its floor: the waits the link
// prescribes plus the time the bytes need on the wire.
#include <sys/prctl.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <cstring>
#include <condition_variable>
#include <mutex>

#include "core/comm/SensorComm.h"
#include "core/config/RegistryConfig.h"
#include "core/ports/SystemPortOpener.h"
#include "core/files/StringCatalogue.h"
#include "WireFloor.h"

using namespace veltrano;
using namespace veltrano::bench;
using Clock = std::chrono::steady_clock;

namespace {


// What the link needs from its host, without a window: texts come from the English catalogue, with
// an empty string for an unknown id, and messages go to stderr. The notice of a lost link is
// dropped, as main judges success by the completion results alone.
class BenchHost : public CommHost {
public:
    std::string catalogueText(int id) override { return StringCatalogue::english().text(id).value_or(""); }
    void showMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void postCommLost() override {}
};

// Turns the link's completions into a blocking call. Results queue up in order, so one posted
// before next() is called is not lost. Each request must be matched by one next(), or later calls
// would return the result of an earlier request.
class Waiter : public CompletionTarget {
public:
    void postCompletion(unsigned, int result) override {
        std::lock_guard<std::mutex> guard(lock_);
        results_.push_back(result);
        arrived_.notify_all();
    }
    int next() {
        std::unique_lock<std::mutex> guard(lock_);
        // The condition is tested before sleeping and after each wake-up, which covers a result
        // that is already there and a wake-up without one. There is no time limit: a request that
        // never completes would hang the benchmark here.
        arrived_.wait(guard, [this] { return !results_.empty(); });
        int result = results_.front();
        results_.erase(results_.begin());
        return result;
    }

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<int> results_;
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The last figure is the excess as a share of the floor, so 103 ms against 100 ms prints +3.00 %.
// The floor must not be zero.
void report(const char* what, double measured, double floor) {
    std::printf("%-34s %10.1f ms   floor %10.1f ms   over floor %+6.2f %%\n", what, measured, floor,
                100.0 * (measured - floor) / floor);
}

}  // namespace

int main(int argc, char** argv) {
    // The simulated wire sleeps for each byte's time; the default 50 us timer slack of every
    // such sleep would show in the figures as the link's own cost. Threads inherit this.
    prctl(PR_SET_TIMERSLACK, 1UL);
    int repeats = argc > 1 ? std::atoi(argv[1]) : 3;
    // Also catches an argument that is not a number, which atoi turns into 0.
    if (repeats < 1) repeats = 1;
    // An array rather than a pointer to a literal, because mkstemp writes the chosen name over the
    // X's.
    char settings[] = "/tmp/veltrano-bench-XXXXXX";
    int fd = mkstemp(settings);
    const char* bounds = "[Karsholt Systems\\Veltrano\\Firmware Rev Bounds]\nType2Low=0x10\nType2High=0x1F\n";
    if (fd < 0 || write(fd, bounds, std::strlen(bounds)) < 0) return 1;
    close(fd);
    RegistryConfig::setSettingsPathOverride(settings);

    PortMap map;
    map.assign(1, PortTarget{PortTarget::Kind::Simulated, {}, 2});
    SystemPortOpener opener(map, /*simulatedWireTime=*/true);
    BenchHost host;
    Waiter waiter;
    // Declared after the opener, host and waiter it works with, so it is destroyed before them.
    SensorComm comm(opener, host);
    comm.setCompletionTarget(&waiter, WM_COMM_COMPLETE);
    if (comm.openPort(1, 1) != 1) return 1;

    const char* fields = "DALFVUSPZNMJKO";  // a type-2 sensor's fields: 14 reads
    // The stored value's length plus one byte for the carriage return that ends a reply.
    auto replyBytes = [&](char field) { return opener.simulatedSensor(1)->storedField(field).size() + 1.0; };

    std::printf("Sensor link against the simulated sensor with wire time (4800 baud), best of %d\n", repeats);
    // Starts far above any real time, so the first round replaces it. Keeping the smallest time
    // leaves out rounds slowed by other work on the machine.
    double bestConnect = 1e9, bestRead = 1e9, bestRun = 1e9;
    for (int r = 0; r < repeats; ++r) {
        auto start = Clock::now();
        comm.requestConnect();
        if (waiter.next() != 1) {
            std::fprintf(stderr, "connect failed\n");
            return 1;
        }
        bestConnect = std::min(bestConnect, msSince(start));

        start = Clock::now();
        comm.requestRead('D');
        if (waiter.next() != 1) return 1;
        bestRead = std::min(bestRead, msSince(start));

        start = Clock::now();
        for (int i = 0; fields[i]; ++i) {
            // Pauses before every read but the first, so 14 reads have 13 pauses.
            if (i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            comm.requestRead(static_cast<uint8_t>(fields[i]));
            if (waiter.next() != 1) return 1;
        }
        bestRun = std::min(bestRun, msSince(start));
    }
    double connectFloor = connectFloorMs(replyBytes('V'));
    // A request is 3 bytes. With a value of 6 characters the reply is 7, and the 10 bytes together
    // take 100 bit times, about 20.8 ms at 4800 baud.
    double readFloor = (3 + replyBytes('D')) * kByteMs;
    // The 13 pauses of the timed loop; the bytes of each read are added below. This must change
    // together with the field list.
    double runFloor = 13 * 100.0;
    for (int i = 0; fields[i]; ++i) runFloor += (3 + replyBytes(fields[i])) * kByteMs;
    report("connect (power cycle, wake, 'V')", bestConnect, connectFloor);
    report("read of one field", bestRead, readFloor);
    report("14 reads with 100 ms pauses", bestRun, runFloor);

    // Counts the whole process, but this thread sleeps through the interval, so what shows is
    // mainly the cost of the link's waiting worker.
    double cpuBefore = cpuSeconds();
    auto idleStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double idleCpu = cpuSeconds() - cpuBefore;
    std::printf("%-34s %10.3f ms of processor time in %.0f ms idle\n", "idle link (port open, worker waiting)",
                idleCpu * 1000.0, msSince(idleStart));
    comm.closePort();
    std::remove(settings);
    return 0;
}
