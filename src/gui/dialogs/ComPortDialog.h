#pragma once

#include <optional>

#include "gui/support/BaseDialog.h"

class QLabel;

namespace veltrano {

class SerialPortComboBox;

// Lets the user pick the serial port that leads to the sensor, with a view of the serial
// devices present to find which COM number an adapter has. Any device path may be typed in
// too, and the stable names the system gives USB adapters are listed: a path that no COM
// number reaches yet gets one of the user's own.
class ComPortDialog : public BaseDialog {
    Q_OBJECT
public:
    static constexpr const char* kStableNamesFolder = "/dev/serial/by-id";

    ComPortDialog(QWidget* parent, int port, const QString& stableNamesFolder = QString::fromLatin1(kStableNamesFolder));
    int selectedPort() const { return port_; }
    SerialPortComboBox* portList() const { return portList_; }
    // Says why the text typed is no port; empty while it is one.
    QString problem() const;

    void setupTranslationMap() override;
    void accept() override;

private:
    void nameUserPorts();
    void listStableNames(const QString& folder);
    std::optional<int> chosenPort();
    void showDevices();

    int port_;
    SerialPortComboBox* portList_;
    QLabel* problem_;
    QWidget* okButton_;
    QWidget* cancelButton_;
    QWidget* devicesButton_;
};

}  // namespace veltrano
