#pragma once

#include <QMessageBox>

#include "gui/support/Prompter.h"

namespace veltrano {

// Message boxes and the port dialog on screen.
class QtPrompter : public Prompter {
public:
    void message(QWidget* parent, const QString& text) override;
    Answer okCancel(QWidget* parent, const QString& text) override;
    Answer abortRetryIgnore(QWidget* parent, const QString& text) override;
    Answer retryCancel(QWidget* parent, const QString& text) override;
    Answer yesNo(QWidget* parent, const QString& text) override;
    std::optional<int> choosePort(QWidget* parent, int preselected) override;
    std::optional<QString> chooseFile(QWidget* parent, FileAction action, const QString& filter,
                                      const QString& defaultSuffix, const QString& proposedName = QString()) override;
    void setUnattended(bool unattended) override { unattended_ = unattended; }
    bool boxOpen() const override { return open_ > 0; }
    // "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||" → "Text Files (*.txt)", "All Files (*)"
    static QStringList nameFilters(const QString& catalogueFilter);

private:
    // A box, or without anyone to answer its text on the error output and its escape answer.
    QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons);

    bool unattended_ = false;
    int open_ = 0;  // boxes on show, one inside the other's event loop
};

}  // namespace veltrano
