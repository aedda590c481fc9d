/*
 * Watches the events of the whole application and swallows input meant for one window while the
 * busy flag is set. setBusy changes the flag and the wait cursor together, and eventFilter reads
 * the flag for each event.
 */
#include "BusyInputFilter.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QWidget>

namespace veltrano {

BusyInputFilter::BusyInputFilter(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
}

BusyInputFilter::~BusyInputFilter() {
    if (busy_) QApplication::restoreOverrideCursor();
}

void BusyInputFilter::setBusy(bool busy) {
    // Override cursors form a stack, so a repeated call must not push or pop a second time.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

bool BusyInputFilter::eventFilter(QObject* watched, QEvent* event) {
    if (!busy_ || !window_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
        break;
    default:
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    QWidget* top = widget->window();
    // A menu is a top-level window of its own, so it is traced to the main window through its
    // parent. A dialog fails both tests and keeps its input.
    bool ofMainWindow = top == window_ || (qobject_cast<QMenu*>(top) && top->parentWidget() &&
                                           top->parentWidget()->window() == window_);
    return ofMainWindow;
}

}  // namespace veltrano
