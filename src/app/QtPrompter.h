#pragma once

#include "contracts/Prompter.h"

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
                                      const QString& defaultSuffix) override;
    // "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||" → "Text Files (*.txt)", "All Files (*)"
    static QStringList nameFilters(const QString& catalogueFilter);
};

}  // namespace veltrano
