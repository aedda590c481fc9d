#include "AppCommHost.h"

#include <QApplication>
#include <QThread>

#include "gui/support/Prompter.h"
#include "gui/support/LanguageManager.h"
#include "gui/link/MainWindowMessages.h"

namespace veltrano {

namespace {
bool onWindowThread() { return QThread::currentThread() == qApp->thread(); }
}  // namespace


std::string AppCommHost::catalogueText(int id) {
    // The catalogue changes only on the window thread; elsewhere the link uses English.
    if (!onWindowThread()) return {};
    return LanguageManager::instance().string(id).toStdString();
}

void AppCommHost::showMessage(const std::string& text) {
    QString message = QString::fromStdString(text);
    // The main window owns the box: a dialog that happens to be active may go away under it.
    if (onWindowThread()) {
        prompter_.message(MainWindowMessages::mainWindowWidget(), message);
        return;
    }
    // From the worker the box is asked without waiting: it comes after any box on show, and the
    // window's events go on meanwhile.
    Prompter* prompter = &prompter_;
    fromWorker_.post([prompter, message] {
        prompter->askLater(MainWindowMessages::mainWindowWidget(), Prompter::Question::Message, message, nullptr, {});
    });
}

// The main window is looked at on its own thread only.
void AppCommHost::postCommLost() { fromWorker_.post([] { MainWindowMessages::tellCommLost(); }); }

}  // namespace veltrano
