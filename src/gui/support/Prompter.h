#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace veltrano {

// The message boxes and the port choice the program asks the user. The window program
// shows real dialogs; tests answer them from a script.
class Prompter {
public:
    enum Answer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

    virtual ~Prompter() = default;
    virtual void message(QWidget* parent, const QString& text) = 0;                // OK
    virtual Answer okCancel(QWidget* parent, const QString& text) = 0;
    virtual Answer abortRetryIgnore(QWidget* parent, const QString& text) = 0;     // exclamation icon
    virtual Answer retryCancel(QWidget* parent, const QString& text) = 0;          // question icon
    virtual Answer yesNo(QWidget* parent, const QString& text) = 0;
    // The port dialog: the port chosen with OK, or nothing after Cancel.
    virtual std::optional<int> choosePort(QWidget* parent, int preselected) = 0;

    // A file dialog; `filter` in the catalogue's form "description|pattern|...||". Saving asks
    // before an existing file is replaced; opening takes only a file that exists. A proposed
    // name stands in the name box, in the folder the dialog starts in.
    enum class FileAction { Open, Save };
    virtual std::optional<QString> chooseFile(QWidget* parent, FileAction action, const QString& filter,
                                              const QString& defaultSuffix, const QString& proposedName = QString()) = 0;

    // A message box or question of this prompter waits for the user now.
    virtual bool boxOpen() const { return false; }

    // Nobody is at the screen to answer (the program ends on a signal or with the desktop
    // session): messages go to the error output, and questions take their cautious answer.
    virtual void setUnattended(bool) {}
};

}  // namespace veltrano
