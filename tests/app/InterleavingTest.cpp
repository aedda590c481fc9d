#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Interleaver.h"
#include "RunningWitness.h"
#include "gui/link/LinkOwnership.h"
#include "gui/link/LinkParty.h"
#include "gui/pages/MagnetPositionPage.h"
#include "gui/pages/SensorPage.h"

namespace veltrano {

namespace {

long setting(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

}  // namespace

// A few fixed seeds here; scripts/sanitize.sh runs many more for a set time with
// VELTRANO_INTERLEAVE_FIRST_SEED, VELTRANO_INTERLEAVE_SEEDS (0: until the time is up),
// VELTRANO_INTERLEAVE_SECONDS and VELTRANO_INTERLEAVE_ACTIONS.
TEST(Interleaving, RandomActionsKeepOneOwnerOfTheLinkAndTheSensorsAsStored) {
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

// The controls: with a fault of the program switched on, the interleaving test must say so
// within a few seeds, and by the check that belongs to the fault.
TEST(Interleaving, EachFaultSwitchedOnIsCaughtByItsCheck) {
    using Control = test::Interleaver::Control;
    struct Case {
        const char* fault;
        std::function<void(bool)> switchFault;
        Control harness;
        const char* caughtBy;  // the checks that belong to the fault
    } cases[] = {
        {"the window thread blocked for 3 s inside a nested event loop", [](bool) {}, Control::BlockedInNestedLoop,
         "the window thread stood still"},
        {"a nested event loop outside any dialog for 3 s", [](bool) {}, Control::WaitingInNestedLoop,
         "in an event loop of its own outside any dialog"},
        {"the magnet page forgets its put-back", &MagnetPositionPage::setForgetsPutBackForTests, Control::None,
         "with the continuous-output flag"},
        {"completions handed to the party holding the link", &LinkOwnership::setHandsCompletionsToTheHolderForTests,
         Control::None, "a completion reached a party that had not made the request"},
        {"write sequences that skip their store", &SensorPage::setSkipsStoreForTests, Control::None,
         "ended without a word of failure|works with values it has not stored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        c.switchFault(true);
        std::vector<std::string> failures;
        for (unsigned seed = 1; seed <= 8 && failures.empty(); ++seed)
            failures = test::Interleaver(seed, c.harness).run(25).failures;
        c.switchFault(false);
        LinkParty::forgetMisdeliveriesForTests();
        ASSERT_FALSE(failures.empty());
        std::printf("interleaving control, %s: %s\n", c.fault, failures.front().substr(0, failures.front().find('\n')).c_str());
        // Any of the checks the fault belongs to ("a|b"), whichever sees it first.
        bool caught = false;
        for (const auto& failure : failures)
            for (const QString& check : QString::fromLatin1(c.caughtBy).split(QLatin1Char('|')))
                caught = caught || failure.find(check.toStdString()) != std::string::npos;
        EXPECT_TRUE(caught) << failures.front();
    }
}

// The witness that tells a frozen window from a loaded machine: a window thread that sleeps or
// computes is the program's own time, not the machine's.
TEST(RunningWitness, CountsASleepingOrBusyThreadAsTheProgramsOwn) {
    struct Case {
        const char* what;
        std::function<void()> hold;
    } cases[] = {
        {"sleeping", [] { QThread::msleep(1500); }},
        // 1.5 s on a processor, however long a loaded machine takes to give it that
        {"busy",
         [] {
             std::clock_t until = std::clock() + 3 * CLOCKS_PER_SEC / 2;
             volatile unsigned long spin = 0;
             while (std::clock() < until) spin = spin + 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::RunningWitness witness;
        QThread::msleep(100);  // a sample before the stretch
        auto from = test::RunningWitness::Clock::now();
        c.hold();
        test::RunningWitness::Account account = witness.accountOf(from, test::RunningWitness::Clock::now());
        // Some of it may go to a loaded machine, most of it may not.
        EXPECT_GT(std::chrono::duration_cast<std::chrono::milliseconds>(account.blocked).count(), 500) << account.text();
    }
}

}  // namespace veltrano
