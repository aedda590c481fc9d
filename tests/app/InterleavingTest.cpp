#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Interleaver.h"
#include "pages/MagnetPositionPage.h"

namespace veltrano {

namespace {

long setting(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

}  // namespace

// A few fixed seeds here; scripts/interleave-sanitized.sh runs many more for a set time with
// VELTRANO_INTERLEAVE_FIRST_SEED, VELTRANO_INTERLEAVE_SEEDS (0: until the time is up),
// VELTRANO_INTERLEAVE_SECONDS and VELTRANO_INTERLEAVE_ACTIONS.
TEST(Interleaving, RandomActionsKeepOneOwnerOfTheLinkAndTheSensorInSetUpMode) {
    long firstSeed = setting("VELTRANO_INTERLEAVE_FIRST_SEED", 1);
    long seeds = setting("VELTRANO_INTERLEAVE_SEEDS", 3);
    long seconds = setting("VELTRANO_INTERLEAVE_SECONDS", 0);
    int actionsPerSeed = static_cast<int>(setting("VELTRANO_INTERLEAVE_ACTIONS", 25));
    QElapsedTimer clock;
    clock.start();
    long actions = 0;
    long idleChecks = 0;
    long failures = 0;
    long run = 0;
    for (long seed = firstSeed;; ++seed, ++run) {
        if (seeds > 0 && run >= seeds) break;
        if (seconds > 0 && clock.elapsed() >= seconds * 1000) break;
        test::Interleaver::Result result = test::Interleaver(static_cast<unsigned>(seed)).run(actionsPerSeed);
        actions += result.actions;
        idleChecks += result.idleChecks;
        failures += static_cast<long>(result.failures.size());
        for (const auto& failure : result.failures) ADD_FAILURE() << failure;
    }
    std::printf("interleaving: %ld seeds from %ld, %ld actions, %ld idle checks, %ld failures\n", run, firstSeed, actions,
                idleChecks, failures);
    std::fflush(stdout);
}

// A failing seed is only worth its number if it replays: the seed alone fixes the actions and
// the choices made for them, whatever the timing of the program in between.
TEST(Interleaving, ASeedGivesTheSameActionsEveryTime) {
    test::Interleaver::Result first = test::Interleaver(7).run(12);
    test::Interleaver::Result second = test::Interleaver(7).run(12);
    EXPECT_TRUE(first.failures.empty() && second.failures.empty());
    EXPECT_EQ(first.actionList.size(), 12u);
    EXPECT_EQ(first.actionList, second.actionList);
    EXPECT_NE(first.actionList, test::Interleaver(8).run(12).actionList);
}

// A control: with the magnet page forgetting to put its sensor's word back, the continuous-output
// flag stays stored, and the interleaving test must say so within a few seeds.
TEST(Interleaving, FailsWhenTheMagnetPageForgetsItsPutBack) {
    MagnetPositionPage::setForgetsPutBackForTests(true);
    std::vector<std::string> failures;
    for (unsigned seed = 1; seed <= 8 && failures.empty(); ++seed) failures = test::Interleaver(seed).run(25).failures;
    MagnetPositionPage::setForgetsPutBackForTests(false);
    ASSERT_FALSE(failures.empty());
    std::printf("interleaving control: %s\n", failures.front().substr(0, failures.front().find('\n')).c_str());
    EXPECT_NE(failures.front().find("stores D 04"), std::string::npos) << failures.front();
}

}  // namespace veltrano
