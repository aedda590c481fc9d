/*
 * Relays busy, status, LED and link notices to one registered window by slot name, so callers need
 * not know its class. The post functions queue the call and return at once, while tellCommLost
 * runs the slot before it returns. With no window registered, or once it has been destroyed, the
 * calls do nothing.
 */
#include "MainWindowMessages.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "StatusText.h"

namespace veltrano {

namespace {
QPointer<QObject> g_mainWindow;

template <typename... Args>
void post(const char* slot, Args... args) {
    QObject* window = g_mainWindow.data();
    if (window) QMetaObject::invokeMethod(window, slot, Qt::QueuedConnection, args...);
}
}  // namespace

void MainWindowMessages::setMainWindow(QObject* window) {
    // A queued call copies its arguments, so the type must be registered before the first
    // postStatus.
    qRegisterMetaType<StatusText>();
    g_mainWindow = window;
}
QObject* MainWindowMessages::mainWindow() { return g_mainWindow.data(); }
QWidget* MainWindowMessages::mainWindowWidget() { return qobject_cast<QWidget*>(g_mainWindow.data()); }

void MainWindowMessages::postBusy(int on) { post("onSetBusy", Q_ARG(int, on)); }
void MainWindowMessages::postStatus(const StatusText& text) { post("onSetStatus", Q_ARG(veltrano::StatusText, text)); }
void MainWindowMessages::postLed(int state) { post("onSetLed", Q_ARG(int, state)); }
void MainWindowMessages::postCommLost() { post("onCommLost"); }
void MainWindowMessages::tellCommLost() {
    if (QObject* window = g_mainWindow.data()) QMetaObject::invokeMethod(window, "onCommLost", Qt::DirectConnection);
}
void MainWindowMessages::postEstablishComm() { post("onEstablishComm"); }

}  // namespace veltrano
