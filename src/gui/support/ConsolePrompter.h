#pragma once

#include "gui/support/Prompter.h"

namespace veltrano {

// The program's questions where there is no window to ask them in: each message goes to the
// error output and every question is answered with its way out (Cancel, Abort, No).
class ConsolePrompter : public Prompter {
public:
    void message(QWidget* parent, const QString& text) override;
    Answer okCancel(QWidget* parent, const QString& text) override;
    Answer abortRetryIgnore(QWidget* parent, const QString& text) override;
    Answer retryCancel(QWidget* parent, const QString& text) override;
    Answer yesNo(QWidget* parent, const QString& text) override;
    std::optional<int> choosePort(QWidget* parent, int preselected) override;
    std::optional<QString> chooseFile(QWidget* parent, FileAction action, const QString& filter,
                                      const QString& defaultSuffix, const QString& proposedName = QString()) override;
};

}  // namespace veltrano
