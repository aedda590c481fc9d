#pragma once

#include <QComboBox>

#include "core/serial/PortMap.h"

namespace veltrano {

// A drop-down list of the serial ports present, each with its COM number, device and USB
// description; entries keep the COM number as their item data.
class SerialPortComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit SerialPortComboBox(QWidget* parent = nullptr);
    // Fills the list anew from the ports present and the settings' port map.
    void init();
    void init(const PortMap& map);
    // Selects the entry of a port; a port not present gets an entry of its own.
    void selectPort(int port);
    int getSelectedPort() const;

    struct Entry {
        int number;
        QString device;
        QString description;
    };
    static QList<Entry> presentPorts(const PortMap& map);
};

}  // namespace veltrano
