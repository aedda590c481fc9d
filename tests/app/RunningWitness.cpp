#include "RunningWitness.h"

#ifdef __linux__
#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace veltrano::test {

namespace {

constexpr auto kSamplePeriod = std::chrono::milliseconds(20);
constexpr auto kKept = std::chrono::seconds(120);  // longer than any stretch worth accounting for

long long ms(RunningWitness::Clock::duration duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

// Only Linux keeps the per-thread counts read below; elsewhere the witness judges by its own
// pauses alone.
int currentThreadId() {
#ifdef __linux__
    return static_cast<int>(::syscall(SYS_gettid));
#else
    return 0;
#endif
}

}  // namespace

RunningWitness::RunningWitness() : watched_(currentThreadId()), thread_([this] { watch(); }) {}

RunningWitness::~RunningWitness() {
    stopping_ = true;
    thread_.join();
}

std::string RunningWitness::Account::text() const {
    if (!counted) return "the system keeps no count of the threads' time";
    return std::to_string(ms(blocked)) + " ms the program's own; ready but held from a processor " +
           std::to_string(ms(held)) + " ms, another thread at most " + std::to_string(ms(othersHeld)) + " ms";
}

void RunningWitness::watch() {
    while (!stopping_) {
        std::this_thread::sleep_for(kSamplePeriod);
        keep(sample());
    }
}

// Each thread's line of /proc/self/task/<id>/schedstat: nanoseconds running, nanoseconds ready
// to run but waiting, number of time slices.
RunningWitness::Sample RunningWitness::sample() const {
    Sample taken;
    taken.at = Clock::now();
#ifdef __linux__
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return taken;
    while (dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream line(std::string("/proc/self/task/") + entry->d_name + "/schedstat");
        Times times;
        if (line >> times.running >> times.waiting) taken.threads[std::atoi(entry->d_name)] = times;
    }
    ::closedir(tasks);
    taken.counted = taken.threads.count(watched_) > 0;
#endif
    return taken;
}

void RunningWitness::keep(Sample taken) {
    std::lock_guard<std::mutex> guard(lock_);
    samples_.push_back(std::move(taken));
    while (!samples_.empty() && samples_.back().at - samples_.front().at > kKept) samples_.pop_front();
}

RunningWitness::Account RunningWitness::accountOf(Clock::time_point from, Clock::time_point to) {
    Sample last = sample();
    std::lock_guard<std::mutex> guard(lock_);
    Account account;
    account.stretch = to - from;
    // The last sample at or before the stretch began (the counts then were no larger).
    auto before = std::find_if(samples_.rbegin(), samples_.rend(), [&](const Sample& s) { return s.at <= from; });
    if (before == samples_.rend() || !before->counted || !last.counted) {
        // Without the counts: the stretch is the program's unless the witness was held too.
        Clock::duration longestPause{0};
        Clock::time_point previous = from;
        for (const Sample& s : samples_) {
            if (s.at <= from || s.at > to) continue;
            longestPause = std::max(longestPause, s.at - previous);
            previous = s.at;
        }
        longestPause = std::max(longestPause, to - previous);
        account.blocked = longestPause < account.stretch / 2 ? account.stretch : Clock::duration{0};
        return account;
    }
    account.counted = true;
    const Times& start = before->threads.at(watched_);
    const Times& end = last.threads.at(watched_);
    // Time the thread ran is the program's own: a window thread busy for seconds is as frozen
    // to its user as one waiting.
    account.held = std::chrono::nanoseconds(end.waiting - start.waiting);
    for (const auto& [thread, times] : last.threads) {
        if (thread == watched_) continue;
        auto was = before->threads.find(thread);
        long long waited = times.waiting - (was == before->threads.end() ? 0 : was->second.waiting);
        account.othersHeld = std::max<Clock::duration>(account.othersHeld, std::chrono::nanoseconds(waited));
    }
    account.blocked = std::max<Clock::duration>(Clock::duration{0}, account.stretch - account.held - account.othersHeld);
    return account;
}

}  // namespace veltrano::test
