/*
 * Lists the serial devices in a read-only table, joining what PresentPorts finds with the COM
 * numbers kept in PortMap. The list is a snapshot: it is taken on construction and again when the
 * user presses the refresh button, and does not follow devices plugged in between.
 */
#include "SerialDevicesDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/support/LanguageManager.h"
#include "gui/support/PresentPorts.h"
#include "core/serial/PortMap.h"

namespace veltrano {

SerialDevicesDialog::SerialDevicesDialog(QWidget* parent) : QDialog(parent) {
    const auto& language = LanguageManager::instance();
    setWindowTitle(language.string(394));
    table_ = new QTableWidget(0, 5, this);
    table_->setHorizontalHeaderLabels(
        {language.string(395), language.string(396), language.string(397), language.string(398), language.string(399)});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(language.string(500));
    // Close has the reject role and arrives through rejected. An action-role button causes neither
    // accepted nor rejected, so it needs its own connection and leaves the dialog open.
    auto* again = buttons->addButton(language.string(166), QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(again, &QPushButton::clicked, this, &SerialDevicesDialog::refresh);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    resize(640, 280);
    refresh();
}

void SerialDevicesDialog::refresh() {
    // The map is loaded afresh each time, so numbers changed in the settings since the last
    // refresh are picked up.
    PortMap map;
    map.loadFromSettings();
    table_->setRowCount(0);
    for (const PresentPort& port : PresentPorts::list()) {
        int row = table_->rowCount();
        table_->insertRow(row);
        // A device without a number is still listed: one mapped to 3 shows "COM3", an unmapped one
        // "-". The cells must keep the order of the header labels set in the constructor.
        auto number = map.numberOf(port.device.toStdString());
        QStringList cells = {number ? QStringLiteral("COM%1").arg(*number) : QStringLiteral("-"), port.device,
                             port.maker, port.product, port.serialNumber};
        for (int column = 0; column < cells.size(); ++column)
            table_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    table_->resizeColumnsToContents();
}

}  // namespace veltrano
