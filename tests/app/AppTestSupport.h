#pragma once

#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QStringList>
#include <deque>
#include <ostream>
#include <functional>
#include <memory>
#include <vector>

#include "gui/support/Prompter.h"
#include "gui/window/VeltranoApp.h"
#include "core/ports/SystemPortOpener.h"
#include "gui/pages/SensorPage.h"
#include "ScopedProfile.h"
#include "support/TestHost.h"

// Texts in test failures as text, not as bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace veltrano::test {

// Answers the program's questions from a script and keeps every text it was shown.
class ScriptedPrompter : public Prompter {
public:
    void message(QWidget*, const QString& text) override {
        shown.append(text);
        if (onMessage) onMessage(text);
        waitAsAMessageBoxDoes();
    }
    Answer okCancel(QWidget*, const QString& text) override { return next(text, Ok); }
    Answer abortRetryIgnore(QWidget*, const QString& text) override { return next(text, Abort); }
    Answer retryCancel(QWidget*, const QString& text) override { return next(text, Cancel); }
    Answer yesNo(QWidget*, const QString& text) override { return next(text, Yes); }
    std::optional<int> choosePort(QWidget*, int preselected) override {
        shown.append(QStringLiteral("<port dialog, COM%1>").arg(preselected));
        if (ports.empty()) return std::nullopt;
        int port = ports.front();
        ports.pop_front();
        return port;
    }

    // Asked without waiting: noted, then asked from the event loop as the program's own prompter does.
    void askLater(QWidget* parent, Question question, const QString& text, QObject* receiver,
                  AnswerHandler then) override {
        askedLater.append(text);
        Prompter::askLater(parent, question, text, receiver, std::move(then));
    }

    std::optional<QString> chooseFile(QWidget*, FileAction action, const QString&, const QString&,
                                      const QString& proposedName) override {
        shown.append(action == FileAction::Save ? QStringLiteral("<save dialog>") : QStringLiteral("<open dialog>"));
        proposedNames.append(proposedName);
        if (files.empty()) return std::nullopt;
        QString file = files.front();
        files.pop_front();
        return file;
    }

    QStringList shown;
    QStringList askedLater;  // the messages and questions asked without waiting, in order
    QStringList proposedNames;  // the names the file dialogs offered, one a dialog ("" for none)
    std::deque<QString> files;  // files chosen in file dialogs; Cancel when empty
    std::deque<Answer> answers;  // taken in order; the default when empty
    std::deque<int> ports;       // ports chosen in the port dialog; Cancel when empty
    std::function<void(const QString&)> onMessage;  // what the user does on reading a message or question
    std::function<Answer(const QString&, Answer fallback)> decide;  // when set, answers every question
    // When set, every message and question stays open for this many milliseconds in an event loop
    // of its own before it is answered, as a real message box does: timers, completions and
    // signals run meanwhile, inside the program's call that asked.
    std::function<int()> answerAfterMs;
    // Inside such a loop now (a message box is open).
    bool answering() const { return answering_ > 0; }
    bool boxOpen() const override { return answering(); }
    // Each message and question stays open for the next of `delays` (in turn, over and over): nested
    // loops of different lengths, the same in every run.
    void answerAfterInTurn(std::vector<int> delays) {
        auto next = std::make_shared<size_t>(0);
        answerAfterMs = [delays = std::move(delays), next] { return delays[(*next)++ % delays.size()]; };
    }

private:
    void waitAsAMessageBoxDoes() {
        int ms = answerAfterMs ? answerAfterMs() : -1;
        if (ms < 0) return;
        ++answering_;
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        --answering_;
    }
    Answer next(const QString& text, Answer fallback) {
        shown.append(text);
        if (onMessage) onMessage(text);
        waitAsAMessageBoxDoes();
        if (decide) return decide(text, fallback);
        if (answers.empty()) return fallback;
        Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    int answering_ = 0;
};

// How long the user takes over message boxes in the tests that let them stay open: from a click at
// once to 300 ms, far beyond the program's scaled timers (a reconnect tick, a page's pause).
inline const std::vector<int> kMessageBoxDelays = {150, 0, 300, 40, 220, 5};

// A page that records what the main window asks of it, and reads when told.
class RecordingPage : public SensorPage {
public:
    void getCurrentValues() override { ++shown; }
    void setNewValues() override { ++left; }
    void onCommComplete(const RequestCompletion& completion) override { results.push_back(completion.result); }
    void read(uint8_t fieldId) { requestRead(fieldId); }
    int shown = 0;
    int left = 0;
    std::vector<int> results;
};

// An installation for the program: settings with the built catalogues and guides, simulated
// sensors on COM1 (type 2) and COM2 (type 1), and a profile of its own.
class AppInstallation {
public:
    explicit AppInstallation(const QString& extraSettings = {}, bool withPath = true, bool withHelp = true);
    ~AppInstallation();

    // With `realPages` the window gets the program's own pages; otherwise recording pages.
    std::unique_ptr<VeltranoApp> makeApp(const QString& commandLine = {}, bool realPages = false);
    SimulatedSensor* sensor(int port) { return opener_ ? opener_->simulatedSensor(port) : nullptr; }
    SystemPortOpener* openerForTests() { return opener_; }
    std::vector<RecordingPage*> pages;
    ScriptedPrompter prompter;

    static int profileValue(const QString& name, int fallback = -1);
    static void setProfileValue(const QString& name, int value);
    // Runs the event loop until `done` holds or `timeoutMs` passes.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000);

private:
    ScopedProfile profile_;
    std::unique_ptr<ScopedSettings> settings_;
    SystemPortOpener* opener_ = nullptr;
};

// The program started on its installation, connected (or given up connecting) by itself.
struct RunningApp {
    explicit RunningApp(const QString& settings = {}, const QString& commandLine = {}, bool realPages = false);

    AppInstallation installation;
    std::unique_ptr<VeltranoApp> app;
    MainFrame* frame = nullptr;
};

// The built catalogues' and guides' folder as the program names it once installed there: on
// Windows a path from the root gains the drive it is on.
QString installedShareDir();

}  // namespace veltrano::test
