#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "RunningWitness.h"

namespace veltrano::test {

// Drives the window program on the simulated sensors with a seeded random sequence of what a
// user and a sensor can do at any moment: page changes, Refresh, edits and Apply, the menu
// commands, dialogs and message boxes closed at random moments, sensor faults, a signal and
// exit. After every action it checks what must hold whatever the order: no wait of the window
// thread beyond its bound (also inside a nested event loop), no completion at a party that did
// not ask for it, no bound of the program expired, and, whenever the program is idle, every
// sensor in set-up mode holding exactly the fields that the stores it was told about left.
class Interleaver {
public:
    // Faults the harness itself puts into the window thread, to show that its checks fire.
    enum class Control {
        None,
        BlockedInNestedLoop,  // a nested event loop whose slot holds the window thread for 3 s
        WaitingInNestedLoop,  // a nested event loop outside any dialog that runs for 3 s
    };

    struct Result {
        int actions = 0;
        int idleChecks = 0;  // checks of the sensors made while the program was idle
        std::vector<std::string> failures;
        std::vector<std::string> actionList;  // each action with the choices the seed made for it
    };

    explicit Interleaver(unsigned seed, Control control = Control::None);
    ~Interleaver();
    Result run(int actionCount);

private:
    using Fields = std::map<char, std::string>;
    enum class Action {
        Page, Refresh, ApplyOutput, ApplyFactory, EditFactory, Manual, Backup, Restore, CommandE, CommandQ,
        Establish, PortChange, Language, Fault, Vexal, Wait, Exit
    };
    // A write sequence the user started on a port: what the sensor held before it, the fields it
    // may change, the values it must leave once stored, and whether the user was told that it
    // failed or stopped.
    struct OpenWrite {
        int port = 0;
        std::string what;
        Fields before;
        std::set<char> mayChange;
        Fields mustHold;
        bool told = false;
    };

    bool startProgram();
    void beat();
    void watchNestedLoops(RunningWitness::Clock::time_point now);
    void injectControl();
    Action pickAction();  // any but the exit, which is always the last
    void act(Action action);
    void openWrite(OpenWrite write);
    void applyOutputPage();
    void applyFactoryPage(bool edit);
    void restoreAFile();
    void injectFault();
    void toggleVexal();
    void exitSomehow();
    void clearFaultsInTime();
    void closeDialogsAtRandom();
    void handleDialog(QWidget* modal);
    void settle();
    bool waitForRest(const char* after);
    bool idle() const;
    bool faultActive() const;
    bool streamingAtRest() const;
    void check(const char* after);
    void checkBoundsAndOwnership(const char* after);
    void closeFinishedWrites();
    void checkStoredFields(const char* when);
    void checkWorkingCopy();
    bool flagExcused(int port) const;
    bool storable() const;
    std::string differences(int port, const Fields& stored, const Fields& expected) const;
    void finish();
    void fail(const std::string& what);
    Fields stored(int port) const;
    std::string storedD(int port) const;
    int port() const;
    static int between(std::mt19937& random, int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    }
    static bool chance(std::mt19937& random, int percent) { return between(random, 1, 100) <= percent; }

    void note(const std::string& what);
    static const char* nameOf(Action action);

    unsigned seed_;
    Control control_;
    int actionCount_ = 0;
    std::vector<std::string> trace_;  // what happened, told with the first failure of a run
    // The seed fixes the actions and their choices: each action draws from a generator of its own,
    // seeded from the sequence, so what the program does in between never shifts a later action.
    // The user's hand on the dialogs and questions of an action draws from a third generator,
    // seeded with the action and drawn once for each dialog or question, never on a timer's tick.
    std::mt19937 sequence_;
    std::mt19937 action_;
    std::mt19937 hand_;
    QWidget* handledDialog_ = nullptr;  // the dialog the hand is on, and the ticks before it acts
    int ticksBeforeHand_ = 0;
    QTemporaryDir folder_;
    std::unique_ptr<AppInstallation> installation_;
    std::unique_ptr<VeltranoApp> app_;
    MainFrame* frame_ = nullptr;
    Result result_;
    std::map<int, Fields> expected_;     // per port: the fields its sensor must hold
    std::vector<OpenWrite> openWrites_;  // started, not yet seen to their end
    std::set<int> workingDiffers_;       // ports whose sensor was found working with unstored values
    std::map<int, bool> mayCarryFlag_;   // the user was told the flag may have stayed
    std::map<int, int> faultActions_;    // per port: actions left until the fault ends
    std::vector<QString> backups_;
    long misdeliveredBefore_ = 0;
    QTimer heartbeat_;
    RunningWitness witness_;
    RunningWitness::Clock::time_point lastBeat_;
    qint64 longestWaitMs_ = 0;  // the longest wait of the window thread beyond its bound
    std::string longestWait_;   // and its account
    int outerLoopLevel_ = 0;    // the window thread's event loops when the run began
    RunningWitness::Clock::time_point nestedSince_;  // a nested loop outside any dialog runs since
    bool inNestedLoop_ = false;
    qint64 longestNestedMs_ = 0;
    QTimer closer_;
    bool exited_ = false;
    bool closingChecked_ = false;  // every stored field compared once the program had closed
    bool broken_ = false;  // a failure that leaves the program unusable: the run ends
    int language_ = 1;
};

}  // namespace veltrano::test
