/*
 * Keeps a dialog's texts in step with the chosen language. On each translate the derived class
 * registers its controls and string ids through setupTranslationMap, and the texts are then looked
 * up and applied. The constructor only connects the language signal, so translate must also be
 * called once the controls exist for the first texts to appear.
 */
#include "BaseDialog.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "LanguageManager.h"

namespace veltrano {

BaseDialog::BaseDialog(QWidget* parent) : QDialog(parent) {
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this, &BaseDialog::translate);
}

void BaseDialog::makeDialog(QWidget* parent, SensorComm*) {
    // Qt::Widget replaces the dialog's window flag, so the page is embedded in its parent instead
    // of opening as a window.
    setParent(parent, Qt::Widget);
    hide();
}

void BaseDialog::reject() {
    if (isWindow()) QDialog::reject();
}

void BaseDialog::setControlId(QWidget* control, int controlId) { control->setProperty("controlId", controlId); }

// A child without the property reads as 0, so looking up id 0 can return an unrelated widget.
QWidget* BaseDialog::getControl(int controlId) const {
    for (QWidget* child : findChildren<QWidget*>())
        if (child->property("controlId").toInt() == controlId) return child;
    return nullptr;
}

void BaseDialog::addToTranslationMap(QWidget* control, unsigned stringId) { translationMap_.emplace_back(control, stringId); }

// Controls of other kinds are left unchanged.
void BaseDialog::applyText(QWidget* control, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control)) group->setTitle(text);
    else if (auto* line = qobject_cast<QLineEdit*>(control)) line->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(control)) rich->setPlainText(text);
}

void BaseDialog::translate() {
    // The registration functions append, so without clearing, every language change would add the
    // same entries again.
    translationMap_.clear();
    toolTipMap_.clear();
    titleStringId_ = 0;
    setupTranslationMap();
    const auto& language = LanguageManager::instance();
    if (titleStringId_)
        if (auto title = language.text(static_cast<int>(titleStringId_))) setWindowTitle(*title);
    // An id with no text in the catalogue leaves the control as it was.
    for (const auto& [control, id] : translationMap_)
        if (auto text = language.text(static_cast<int>(id))) applyText(control, *text);
    for (const auto& [control, id] : toolTipMap_)
        if (auto text = language.text(static_cast<int>(id))) control->setToolTip(*text);
}

}  // namespace veltrano
