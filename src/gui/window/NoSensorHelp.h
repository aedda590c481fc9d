#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace veltrano {

// Stands in the page area while no sensor has answered: what to check, and the two commands that
// help (choose the port, try again), so that a first start without a sensor is no empty grey page.
class NoSensorHelp : public QWidget {
    Q_OBJECT
public:
    NoSensorHelp(QWidget* parent, std::function<void()> choosePort, std::function<void()> tryAgain);
    // Says which port was tried, by its number and the device it leads to.
    void showFor(int port, const QString& device);
    void retranslate();
    QString text() const;

private:
    QLabel* text_;
    QPushButton* choosePort_;
    QPushButton* tryAgain_;
    int port_ = 0;
    QString device_;
};

}  // namespace veltrano
