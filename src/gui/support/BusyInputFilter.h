#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractItemView;
class QWidget;

namespace veltrano {

// While a request runs, mouse and keyboard input to the main window (its pages, list, button
// and menus, and the keys of its commands) is dropped, and the wait cursor shows; dialogs of
// their own still take input. A dropped click or key press is told, so that the user learns
// why nothing happens.
class BusyInputFilter : public QObject {
    Q_OBJECT
public:
    explicit BusyInputFilter(QWidget* window);
    ~BusyInputFilter() override;
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    void setOnDropped(std::function<void()> onDropped) { onDropped_ = std::move(onDropped); }
    // A click on a row of `list` is not lost: it is handed to `onKept` (the last one counts),
    // for the window to carry out once it is free.
    void keepClicksOn(QAbstractItemView* list, std::function<void(int row)> onKept);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ofMainWindow(QObject* watched) const;
    bool keepClick(QObject* watched, QEvent* event);

    std::function<void()> onDropped_;
    QPointer<QAbstractItemView> keptList_;
    std::function<void(int row)> onKept_;
    QPointer<QWidget> window_;
    bool busy_ = false;
};

}  // namespace veltrano
