#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "gui/link/LinkScheduler.h"
#include "core/comm/SensorComm.h"
#include "gui/link/LinkOwnership.h"
#include "gui/link/LinkParty.h"
#include "support/FakeSerialPort.h"
#include "support/TestHost.h"

namespace veltrano {

using test::AppInstallation;

namespace {

struct Party : LinkParty {
    void linkRequestComplete(const RequestCompletion&) override {}
};

// A scheduler over a link on a fake port, with a page whose leave and read the test watches.
class Scheduling : public ::testing::Test {
protected:
    Scheduling() : comm(opener, host), link(&comm), scheduler(link, &taskParty, shownPage()) {}

    LinkScheduler::ShownPage shownPage() {
        return {[this] { return pageOnShow; },
                [this](std::function<void()> left) {
                    ++leaves;
                    if (!pageLeavesLate) return false;
                    pageLeft = std::move(left);
                    return true;
                },
                [this] {
                    ++reads;
                    link.setHolder(&page);
                }};
    }

    // A task that notes its name and keeps its handle, so that it runs until the test ends it.
    LinkScheduler::Run held(const std::string& name) {
        return [this, name](const LinkTaskHandle& task) {
            ran.push_back(name);
            holders.push_back(link.holder());
            running = task;
        };
    }
    void endRunning() {
        running.reset();
        QCoreApplication::processEvents();
    }

    test::FakePortOpener opener;
    test::TestHost host;
    SensorComm comm;
    LinkOwnership link;
    Party taskParty;
    Party page;
    LinkScheduler scheduler;
    bool pageOnShow = true;
    bool pageLeavesLate = false;
    std::function<void()> pageLeft;
    int leaves = 0;
    int reads = 0;
    std::vector<std::string> ran;
    std::vector<LinkParty*> holders;
    LinkTaskHandle running;
};

}  // namespace

TEST_F(Scheduling, TasksRunOneAfterTheOtherAndOnePlacedFirstGoesAheadOfThoseWaiting) {
    scheduler.queue(false, held("a"));
    scheduler.queue(false, held("b"));
    scheduler.queue(false, held("c"), LinkScheduler::Placement::First);
    EXPECT_EQ(ran, std::vector<std::string>{"a"});  // queued while "a" runs: they wait
    EXPECT_TRUE(scheduler.running());
    EXPECT_TRUE(scheduler.taskBusy());
    endRunning();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "c"}));
    endRunning();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "c", "b"}));
    endRunning();
    EXPECT_TRUE(scheduler.done());
    EXPECT_FALSE(scheduler.taskBusy());
}

// The handle ends its task once: by finish(), by its last copy going, never both, and never
// the task that runs after it.
TEST_F(Scheduling, AHandleEndsItsOwnTaskExactlyOnce) {
    LinkTaskHandle kept;
    scheduler.queue(false, [&](const LinkTaskHandle& task) {
        ran.push_back("finished");
        kept = task;
        task->finish();
    });
    scheduler.queue(false, [&](const LinkTaskHandle&) { ran.push_back("dropped"); });
    scheduler.queue(false, held("held"));
    AppInstallation::waitFor([&] { return ran.size() == 3; });
    ASSERT_EQ(ran, (std::vector<std::string>{"finished", "dropped", "held"}));
    kept->finish();  // stale: the task it belonged to ended long ago
    kept.reset();
    EXPECT_TRUE(scheduler.running());
    endRunning();
    EXPECT_TRUE(scheduler.done());
}

TEST_F(Scheduling, ATaskShowingItsOwnBusyStateLeavesTheWindowFreeUntilItEnds) {
    scheduler.queue(false, held("dialog"));
    running->setShowsBusy(false);
    EXPECT_FALSE(scheduler.taskBusy());
    EXPECT_TRUE(scheduler.running());
    LinkTaskHandle stale = running;
    stale->finish();
    endRunning();
    scheduler.queue(false, held("next"));
    stale->setShowsBusy(false);  // the ended task no longer speaks for the one running
    EXPECT_TRUE(scheduler.taskBusy());
}

// The page on show leaves before the first task that takes the link, once, and holds no link
// until it is given it back; then it reads anew.
TEST_F(Scheduling, ThePageLeavesOnceAndReadsAnewWhenGivenTheLinkBack) {
    link.setHolder(&page);
    scheduler.queue(true, held("first"));
    scheduler.queue(true, held("second"));
    scheduler.queue(false, held("beside the page"));
    ASSERT_TRUE(AppInstallation::waitFor([&] { return ran.size() == 1; }));
    EXPECT_EQ(leaves, 1);
    EXPECT_TRUE(scheduler.pageLeft());
    endRunning();
    ASSERT_TRUE(AppInstallation::waitFor([&] { return ran.size() == 2; }));
    endRunning();
    ASSERT_TRUE(AppInstallation::waitFor([&] { return ran.size() == 3; }));
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(holders, (std::vector<LinkParty*>{&taskParty, &taskParty, &taskParty}));
    scheduler.givePageBack();
    EXPECT_FALSE(scheduler.pageLeft());
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(link.holder(), &page);
    endRunning();
    scheduler.queue(true, held("after the read"));
    ASSERT_TRUE(AppInstallation::waitFor([&] { return ran.size() == 4; }));
    EXPECT_EQ(leaves, 2);
}

TEST_F(Scheduling, ATaskWaitsForAPageThatPutsItsSensorBack) {
    pageLeavesLate = true;
    scheduler.queue(true, held("after the leave"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(scheduler.taskBusy());
    ASSERT_TRUE(pageLeft);
    pageLeft();
    ASSERT_TRUE(AppInstallation::waitFor([&] { return ran.size() == 1; }));
}

TEST_F(Scheduling, WithoutAPageTheLinkGoesToNobodyWhenGivenBack) {
    pageOnShow = false;
    scheduler.queue(true, held("no page"));
    ASSERT_TRUE(AppInstallation::waitFor([&] { return ran.size() == 1; }));
    EXPECT_EQ(leaves, 0);
    scheduler.givePageBack();
    EXPECT_EQ(link.holder(), nullptr);
    EXPECT_EQ(reads, 0);
}

// Closing drops what waits, comes after the task under way, and nothing is queued after it.
TEST_F(Scheduling, ClosingComesAfterTheTaskUnderWayAndEndsTheQueue) {
    scheduler.queue(false, held("under way"));
    scheduler.queue(false, held("waiting"));
    scheduler.closeWith(held("close"));
    scheduler.queue(false, held("too late"));
    EXPECT_TRUE(scheduler.closing());
    endRunning();
    ASSERT_TRUE(AppInstallation::waitFor([&] { return ran.size() == 2; }));
    endRunning();
    EXPECT_EQ(ran, (std::vector<std::string>{"under way", "close"}));
    EXPECT_TRUE(scheduler.done());
}

}  // namespace veltrano
