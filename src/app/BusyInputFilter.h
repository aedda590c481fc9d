#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace veltrano {

// While a request runs, mouse and keyboard input to the main window (its pages, list, button
// and menus) is dropped, and the wait cursor shows; dialogs of their own still take input.
class BusyInputFilter : public QObject {
    Q_OBJECT
public:
    explicit BusyInputFilter(QWidget* window);
    ~BusyInputFilter() override;
    void setBusy(bool busy);
    bool busy() const { return busy_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    bool busy_ = false;
};

}  // namespace veltrano
