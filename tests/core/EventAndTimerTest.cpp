/*
 * Checks two threading helpers with real threads and short sleeps: an event set whose wait takes
 * one signalled index at a time, and a timer that calls back periodically. Atomics carry results
 * between the threads, and the threaded tests join or stop the other side before they compare
 * final values.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/comm/AutoResetEventSet.h"
#include "core/comm/PeriodicTimer.h"

namespace veltrano {

TEST(AutoResetEventSet, ServesTheLowestIndexFirstAndCollapsesRepeats) {
    AutoResetEventSet events(7);
    events.signal(5);
    events.signal(1);
    events.signal(1);
    events.signal(3);
    EXPECT_EQ(events.waitAny(), 1);
    EXPECT_EQ(events.waitAny(), 3);
    EXPECT_EQ(events.waitAny(), 5);
    EXPECT_FALSE(events.isSignalled(1));
}

TEST(AutoResetEventSet, WakesAWaiterOnAnotherThread) {
    AutoResetEventSet events(7);
    std::atomic<int> served{-1};
    std::thread waiter([&] { served = events.waitAny(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(served, -1);
    events.signal(6);
    waiter.join();
    EXPECT_EQ(served, 6);
}

TEST(PeriodicTimer, TicksUntilStoppedAndStartsOnlyOnce) {
    PeriodicTimer timer;
    std::atomic<int> ticks{0};
    EXPECT_TRUE(timer.start(std::chrono::milliseconds(2), [&] { ++ticks; }));
    // This refused callback would add 100 at its first tick, so a count below 100 at the stop
    // shows that it never ran.
    EXPECT_FALSE(timer.start(std::chrono::milliseconds(2), [&] { ticks += 100; }));
    while (ticks < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    timer.stop();
    int stoppedAt = ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ticks, stoppedAt);
    EXPECT_LT(stoppedAt, 100);
    EXPECT_FALSE(timer.running());
    timer.stop();  // stopping a stopped timer does nothing
}

}  // namespace veltrano
