#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

namespace veltrano::test {

// Runs `act` once on the modal dialog of type Dialog as soon as it shows. The program may take a
// while to open one (the page on show leaves first, the request under way completes), on a
// loaded machine longer than any fixed delay; so this looks every 10 ms, for up to 10 s.
template <typename Dialog = QWidget>
void whenDialogShows(std::function<void(Dialog*)> act) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(poll, &QTimer::timeout, [poll, waited, act = std::move(act)] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            poll->stop();
            act(dialog);
            poll->deleteLater();
        } else if (waited.hasExpired(10000)) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "No dialog of the kind awaited showed within 10 s";
        }
    });
    poll->start();
}

// Runs `act` on each dialog of type T as it shows, before its work starts, for as long as it lives.
template <typename T>
class OnShow : public QObject {
public:
    explicit OnShow(std::function<void(T*)> act) : act_(std::move(act)) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<T*>(watched)) act_(dialog);
        return false;
    }

private:
    std::function<void(T*)> act_;
};

}  // namespace veltrano::test
