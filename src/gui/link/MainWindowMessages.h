#pragma once

#include <QPointer>
#include <QString>

class QObject;
class QWidget;

namespace veltrano {

class MainWindowSink;
class StatusText;

// What pages and the link post to the application's main window. Each call queues the
// message on the window thread, like a posted window message, and returns at once.
class MainWindowMessages {
public:
    // The window that receives the messages, and what it does with them.
    static void setMainWindow(QObject* window, MainWindowSink* sink);
    static QObject* mainWindow();
    // The main window as the parent of dialogs and message boxes (nullptr before it exists).
    static QWidget* mainWindowWidget();

    static void postBusy(int on);        // WM_SET_BUSY
    static void postStatus(const StatusText& text);  // WM_SET_STATUS
    static void postLed(int state);      // WM_SET_LED
    static void postCommLost();          // WM_COMM_LOST
    // The same, at once: on the window thread only.
    static void tellCommLost();
    static void postEstablishComm();     // ID_ESTABLISH_COMM
};

}  // namespace veltrano
