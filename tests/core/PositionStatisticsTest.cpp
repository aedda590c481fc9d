/*
 * Feeds generated streams to PositionStatistics and compares its figures with values known
 * beforehand. A function per case mixes valid and invalid samples, and the constructor takes the
 * expected interval in seconds, from which gaps are counted.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/stats/PositionStatistics.h"

using namespace veltrano;

// Generated streams whose statistics are known exactly.
TEST(PositionStatistics, KnownStreamsGiveTheirExactFigures) {
    struct Case {
        const char* stream;
        std::function<void(PositionStatistics&)> feed;
        long samples, invalid, gaps;
        double rate, minimum, maximum, mean, deviation;
    } cases[] = {
        {"constant 100 mm, 10 Hz for 1 s",
         [](PositionStatistics& s) { for (int i = 0; i <= 10; ++i) s.addValid(i * 0.1, 100.0); },
         11, 0, 0, 10.0, 100.0, 100.0, 100.0, 0.0},
        {"2, 4, 4, 4, 5, 5, 7, 9 mm at 1 Hz",
         [](PositionStatistics& s) {
             int i = 0;
             // The squared distances from the mean of 5 add up to 32, and the root of 32 / 7 is
             // 2.138, so the divisor is n - 1.
             for (double mm : {2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0}) s.addValid(i++, mm);
         },
         8, 0, 0, 1.0, 2.0, 9.0, 5.0, 2.138089935299395},
        {"10 Hz with 3 samples missed and 2 invalid",
         [](PositionStatistics& s) {
             s.addValid(0.0, -1.0);
             s.addValid(0.1, 1.0);
             // Invalid samples do not fill a gap and do not enter the rate: the three valid ones
             // span two intervals in 0.5 s, which is 4 Hz.
             s.addInvalid(0.2);
             s.addInvalid(0.3);
             s.addValid(0.5, 3.0);  // 0.2, 0.3 and 0.4 missed
         },
         3, 2, 3, 4.0, -1.0, 3.0, 1.0, 2.0},
        {"a single sample", [](PositionStatistics& s) { s.addValid(5.0, 12.5); }, 1, 0, 0, 0.0, 12.5, 12.5, 12.5, 0.0},
        {"a large offset with tiny noise: no digits lost",
         [](PositionStatistics& s) {
             // A sum of squares near 1e12 would swallow a variance of about 1e-6.
             for (int i = 0; i < 1000; ++i) s.addValid(i * 0.01, 1e6 + (i % 2 ? 0.001 : -0.001));
         },
         1000, 0, 0, 100.0, 1e6 - 0.001, 1e6 + 0.001, 1e6, 0.0010005004228339916},  // of the doubles, exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        PositionStatistics statistics(0.1);
        // The interval is chosen by the stream's text, so rewording that case can change its gap
        // count.
        if (std::string(c.stream).find("1 Hz") != std::string::npos) statistics = PositionStatistics(1.0);
        c.feed(statistics);
        EXPECT_EQ(statistics.samples(), c.samples);
        EXPECT_EQ(statistics.invalid(), c.invalid);
        EXPECT_EQ(statistics.gaps(), c.gaps);
        EXPECT_NEAR(statistics.rateHz(), c.rate, 1e-9);
        EXPECT_DOUBLE_EQ(statistics.minimum(), c.minimum);
        EXPECT_DOUBLE_EQ(statistics.maximum(), c.maximum);
        EXPECT_NEAR(statistics.mean(), c.mean, 1e-9);
        EXPECT_NEAR(statistics.standardDeviation(), c.deviation, 1e-12);
    }
}
