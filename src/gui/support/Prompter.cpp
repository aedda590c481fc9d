/*
 * Turns blocking boxes into questions that can be asked without waiting. askLater() packs a
 * question into a shared Waiting, and a zero timer passes it to askWhenFree(), which shows it
 * through askNow() or looks again later while boxOpen() is true. tell() takes the same path and
 * drops the answer; chooseFileLater() has its own and does not look at boxOpen(). The delayed
 * steps first test a weak pointer to alive_, so they do not touch a prompter that has been
 * destroyed.
 */
#include "Prompter.h"

#include <QTimer>
#include <QWidget>

namespace veltrano {

namespace {
constexpr int kLookAgainMs = 50;
}  // namespace

Prompter::Answer Prompter::askNow(QWidget* parent, Question question, const QString& text) {
    switch (question) {
    case Question::Message: message(parent, text); return Ok;
    case Question::OkCancel: return okCancel(parent, text);
    case Question::AbortRetryIgnore: return abortRetryIgnore(parent, text);
    case Question::RetryCancel: return retryCancel(parent, text);
    case Question::YesNo: return yesNo(parent, text);
    }
    return Cancel;
}

Prompter::Answer Prompter::cautiousAnswer(Question question) {
    switch (question) {
    case Question::Message: return Ok;
    case Question::AbortRetryIgnore: return Abort;
    case Question::YesNo: return No;
    default: return Cancel;
    }
}

// Asked from the event loop, never inside the caller: the caller goes on at once. A box on show
// is looked at again until it has closed.
void Prompter::askLater(QWidget* parent, Question question, const QString& text, QObject* receiver,
                        AnswerHandler then) {
    // Whether a receiver was given is stored separately, because an empty QPointer alone cannot
    // tell "none given" from "destroyed since".
    auto waiting = std::make_shared<Waiting>(Waiting{parent, question, text, receiver, receiver != nullptr, std::move(then)});
    std::weak_ptr<int> alive = alive_;
    QTimer::singleShot(0, [this, alive, waiting] {
        if (!alive.expired()) askWhenFree(waiting);
    });
}

void Prompter::tell(QWidget* parent, const QString& text, QObject* receiver, std::function<void()> then) {
    askLater(parent, Question::Message, text, receiver, [then = std::move(then)](Answer) {
        if (then) then();
    });
}

void Prompter::chooseFileLater(QWidget* parent, FileAction action, const QString& filter, const QString& defaultSuffix,
                               const QString& proposedName, QObject* receiver, FileHandler then) {
    QPointer<QWidget> shownOver = parent;
    QPointer<QObject> guard = receiver;
    std::weak_ptr<int> alive = alive_;
    QTimer::singleShot(0, receiver, [=, this] {
        // A receiver is required here, unlike in askLater(): with a null one the guard is empty
        // and no dialog appears.
        if (alive.expired() || !guard) return;
        std::optional<QString> chosen = chooseFile(shownOver, action, filter, defaultSuffix, proposedName);
        // Tested again, since the receiver may be destroyed while the dialog is open.
        if (guard) then(chosen);
    });
}

void Prompter::askWhenFree(std::shared_ptr<Waiting> waiting) {
    if (waiting->abandoned()) return;
    if (boxOpen()) {
        std::weak_ptr<int> alive = alive_;
        QTimer::singleShot(kLookAgainMs, [this, alive, waiting] {
            if (!alive.expired()) askWhenFree(waiting);
        });
        return;
    }
    // Blocks until the box closes; answer() then checks the receiver once more before calling the
    // handler.
    waiting->answer(askNow(waiting->parent, waiting->question, waiting->text));
}

}  // namespace veltrano
