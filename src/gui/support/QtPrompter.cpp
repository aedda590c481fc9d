#include "QtPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <cstdio>

#include "gui/dialogs/ComPortDialog.h"
#include "FileDialogFolder.h"
#include "gui/support/LanguageManager.h"

namespace veltrano {

namespace {

QString caption() {
    return LanguageManager::instance().text(119).value_or(QStringLiteral("Veltrano"));
}

}  // namespace

QMessageBox::StandardButton QtPrompter::ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                            QMessageBox::StandardButtons buttons) {
    if (unattended_) {
        std::fprintf(stderr, "veltrano: %s\n", qPrintable(text));
        return QMessageBox::NoButton;  // no Yes, OK or Retry: the cautious answer
    }
    QMessageBox box(icon, caption(), text, buttons, parent ? parent : QApplication::activeWindow());
    ++open_;
    auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    --open_;
    return answer;
}

void QtPrompter::message(QWidget* parent, const QString& text) {
    ask(parent, QMessageBox::Warning, text, QMessageBox::Ok);
}

Prompter::Answer QtPrompter::okCancel(QWidget* parent, const QString& text) {
    return ask(parent, QMessageBox::Information, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok ? Ok : Cancel;
}

Prompter::Answer QtPrompter::abortRetryIgnore(QWidget* parent, const QString& text) {
    switch (ask(parent, QMessageBox::Warning, text, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore)) {
    case QMessageBox::Retry: return Retry;
    case QMessageBox::Ignore: return Ignore;
    default: return Abort;
    }
}

Prompter::Answer QtPrompter::retryCancel(QWidget* parent, const QString& text) {
    return ask(parent, QMessageBox::Question, text, QMessageBox::Retry | QMessageBox::Cancel) == QMessageBox::Retry ? Retry : Cancel;
}

Prompter::Answer QtPrompter::yesNo(QWidget* parent, const QString& text) {
    return ask(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes ? Yes : No;
}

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
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString description = parts[i];
        QString patterns = parts[i + 1];
        // A description that already shows its patterns ("Text Files (*.txt)") shows them once.
        QString shown = QStringLiteral(" (") + patterns + ')';
        if (description.endsWith(shown)) description.chop(shown.size());
        patterns.replace(';', ' ');
        if (patterns == QLatin1String("*.*")) patterns = QStringLiteral("*");
        filters << description + QStringLiteral(" (") + patterns + ')';
    }
    return filters;
}

std::optional<QString> QtPrompter::chooseFile(QWidget* parent, FileAction action, const QString& filter,
                                              const QString& defaultSuffix, const QString& proposedName) {
    if (unattended_) return std::nullopt;
    QFileDialog dialog(parent);
    dialog.setAcceptMode(action == FileAction::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(action == FileAction::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(nameFilters(filter));
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setDirectory(FileDialogFolder::start());
    if (!proposedName.isEmpty()) dialog.selectFile(QDir(FileDialogFolder::start()).filePath(proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    FileDialogFolder::remember(dialog.selectedFiles().first(), action == FileAction::Save);
    return dialog.selectedFiles().first();
}

}  // namespace veltrano
