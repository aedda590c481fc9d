/*
 * Holds one window and its sink for the whole program and turns each post into a queued call on
 * that window's thread. The window is held by a weak pointer, so its destruction alone stops
 * further messages.
 */
#include "MainWindowMessages.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "MainWindowSink.h"
#include "gui/window/StatusText.h"

namespace veltrano {

namespace {
QPointer<QObject> g_mainWindow;
MainWindowSink* g_sink = nullptr;

// Queued on the window thread; dropped when the window has gone meanwhile.
void post(std::function<void(MainWindowSink*)> call) {
    QObject* window = g_mainWindow.data();
    // Without a window the message is dropped, not kept for a later one.
    if (!window) return;
    QPointer<QObject> alive(window);
    // Read when posting: a later setMainWindow does not redirect a call already queued.
    MainWindowSink* sink = g_sink;
    QMetaObject::invokeMethod(window, [alive, sink, call = std::move(call)] {
        if (alive) call(sink);
    }, Qt::QueuedConnection);
}
}  // namespace

void MainWindowMessages::setMainWindow(QObject* window, MainWindowSink* sink) {
    g_mainWindow = window;
    g_sink = window ? sink : nullptr;
}
QObject* MainWindowMessages::mainWindow() { return g_mainWindow.data(); }
QWidget* MainWindowMessages::mainWindowWidget() { return qobject_cast<QWidget*>(g_mainWindow.data()); }

void MainWindowMessages::postBusy(int on) { post([on](MainWindowSink* sink) { sink->onSetBusy(on); }); }
void MainWindowMessages::postStatus(const StatusText& text) { post([text](MainWindowSink* sink) { sink->onSetStatus(text); }); }
void MainWindowMessages::postLed(int state) { post([state](MainWindowSink* sink) { sink->onSetLed(state); }); }
void MainWindowMessages::postCommLost() { post([](MainWindowSink* sink) { sink->onCommLost(); }); }
void MainWindowMessages::tellCommLost() {
    // Runs the sink inside the caller, ahead of messages still queued.
    if (g_mainWindow && g_sink) g_sink->onCommLost();
}
void MainWindowMessages::postEstablishComm() { post([](MainWindowSink* sink) { sink->onEstablishComm(); }); }

}  // namespace veltrano
