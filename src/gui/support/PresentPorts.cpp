/*
 * Builds the same list from one of two sources, picked at compile time by VELTRANO_QT_SERIALPORT,
 * copying each port found into a PresentPort.
 */
#include "PresentPorts.h"

#ifdef VELTRANO_QT_SERIALPORT
#include <QSerialPortInfo>
#else
#include "core/serial/PortMap.h"
#include "core/serial/SerialPortLister.h"
#endif

namespace veltrano {

#ifdef VELTRANO_QT_SERIALPORT

QList<PresentPort> PresentPorts::list() {
    QList<PresentPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.append({info.systemLocation(), info.manufacturer(), info.description(), info.serialNumber()});
    return ports;
}

#else

QList<PresentPort> PresentPorts::list() {
    QList<PresentPort> ports;
    // Maker and serial number stay empty here; only the device and the description are carried
    // over.
    for (const SerialPortInfo& info : SerialPortLister::list(PortMap()))  // no map: the fitted ports alone
        ports.append({QString::fromStdString(info.device), {}, QString::fromStdString(info.description), {}});
    return ports;
}

#endif

}  // namespace veltrano
