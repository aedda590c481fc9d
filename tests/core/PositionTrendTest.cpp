#include <gtest/gtest.h>

#include <algorithm>

#include "core/stats/PositionTrendBuffer.h"
#include "core/stats/StreamHealth.h"

using namespace veltrano;

namespace {
PositionSample at(double seconds, double millimetres) { return {seconds, millimetres, 0, true}; }
}  // namespace

TEST(PositionTrendBuffer, KeepsTheLongestSpanAndGivesTheSamplesOfAShorterOne) {
    PositionTrendBuffer buffer(60.0);
    for (int i = 0; i <= 1000; ++i) buffer.add(at(i / 8.0, i));  // 8 Hz for 125 s
    buffer.add({125.1, 7.0, 0, false});                          // an invalid sample is no point of the line
    EXPECT_EQ(buffer.size(), 481u);                              // 65 s to 125 s
    EXPECT_EQ(buffer.newest(), 125.0);
    auto last = buffer.within(10.0);
    ASSERT_EQ(last.size(), 81u);
    EXPECT_EQ(last.front().seconds, 115.0);
    EXPECT_EQ(last.back().millimetres, 1000.0);
    EXPECT_EQ(buffer.within(600.0).size(), 481u);
    buffer.clear();
    EXPECT_TRUE(buffer.within(10.0).empty());
    EXPECT_TRUE(buffer.line(10.0, 100).empty());
}

// Ten minutes at 100 Hz drawn 500 columns wide: no more points than two a column, and every
// peak still on the line.
TEST(PositionTrendBuffer, ALongSpanIsThinnedToTheColumnsWithEveryPeakKept) {
    PositionTrendBuffer buffer;
    for (int i = 0; i < 60000; ++i) {
        double mm = 100.0 + (i % 2 ? 0.01 : -0.01);
        if (i == 12345) mm = 180.0;
        if (i == 45678) mm = 20.0;
        buffer.add(at(i * 0.01, mm));
    }
    auto line = buffer.line(600.0, 500);
    EXPECT_LE(line.size(), 1000u);
    EXPECT_GE(line.size(), 900u);
    auto [low, high] =
        std::minmax_element(line.begin(), line.end(), [](auto& a, auto& b) { return a.millimetres < b.millimetres; });
    EXPECT_DOUBLE_EQ(high->millimetres, 180.0);
    EXPECT_DOUBLE_EQ(high->seconds, 123.45);
    EXPECT_DOUBLE_EQ(low->millimetres, 20.0);
    EXPECT_TRUE(std::is_sorted(line.begin(), line.end(), [](auto& a, auto& b) { return a.seconds < b.seconds; }));
    // Few samples are drawn as they are.
    auto shortLine = buffer.line(2.005, 500);
    ASSERT_EQ(shortLine.size(), 201u);
    EXPECT_DOUBLE_EQ(shortLine.front().seconds, 597.99);
}

TEST(StreamHealth, ASilenceLongerThanTheLimitSaysWhetherTheStreamEverCame) {
    using State = StreamHealth::State;
    StreamHealth health(1.0);
    health.start(10.0);
    struct Step {
        double validAt;  // < 0: none
        double lookAt;
        State state;
    } steps[] = {
        {-1, 10.9, State::Delivering},  // still starting
        {-1, 11.1, State::NeverStarted}, {11.5, 11.6, State::Delivering}, {12.0, 12.9, State::Delivering},
        {-1, 13.2, State::Stopped},      {13.3, 13.3, State::Delivering},  // back
    };
    for (const Step& s : steps) {
        if (s.validAt >= 0) health.validSample(s.validAt);
        EXPECT_EQ(health.at(s.lookAt), s.state) << s.lookAt;
    }
    EXPECT_DOUBLE_EQ(health.silentFor(14.3), 1.0);
    health.start(20.0);  // a new stream has not delivered yet
    EXPECT_EQ(health.at(21.5), State::NeverStarted);
}
