/*
 * Checks two text helpers on small hand-written lists, with no port or link involved.
 * WireTrace::normalise folds position samples and counts repeats in a list of trace lines;
 * UnifiedDiff::of turns two lists into a diff, which is empty when they are equal.
 */
#include <gtest/gtest.h>

#include "support/UnifiedDiff.h"
#include "support/WireTrace.h"

// The rules that make a wire trace comparable: they may take out only what timing decides, never
// a frame or a count that a changed sequence would change.
namespace veltrano::test {

// Position decides what a line is, not its content: the same reply text is kept right after a
// request and folded into kPositionSamples when it comes again without one. Samples before the
// first other line vanish, since how many there are depends on when the trace began.
TEST(WireTraceRules, OnlyTimingLeavesTheTrace) {
    const std::string read = "TX: [44][Get][TERM]";
    const std::string reply = "RX: [30][30][30][38][31][39][TERM]";
    const std::string sample = "RX: [30][30][30][30][31][32][33][34][TERM]";
    const std::string otherSample = "RX: [30][30][30][30][31][32][33][35][TERM]";
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::string> normalised;
    } cases[] = {
        {"a reply right after its request is a frame, even when it repeats",
         {read, reply, read, reply},
         {read, reply, read, reply}},
        {"a run of samples of any length and value is one line",
         {read, reply, "RTS: clear (sensor on)", sample, otherSample, sample},
         {read, reply, "RTS: clear (sensor on)", WireTrace::kPositionSamples}},
        {"samples under way when the sequence began are dropped",
         {sample, sample, "RTS: set (sensor off)", read, reply},
         {"RTS: set (sensor off)", read, reply}},
        {"samples between two frames stay, as one line",
         {read, reply, sample, read, reply},
         {read, reply, WireTrace::kPositionSamples, read, reply}},
        {"a reply that came without its request is no reply",
         {read, reply, reply},
         {read, reply, WireTrace::kPositionSamples}},
        {"repeats keep their count", {"WAKE-UP", "WAKE-UP", "WAKE-UP", read, read}, {"WAKE-UP ×3", read + " ×2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(WireTrace::normalise(c.lines), c.normalised) << c.what;
}

TEST(WireTraceRules, ADifferenceShowsAsAUnifiedDiffWithItsContext) {
    std::vector<std::string> golden{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    std::vector<std::string> now = golden;
    // The swap shows as b removed and added again below c, which counts as unchanged.
    std::swap(now[1], now[2]);
    now[10] = "K";
    EXPECT_EQ(UnifiedDiff::of(golden, now, "golden", "now"),
              "--- golden\n+++ now\n"
              "@@ -1,6 +1,6 @@\n a\n-b\n c\n+b\n d\n e\n f\n"
              "@@ -8,5 +8,5 @@\n h\n i\n j\n-k\n+K\n l\n");
    EXPECT_EQ(UnifiedDiff::of(golden, golden, "golden", "now"), "");
    // An empty side is written 0,0, and a count of one is left out, hence +1 alone.
    EXPECT_EQ(UnifiedDiff::of({}, {"x"}, "golden", "now"), "--- golden\n+++ now\n@@ -0,0 +1 @@\n+x\n");
}

}  // namespace veltrano::test
