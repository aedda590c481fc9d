/*
 * Shows a prompt from the language catalogue above a masked box and keeps what was typed when the
 * user confirms.
 */
#include "PasswordDialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/support/LanguageManager.h"

namespace veltrano {

PasswordDialog::PasswordDialog(QWidget* parent, int promptStringId) : BaseDialog(parent), promptStringId_(promptStringId) {
    setWindowTitle(QStringLiteral("Enter Password"));
    note_ = new QPlainTextEdit(this);
    note_->setReadOnly(true);
    note_->setMaximumHeight(70);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    okButton_ = ok;
    cancelButton_ = cancel;
    connect(ok, &QPushButton::clicked, this, &PasswordDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &PasswordDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note_);
    layout->addWidget(password_);
    layout->addLayout(buttons);
    // The note is filled once from the id given by the caller; setupTranslationMap covers only the
    // title and the two buttons.
    note_->setPlainText(LanguageManager::instance().string(promptStringId_));
    password_->setFocus();
    password_->selectAll();
    translate();
}

void PasswordDialog::setupTranslationMap() {
    setTitleStringId(228);
    addToTranslationMap(okButton_, 241);
    addToTranslationMap(cancelButton_, 120);
}

// The text is copied before the base class ends the dialog. Cancel does not come through here, so
// entered_ then stays empty, just as it is after OK on an empty box: only the dialog's result
// tells the two apart.
void PasswordDialog::accept() {
    entered_ = password_->text();
    BaseDialog::accept();
}

}  // namespace veltrano
