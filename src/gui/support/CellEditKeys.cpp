/*
 * Translates the keys of a cell editor into actions and hands them to a handler after the key
 * event has ended. Each watcher is a child of its editor and is deleted with it. The editor needs
 * a parent widget, because the delayed call is queued there.
 */
#include "CellEditKeys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <optional>

namespace veltrano {

namespace {

std::optional<CellEditKeys::Action> actionOf(const QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return CellEditKeys::Commit;
    case Qt::Key_Escape: return CellEditKeys::Cancel;
    // Shift+Tab may arrive as Tab with the Shift modifier or as Backtab; both mean Previous.
    case Qt::Key_Tab: return (key->modifiers() & Qt::ShiftModifier) ? CellEditKeys::Previous : CellEditKeys::Next;
    case Qt::Key_Backtab: return CellEditKeys::Previous;
    default: return std::nullopt;
    }
}

}  // namespace

CellEditKeys::CellEditKeys(QLineEdit* editor, Handler handler)
    : QObject(editor), editor_(editor), handler_(std::move(handler)) {
    editor->installEventFilter(this);
}

void CellEditKeys::watch(QLineEdit* editor, Handler handler) { new CellEditKeys(editor, std::move(handler)); }

bool CellEditKeys::startsEdit(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool CellEditKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != editor_) return false;
    bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::ShortcutOverride) return false;
    auto action = actionOf(static_cast<QKeyEvent*>(event));
    if (!action) return false;
    if (!press) {  // the edit takes these keys before any shortcut of the window
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which then
        // reaches the code below.
        event->accept();
        return true;
    }
    // Queued on the editor's parent, not on the editor that the handler may delete.
    QPointer<QLineEdit> editor(editor_);
    // The lambda holds its own copy, since deleting the editor inside the handler also destroys
    // this object and handler_.
    Handler handler = handler_;
    QMetaObject::invokeMethod(
        editor_->parentWidget(), [editor, handler, action] {
            if (editor) handler(*action);
        },
        Qt::QueuedConnection);
    // Consuming the press keeps Tab from moving the focus and Enter or Escape from reaching the
    // dialog.
    return true;
}

}  // namespace veltrano
