#include <gtest/gtest.h>

#include <QObject>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "core/comm/CommLog.h"
#include "core/comm/SensorComm.h"
#include "gui/link/LinkOwnership.h"
#include "gui/link/LinkParty.h"
#include "support/FakeSerialPort.h"
#include "support/TestHost.h"

namespace veltrano {

using test::AppInstallation;

namespace {

// Says what reached it, in order, beside what the link's idle waiters say.
class RecordingParty : public LinkParty {
public:
    explicit RecordingParty(std::vector<std::string>& events) : events_(events) {}
    RequestCompletion last;

protected:
    void linkRequestComplete(const RequestCompletion& completion) override {
        last = completion;
        events_.push_back("completion " + std::to_string(completion.result));
    }

private:
    std::vector<std::string>& events_;
};

struct ShortBound {
    explicit ShortBound(int milliseconds) { LinkOwnership::setRequestBoundForTests(milliseconds); }
    ~ShortBound() { LinkOwnership::setRequestBoundForTests(0); }
};

bool logHas(SensorComm& comm, const std::string& part) {
    for (const auto& line : comm.getLog()->lines())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

// A sensor that stops answering in the middle of a read: the read is cancelled in the worker
// when its bound passes, its party hears of it, and only then does anything else get the link.
TEST(LinkOwnership, ARequestPastItsBoundIsCancelledAndAwaitedBeforeTheLinkGoesOn) {
    ShortBound bound(50);
    test::FakePortOpener opener;
    opener.state->blockReads = true;
    test::TestHost host;
    SensorComm comm(opener, host);
    LinkOwnership link(&comm);
    ASSERT_EQ(comm.openPort(1, 0), 1);
    std::vector<std::string> events;
    RecordingParty party(events);
    link.setHolder(&party);
    link.requestRead(&party, 'V');
    QObject context;
    link.whenIdle(&context, [&] { events.push_back("idle"); });
    ASSERT_TRUE(AppInstallation::waitFor([&] { return events.size() >= 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"completion 0", "idle"}));
    EXPECT_TRUE(logHas(comm, "it is cancelled"));
    EXPECT_TRUE(logHas(comm, "ended by its cancel"));
    // The worker is free and the port serves the next request.
    opener.state->respond = [](const std::vector<uint8_t>&) { return std::vector<uint8_t>{'0', 'A', '1', '8', '1', '9', '\r'}; };
    link.requestRead(&party, 'V');
    ASSERT_TRUE(AppInstallation::waitFor([&] { return events.size() >= 3; }));
    EXPECT_EQ(events.back(), "completion 1");
    EXPECT_EQ(party.last.reply, "0A1819");
    link.detach();
    comm.closePort();
}

}  // namespace veltrano
