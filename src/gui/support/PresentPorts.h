#pragma once

#include <QList>
#include <QString>

namespace veltrano {

// A serial port fitted to this computer, as the system describes it.
struct PresentPort {
    QString device;  // what the port map knows it by
    QString maker;
    QString product;
    QString serialNumber;
};

// The serial ports fitted to this computer. Qt's serial port module describes them where the
// build has it; a build without it (Windows) asks core's lister, which gives the system's
// name for the port as its product.
class PresentPorts {
public:
    static QList<PresentPort> list();
};

}  // namespace veltrano
