#pragma once

#include "contracts/BaseDialog.h"

namespace veltrano {

class SerialPortComboBox;

// Lets the user pick the serial port that leads to the sensor, with a view of the serial
// devices present to find which COM number an adapter has.
class ComPortDialog : public BaseDialog {
    Q_OBJECT
public:
    ComPortDialog(QWidget* parent, int port);
    int selectedPort() const { return port_; }
    SerialPortComboBox* portList() const { return portList_; }

    void setupTranslationMap() override;
    void accept() override;

private:
    void showDevices();

    int port_;
    SerialPortComboBox* portList_;
    QWidget* okButton_;
    QWidget* cancelButton_;
    QWidget* devicesButton_;
};

}  // namespace veltrano
