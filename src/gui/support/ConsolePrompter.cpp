/*
 * Answers at once instead of waiting for a user: the four questions print their text through
 * message() and return a fixed refusal, never Retry or Yes. The port and file choices print
 * nothing and return an empty optional, which callers receive as they would a Cancel.
 */
#include "ConsolePrompter.h"

#include <cstdio>

namespace veltrano {

void ConsolePrompter::message(QWidget*, const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }

Prompter::Answer ConsolePrompter::okCancel(QWidget* parent, const QString& text) {
    message(parent, text);
    return Cancel;
}

Prompter::Answer ConsolePrompter::abortRetryIgnore(QWidget* parent, const QString& text) {
    message(parent, text);
    return Abort;
}

Prompter::Answer ConsolePrompter::retryCancel(QWidget* parent, const QString& text) {
    message(parent, text);
    return Cancel;
}

Prompter::Answer ConsolePrompter::yesNo(QWidget* parent, const QString& text) {
    message(parent, text);
    return No;
}

std::optional<int> ConsolePrompter::choosePort(QWidget*, int) { return std::nullopt; }

std::optional<QString> ConsolePrompter::chooseFile(QWidget*, FileAction, const QString&, const QString&, const QString&) {
    return std::nullopt;
}

}  // namespace veltrano
