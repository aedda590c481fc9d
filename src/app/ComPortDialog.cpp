/*
 * Shows a port list with buttons to confirm, cancel or look at the devices present. The number
 * passed to the constructor preselects an entry and stays the result unless accept() replaces it
 * with the list's choice. The caller reads it once the dialog has closed.
 */
#include "ComPortDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "SerialDevicesDialog.h"
#include "contracts/SerialPortComboBox.h"

namespace veltrano {

ComPortDialog::ComPortDialog(QWidget* parent, int port) : BaseDialog(parent), port_(port) {
    setWindowTitle(QStringLiteral("Select Communications Port"));
    portList_ = new SerialPortComboBox(this);
    setControlId(portList_, 1001);
    portList_->setMinimumWidth(320);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* devices = new QPushButton(QStringLiteral("Device Manager"), this);
    ok->setDefault(true);
    setControlId(ok, 1);
    setControlId(cancel, 2);
    setControlId(devices, 3);
    okButton_ = ok;
    cancelButton_ = cancel;
    devicesButton_ = devices;
    connect(ok, &QPushButton::clicked, this, &ComPortDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ComPortDialog::reject);
    connect(devices, &QPushButton::clicked, this, &ComPortDialog::showDevices);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(devices);
    // The button row has no parent until addLayout hands it to this layout, which then owns it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(portList_);
    layout->addLayout(buttons);

    portList_->init();
    // Selects the caller's port after init() has prepared the list.
    portList_->selectPort(port_);
    translate();
}

void ComPortDialog::setupTranslationMap() {
    setTitleStringId(107);
    addToTranslationMap(okButton_, 241);
    addToTranslationMap(cancelButton_, 120);
    addToTranslationMap(devicesButton_, 391);
}

void ComPortDialog::accept() {
    // The choice is stored before the base class closes the dialog. Cancel does not come through
    // here, so port_ then keeps its earlier number.
    port_ = portList_->getSelectedPort();
    BaseDialog::accept();
}

void ComPortDialog::showDevices() {
    SerialDevicesDialog devices(this);
    devices.exec();
}

}  // namespace veltrano
