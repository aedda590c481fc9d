/*
 * Filters the events of the whole application and, while busy, swallows mouse and keyboard input
 * meant for one window. An input event is first matched to the window, then offered to the kept
 * list, and otherwise reported as dropped. Everything else, such as painting and timers, passes
 * through.
 */
#include "BusyInputFilter.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QWidget>

namespace veltrano {

BusyInputFilter::BusyInputFilter(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
}

BusyInputFilter::~BusyInputFilter() {
    if (busy_) QApplication::restoreOverrideCursor();
}

void BusyInputFilter::setBusy(bool busy) {
    // Override cursors form a stack, so a repeated call must not push or pop again. Two
    // setBusy(true) calls are undone by a single setBusy(false).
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
    if (!ofMainWindow(watched)) return false;
    if (keepClick(watched, event)) return true;
    auto type = event->type();
    // Only the start of an input is reported; releases and wheel turns are swallowed silently, so
    // one click gives one report.
    if (onDropped_ && (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::Shortcut))
        onDropped_();
    return true;
}

void BusyInputFilter::keepClicksOn(QAbstractItemView* list, std::function<void(int row)> onKept) {
    keptList_ = list;
    onKept_ = std::move(onKept);
}

bool BusyInputFilter::keepClick(QObject* watched, QEvent* event) {
    // Mouse events of an item view arrive at its viewport, not at the view itself.
    if (!keptList_ || !onKept_ || watched != keptList_->viewport() || event->type() != QEvent::MouseButtonPress) return false;
    int row = keptList_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row();
    // A press below the last row has no index and gives -1, so it is treated as a dropped click.
    if (row < 0) return false;
    onKept_(row);
    return true;
}

// A widget of the window or of its menus, or a command key of one: a shortcut event goes to the
// menu item or the page's shortcut, not to a widget.
bool BusyInputFilter::ofMainWindow(QObject* watched) const {
    QObject* owner = watched;
    if (qobject_cast<QAction*>(owner) || qobject_cast<QShortcut*>(owner)) owner = owner->parent();
    auto* widget = qobject_cast<QWidget*>(owner);
    if (!widget) return false;
    QWidget* top = widget->window();
    // A popup menu is a top-level window of its own, so it is recognised by the window of its
    // parent widget.
    return top == window_ || (qobject_cast<QMenu*>(top) && top->parentWidget() && top->parentWidget()->window() == window_);
}

}  // namespace veltrano
