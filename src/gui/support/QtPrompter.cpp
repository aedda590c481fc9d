/*
 * Puts questions, messages, port choices and file choices to the user through Qt dialogs, or
 * answers them itself in unattended mode. A question asked and waited for runs a nested event loop
 * and is counted in open_. A question asked without waiting goes into later_, and showNextLater
 * takes it out in order once open_ is 0 and laterBox_ is null. Both ways share the same mapping
 * from question to icon and buttons, and from button to answer. The port and file dialogs take no
 * part in that queue or count.
 */
#include "QtPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "gui/dialogs/ComPortDialog.h"
#include "FileDialogFolder.h"
#include "gui/support/LanguageManager.h"

namespace veltrano {

namespace {

QString caption() {
    return LanguageManager::instance().text(119).value_or(QStringLiteral("Veltrano"));
}

struct BoxKind {
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

BoxKind kindOf(Prompter::Question question) {
    using Q = Prompter::Question;
    switch (question) {
    case Q::Message: return {QMessageBox::Warning, QMessageBox::Ok};
    case Q::OkCancel: return {QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel};
    case Q::AbortRetryIgnore: return {QMessageBox::Warning, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore};
    case Q::RetryCancel: return {QMessageBox::Question, QMessageBox::Retry | QMessageBox::Cancel};
    case Q::YesNo: return {QMessageBox::Question, QMessageBox::Yes | QMessageBox::No};
    }
    // Reached only by a value outside the enumerators above. Leaving out a default case lets the
    // compiler warn when a new question has no case.
    return {QMessageBox::Warning, QMessageBox::Ok};
}

// A box closed without one of its buttons (Escape, reject()) gives the question's cautious answer.
Prompter::Answer answerOf(Prompter::Question question, QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok: return Prompter::Ok;
    case QMessageBox::Retry: return Prompter::Retry;
    case QMessageBox::Ignore: return Prompter::Ignore;
    case QMessageBox::Yes: return Prompter::Yes;
    case QMessageBox::Abort: return Prompter::Abort;
    case QMessageBox::No: return Prompter::No;
    case QMessageBox::Cancel: return Prompter::Cancel;
    default: return Prompter::cautiousAnswer(question);
    }
}

}  // namespace

// Blocks the caller while timers and other events still run, so a second ask can start inside the
// first.
Prompter::Answer QtPrompter::ask(QWidget* parent, Question question, const QString& text) {
    if (unattended_) {
        std::fprintf(stderr, "veltrano: %s\n", qPrintable(text));
        return cautiousAnswer(question);
    }
    BoxKind kind = kindOf(question);
    QMessageBox box(kind.icon, caption(), text, kind.buttons, parent ? parent : QApplication::activeWindow());
    // The waiting box can be destroyed during exec(), for instance with its parent window. The
    // guarded pointer then reads null and show() is skipped.
    QPointer<QMessageBox> covered = laterBox_;
    if (covered) covered->hide();
    ++open_;
    auto button = static_cast<QMessageBox::StandardButton>(box.exec());
    --open_;
    if (covered) covered->show();
    // Only the outermost ask restarts the queue: with two nested, the inner one brings open_ from
    // 2 to 1 and does nothing here. Timers that fired meanwhile found open_ above 0 and left the
    // queue alone. The zero timer lets the caller have its answer before the next box opens.
    if (open_ == 0) QTimer::singleShot(0, this, &QtPrompter::showNextLater);
    return answerOf(question, button);
}

void QtPrompter::message(QWidget* parent, const QString& text) { ask(parent, Question::Message, text); }

Prompter::Answer QtPrompter::okCancel(QWidget* parent, const QString& text) {
    return ask(parent, Question::OkCancel, text);
}

Prompter::Answer QtPrompter::abortRetryIgnore(QWidget* parent, const QString& text) {
    return ask(parent, Question::AbortRetryIgnore, text);
}

Prompter::Answer QtPrompter::retryCancel(QWidget* parent, const QString& text) {
    return ask(parent, Question::RetryCancel, text);
}

Prompter::Answer QtPrompter::yesNo(QWidget* parent, const QString& text) { return ask(parent, Question::YesNo, text); }

void QtPrompter::askLater(QWidget* parent, Question question, const QString& text, QObject* receiver,
                          AnswerHandler then) {
    // The flag records whether a receiver was given, which tells a question asked without one from
    // a question whose receiver has since been destroyed.
    later_.push_back(Waiting{parent, question, text, receiver, receiver != nullptr, std::move(then)});
    QTimer::singleShot(0, this, &QtPrompter::showNextLater);
}

void QtPrompter::setUnattended(bool unattended) {
    // Set before the reject() below, which leads through answerLater into showNextLater: the
    // queued questions must then be answered without a box. A box that ask is waiting on is not
    // closed here; CloseSequence rejects it afterwards.
    unattended_ = unattended;
    if (unattended && laterBox_) laterBox_->reject();
    if (unattended) QTimer::singleShot(0, this, &QtPrompter::showNextLater);
}

// One box at a time: the next waits while a box is on show, and a question whose receiver has
// gone is not asked any more.
void QtPrompter::showNextLater() {
    // Goes round again only after an abandoned or an unattended question; opening a box sets
    // laterBox_ and ends the loop. The conditions are tested anew each time because an answer
    // handler may itself ask something.
    while (open_ == 0 && !laterBox_ && !later_.empty()) {
        Waiting next = std::move(later_.front());
        // Removed before its handler runs, so that a handler calling back into this class cannot
        // meet the same question again.
        later_.pop_front();
        if (next.abandoned()) continue;
        if (unattended_) {
            std::fprintf(stderr, "veltrano: %s\n", qPrintable(next.text));
            next.answer(cautiousAnswer(next.question));
            continue;
        }
        BoxKind kind = kindOf(next.question);
        // The parent may have been destroyed while the question waited.
        QWidget* parent = next.parent ? next.parent.data() : QApplication::activeWindow();
        auto* box = new QMessageBox(kind.icon, caption(), next.text, kind.buttons, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        Question question = next.question;
        connect(box, &QMessageBox::finished, this, [this, question, box] { answerLater(question, box); });
        // A box that goes with its window before it is answered lets the next one come.
        connect(box, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &QtPrompter::showNextLater); });
        // The handler is stored and the box registered before open(), so that answerLater finds
        // both whenever the answer comes.
        shownLater_ = std::move(next);
        laterBox_ = box;
        box->open();
    }
}

