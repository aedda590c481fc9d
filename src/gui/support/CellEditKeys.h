#pragma once

#include <QObject>
#include <functional>

class QEvent;
class QLineEdit;

namespace veltrano {

// The keys of an in-place cell edit, as in any Qt table: Enter stores the value, Escape drops
// the edit, Tab and Shift+Tab store it and go on to the next or previous cell.
class CellEditKeys : public QObject {
    Q_OBJECT
public:
    enum Action { Commit, Cancel, Next, Previous };
    using Handler = std::function<void(Action)>;

    // Watches `editor` until it is deleted. The handler runs once the key's event is over, so
    // it may delete the editor; it does not run when the editor is gone by then.
    static void watch(QLineEdit* editor, Handler handler);
    // F2, Enter or Return pressed on a table: the key that starts editing its current cell.
    static bool startsEdit(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CellEditKeys(QLineEdit* editor, Handler handler);

    QLineEdit* editor_;
    Handler handler_;
};

}  // namespace veltrano
