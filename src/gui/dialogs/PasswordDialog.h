#pragma once

#include "gui/support/BaseDialog.h"

class QLineEdit;
class QPlainTextEdit;

namespace veltrano {

// Asks for a password: a note with the prompt, a masked box, OK and Cancel.
class PasswordDialog : public BaseDialog {
    Q_OBJECT
public:
    PasswordDialog(QWidget* parent, int promptStringId);
    QString enteredText() const { return entered_; }
    QLineEdit* passwordBox() const { return password_; }

    void setupTranslationMap() override;
    void accept() override;

private:
    int promptStringId_;
    QPlainTextEdit* note_;
    QLineEdit* password_;
    QWidget* okButton_;
    QWidget* cancelButton_;
    QString entered_;
};

}  // namespace veltrano
