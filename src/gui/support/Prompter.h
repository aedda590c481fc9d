#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWidget;

namespace veltrano {

// The message boxes and the port choice the program asks the user. The window program
// shows real dialogs; tests answer them from a script.
class Prompter {
public:
    enum Answer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

    virtual ~Prompter() = default;
    virtual void message(QWidget* parent, const QString& text) = 0;                // OK
    virtual Answer okCancel(QWidget* parent, const QString& text) = 0;
    virtual Answer abortRetryIgnore(QWidget* parent, const QString& text) = 0;     // exclamation icon
    virtual Answer retryCancel(QWidget* parent, const QString& text) = 0;          // question icon
    virtual Answer yesNo(QWidget* parent, const QString& text) = 0;

    // The same boxes asked without waiting: `then` gets the answer once the user has given it,
    // unless `receiver` has gone by then (with no receiver, the box is only shown). A box asked
    // so while another box of this prompter is on show waits for it, so boxes come one at a time.
    enum class Question { Message, OkCancel, AbortRetryIgnore, RetryCancel, YesNo };
    using AnswerHandler = std::function<void(Answer)>;
    virtual void askLater(QWidget* parent, Question question, const QString& text, QObject* receiver,
                          AnswerHandler then);
    // A message said without waiting; `then`, if any, runs once the user has read it. Without a
    // receiver the message is said even when whoever said it has gone meanwhile.
    void tell(QWidget* parent, const QString& text, QObject* receiver, std::function<void()> then = {});
    // The box of `question` asked and waited for; its answer (Ok for a message).
    Answer askNow(QWidget* parent, Question question, const QString& text);
    // The answer of a box closed without a choice (Escape, or nobody there to answer).
    static Answer cautiousAnswer(Question question);

    // The port dialog: the port chosen with OK, or nothing after Cancel.
    virtual std::optional<int> choosePort(QWidget* parent, int preselected) = 0;

    // A file dialog; `filter` in the catalogue's form "description|pattern|...||". Saving asks
    // before an existing file is replaced; opening takes only a file that exists. A proposed
    // name stands in the name box, in the folder the dialog starts in.
    enum class FileAction { Open, Save };
    virtual std::optional<QString> chooseFile(QWidget* parent, FileAction action, const QString& filter,
                                              const QString& defaultSuffix, const QString& proposedName = QString()) = 0;
    // The same without waiting: `then` gets the file chosen, or nothing after Cancel, unless
    // `receiver` has gone by then.
    using FileHandler = std::function<void(std::optional<QString>)>;
    virtual void chooseFileLater(QWidget* parent, FileAction action, const QString& filter, const QString& defaultSuffix,
                                 const QString& proposedName, QObject* receiver, FileHandler then);

    // A message box or question of this prompter waits for the user now.
    virtual bool boxOpen() const { return false; }

    // Nobody is at the screen to answer (the program ends on a signal or with the desktop
    // session): messages go to the error output, and questions take their cautious answer.
    virtual void setUnattended(bool) {}

protected:
    // A box asked without waiting, until it is answered.
    struct Waiting {
        QPointer<QWidget> parent;
        Question question = Question::Message;
        QString text;
        QPointer<QObject> receiver;
        bool hasReceiver = false;
        AnswerHandler then;

        // Its receiver, if it had one, has gone: nobody waits for the answer any more.
        bool abandoned() const { return hasReceiver && !receiver; }
        void answer(Answer given) const {
            if (then && !abandoned()) then(given);
        }
    };

private:
    void askWhenFree(std::shared_ptr<Waiting> waiting);

    // Questions still waiting when the prompter goes are dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace veltrano