void QtPrompter::answerLater(Question question, QMessageBox* box) {
    Answer answer = answerOf(question, box->standardButton(box->clickedButton()));
    // Cleared before the handler runs. Otherwise an ask inside the handler would take the finished
    // box for one on show, hide it and show it again.
    laterBox_ = nullptr;
    Waiting answered = std::move(shownLater_);
    shownLater_ = Waiting{};
    answered.answer(answer);
    showNextLater();
}

// No value means either a cancelled dialog or unattended mode; MainFrame::selectPort keeps the
// current port in both cases.
std::optional<int> QtPrompter::choosePort(QWidget* parent, int preselected) {
    if (unattended_) return std::nullopt;
    ComPortDialog dialog(parent, preselected);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedPort();
}

}  // namespace veltrano

namespace veltrano {

QStringList QtPrompter::nameFilters(const QString& catalogueFilter) {
    QStringList parts = catalogueFilter.split('|');
    QStringList filters;
    // Takes description and pattern in pairs; a last part without a partner is ignored. The
    // closing "||" yields an empty description, which ends the list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString description = parts[i];
        QString patterns = parts[i + 1];
        // A description that already shows its patterns ("Text Files (*.txt)") shows them once.
        QString shown = QStringLiteral(" (") + patterns + ')';
        // Compared before the patterns are rewritten, while both still use semicolons: "Data
        // (*.a;*.b)" with "*.a;*.b" is cut to "Data" and comes out as "Data (*.a *.b)".
        if (description.endsWith(shown)) description.chop(shown.size());
        patterns.replace(';', ' ');
        // In a Qt filter "*.*" would match only names that contain a dot, while "*" also matches
        // names without an extension.
        if (patterns == QLatin1String("*.*")) patterns = QStringLiteral("*");
        filters << description + QStringLiteral(" (") + patterns + ')';
    }
    return filters;
}

// The caller must see to the dialog's end: chooseFile holds it in a unique_ptr, chooseFileLater
// lets it delete itself on closing.
QFileDialog* QtPrompter::fileDialog(QWidget* parent, FileAction action, const QString& filter,
                                    const QString& defaultSuffix, const QString& proposedName) {
    auto* dialog = new QFileDialog(parent);
    dialog->setAcceptMode(action == FileAction::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(action == FileAction::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilters(nameFilters(filter));
    dialog->setDefaultSuffix(defaultSuffix);
    dialog->setDirectory(FileDialogFolder::start());
    if (!proposedName.isEmpty()) dialog->selectFile(QDir(FileDialogFolder::start()).filePath(proposedName));
    return dialog;
}

namespace {

// Reads the dialog after it has finished, so it must still exist. The folder is remembered only
// for an accepted choice.
std::optional<QString> chosenFile(QFileDialog* dialog, int result, Prompter::FileAction action) {
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
    FileDialogFolder::remember(dialog->selectedFiles().first(), action == Prompter::FileAction::Save);
    return dialog->selectedFiles().first();
}

}  // namespace

std::optional<QString> QtPrompter::chooseFile(QWidget* parent, FileAction action, const QString& filter,
                                              const QString& defaultSuffix, const QString& proposedName) {
    if (unattended_) return std::nullopt;
    std::unique_ptr<QFileDialog> dialog(fileDialog(parent, action, filter, defaultSuffix, proposedName));
    int result = dialog->exec();
    return chosenFile(dialog.get(), result, action);
}

// The dialog opens window-modal over its parent, with no event loop of its own.
void QtPrompter::chooseFileLater(QWidget* parent, FileAction action, const QString& filter, const QString& defaultSuffix,
                                 const QString& proposedName, QObject* receiver, FileHandler then) {
    if (unattended_) {
        // The handler runs after this call has returned, as it does with a real dialog, and not at
        // all if the receiver is destroyed first.
        QTimer::singleShot(0, receiver, [then] { then(std::nullopt); });
        return;
    }
    QFileDialog* dialog = fileDialog(parent, action, filter, defaultSuffix, proposedName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The connection below is tied to this object, not to the receiver, so the receiver's life has
    // to be checked separately before the handler is called.
    QPointer<QObject> guard = receiver;
    connect(dialog, &QDialog::finished, this, [dialog, action, guard, then](int result) {
        std::optional<QString> chosen = chosenFile(dialog, result, action);
        if (guard) then(chosen);
    });
    dialog->open();
}

}  // namespace veltrano
