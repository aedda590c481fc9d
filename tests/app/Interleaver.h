#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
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
// commands, dialogs closed at random moments, sensor faults and exit. After every action it
// checks what must hold whatever the order: no wait of the window thread beyond its bound, no
// completion at a party that did not ask for it, and, whenever the program is idle, the sensor
// in set-up mode with a stored 'D' word the user chose. The program must end cleanly.
class Interleaver {
public:
    struct Result {
        int actions = 0;
        int idleChecks = 0;  // checks of the sensors made while the program was idle
        std::vector<std::string> failures;
        std::vector<std::string> actionList;  // each action with the choices the seed made for it
    };

    explicit Interleaver(unsigned seed);
    ~Interleaver();
    Result run(int actionCount);

private:
    enum class Action {
        Page, Refresh, ApplyOutput, ApplyFactory, Manual, Backup, Restore, CommandE, CommandQ, Establish,
        PortChange, Language, Fault, Wait, Exit
    };

    bool startProgram();
    void beat();
    Action pickAction();
    void act(Action action);
    void applyOutputPage();
    void restoreAFile();
    void injectFault();
    void clearFaultsInTime();
    void closeDialogsAtRandom();
    void handleDialog(QWidget* modal);
    void settle();
    bool idle() const;
    bool faultActive() const;
    bool streamingAtRest() const;
    void check(const char* after);
    void checkStoredWords(const char* when);
    void finish();
    void fail(const std::string& what);
    std::string storedD(int port) const;
    int port() const;
    static int between(std::mt19937& random, int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    }
    static bool chance(std::mt19937& random, int percent) { return between(random, 1, 100) <= percent; }

    void note(const std::string& what);
    static const char* nameOf(Action action);

    unsigned seed_;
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
    std::map<int, std::set<std::string>> chosenD_;  // per port: every 'D' word the user chose
    std::map<int, bool> mayCarryFlag_;              // the user was told the flag may have stayed
    std::map<int, int> faultActions_;               // per port: actions left until the fault ends
    std::vector<QString> backups_;
    long misdeliveredBefore_ = 0;
    QTimer heartbeat_;
    RunningWitness witness_;
    RunningWitness::Clock::time_point lastBeat_;
    qint64 longestWaitMs_ = 0;  // the longest wait of the window thread beyond its bound
    std::string longestWait_;   // and its account
    QTimer closer_;
    bool exited_ = false;
    bool broken_ = false;  // a failure that leaves the program unusable: the run ends
    int language_ = 1;
};

}  // namespace veltrano::test
