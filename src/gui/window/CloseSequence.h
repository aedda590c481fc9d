#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "gui/link/LinkTask.h"

class QWidget;

namespace veltrano {

class CatalogueMessage;
class ConnectionSupervisor;
class LinkOwnership;
class LinkScheduler;
class Prompter;
class SensorComm;
class SensorPage;
class TransferHost;

// How the program ends, whoever asks: the work under way finishes, the page on show leaves, the
// cable switches the sensor off, and only then does the window close. The sequence is a task of
// the link scheduler that goes ahead of anything still waiting. A user who closes again
// meanwhile is asked whether to wait; when nobody is there to answer, nothing waits for an
// answer.
class CloseSequence : public QObject {
    Q_OBJECT
public:
    // Who asks the program to end: the user at the window (its close box, Exit, Ctrl+Q), or
    // nobody who could answer a question (a signal, the desktop session's end).
    enum class Origin { Window, Unattended };

    // What the sequence needs of the main window.
    struct Window {
        QWidget* widget = nullptr;
        std::function<SensorPage*()> shownPage;  // null when no page is on show
        std::function<std::vector<SensorPage*>()> pages;
        std::function<void(int textId)> say;  // the status line's word, by catalogue id
        std::function<void()> closeVexal;
        std::function<void()> close;  // the window's own close, which the sequence then allows
    };
    struct Link {
        SensorComm* comm;
        LinkOwnership& ownership;
        LinkScheduler& scheduler;
        ConnectionSupervisor& supervisor;
        TransferHost& transfers;
    };

    CloseSequence(Window window, Link link, Prompter& prompter, bool manualPower, QObject* parent = nullptr);

    void request(Origin origin);
    // What ending the program now would leave undone, one part a line; empty when nothing.
    CatalogueMessage unfinishedWork() const;
    // The window's close at the end of the sequence; any other close starts the sequence.
    bool allowsWindowClose() const { return closeAllowed_; }
    void windowClosed() { closed_ = true; }
    bool closed() const { return closed_; }

private:
    void askWhetherToWait();
    void abandonWork();
    void closeOpenQuestions();
    void addUnfinishedWork(CatalogueMessage& undone) const;
    bool applying() const;
    void shutDownLink(const LinkTaskHandle& task);

    Window window_;
    Link link_;
    Prompter& prompter_;
    bool manualPower_;
    bool unattended_ = false;
    bool askingToWait_ = false;
    bool closeAllowed_ = false;
    bool closed_ = false;
};

}  // namespace veltrano
