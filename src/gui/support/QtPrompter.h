#pragma once

#include <QMessageBox>

class QFileDialog;
#include <QObject>
#include <deque>

#include "gui/support/Prompter.h"

namespace veltrano {

// Message boxes and the port dialog on screen. A box asked without waiting opens window-modal,
// with no event loop of its own, once no other box is on show; a box asked and waited for while
// it is on show hides it until answered, so the user always sees one box, and its buttons.
class QtPrompter : public QObject, public Prompter {
public:
    void message(QWidget* parent, const QString& text) override;
    Answer okCancel(QWidget* parent, const QString& text) override;
    Answer abortRetryIgnore(QWidget* parent, const QString& text) override;
    Answer retryCancel(QWidget* parent, const QString& text) override;
    Answer yesNo(QWidget* parent, const QString& text) override;
    std::optional<int> choosePort(QWidget* parent, int preselected) override;
    std::optional<QString> chooseFile(QWidget* parent, FileAction action, const QString& filter,
                                      const QString& defaultSuffix, const QString& proposedName = QString()) override;
    void chooseFileLater(QWidget* parent, FileAction action, const QString& filter, const QString& defaultSuffix,
                         const QString& proposedName, QObject* receiver, FileHandler then) override;
    void askLater(QWidget* parent, Question question, const QString& text, QObject* receiver,
                  AnswerHandler then) override;
    void setUnattended(bool unattended) override;
    bool boxOpen() const override { return open_ > 0 || laterBox_; }
    // The box asked without waiting that is on show (hidden while a box waited for covers it), or null.
    QMessageBox* laterBox() const { return laterBox_; }
    // "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||" → "Text Files (*.txt)", "All Files (*)"
    static QStringList nameFilters(const QString& catalogueFilter);

private:
    // A box, or without anyone to answer its text on the error output and its escape answer.
    Answer ask(QWidget* parent, Question question, const QString& text);
    static QFileDialog* fileDialog(QWidget* parent, FileAction action, const QString& filter, const QString& defaultSuffix,
                                   const QString& proposedName);
    void showNextLater();
    void answerLater(Question question, QMessageBox* box);

    bool unattended_ = false;
    int open_ = 0;  // boxes waited for on show, one inside the other's event loop
    std::deque<Waiting> later_;  // asked without waiting, not yet shown
    QPointer<QMessageBox> laterBox_;
    Waiting shownLater_;
};

}  // namespace veltrano
