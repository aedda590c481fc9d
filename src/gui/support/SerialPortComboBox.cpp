/*
 * Joins the devices found now with the port map's assignments into one list sorted by COM number,
 * and shows it as a drop-down. Each item carries its number as data, and selection works on that
 * number, not on the text. Filling clears the list, so a port must be selected after init, not
 * before.
 */
#include "SerialPortComboBox.h"

#include "LanguageManager.h"
#include "PresentPorts.h"

#include <algorithm>
#include <set>

namespace veltrano {

SerialPortComboBox::SerialPortComboBox(QWidget* parent) : QComboBox(parent) {}

QList<SerialPortComboBox::Entry> SerialPortComboBox::presentPorts(const PortMap& map) {
    QList<Entry> entries;
    std::set<int> numbers;
    for (const PresentPort& port : PresentPorts::list()) {
        auto number = map.numberOf(port.device.toStdString());
        if (!number) continue;  // a device that no COM number reaches cannot be chosen
        QString description = port.maker.isEmpty() ? port.product : port.maker + " " + port.product;
        entries.append({*number, port.device, description.trimmed()});
        numbers.insert(*number);
    }
    for (const auto& [number, target] : map.assignments()) {
        // A number already listed with its present device is not repeated from the map.
        if (numbers.count(number)) continue;
        bool simulated = target.kind == PortTarget::Kind::Simulated;
        entries.append({number, QString::fromStdString(PortMap::describe(target)),
                        LanguageManager::instance().string(simulated ? 392 : 393)});
    }
    // selectPort relies on this ascending order to find its place for an absent port.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
    return entries;
}

void SerialPortComboBox::init() {
    PortMap map;
    map.loadFromSettings();
    init(map);
}

void SerialPortComboBox::init(const PortMap& map) {
    clear();
    for (const Entry& entry : presentPorts(map)) {
        QString text = QStringLiteral("COM%1  %2").arg(entry.number).arg(entry.device);
        if (!entry.description.isEmpty()) text += QStringLiteral("  (%1)").arg(entry.description);
        addItem(text, entry.number);
    }
}

void SerialPortComboBox::selectPort(int port) {
    int index = findData(port);
    if (index < 0) {
        // Keep the port the user had, even while its device is absent.
        int at = 0;
        while (at < count() && itemData(at).toInt() < port) ++at;
        // With COM1, COM3 and COM8 listed and port 5 asked for, the search stops at index 2,
        // between COM3 and COM8.
        insertItem(at, QStringLiteral("COM%1").arg(port), port);
        index = at;
    }
    setCurrentIndex(index);
}

// 0 stands for no selection.
int SerialPortComboBox::getSelectedPort() const { return currentIndex() < 0 ? 0 : currentData().toInt(); }

}  // namespace veltrano
