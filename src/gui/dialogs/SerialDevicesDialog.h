#pragma once

#include <QDialog>

class QTableWidget;

namespace veltrano {

// The serial devices present: COM number, device path, USB maker and product, serial number.
class SerialDevicesDialog : public QDialog {
    Q_OBJECT
public:
    explicit SerialDevicesDialog(QWidget* parent);
    void refresh();
    QTableWidget* table() const { return table_; }

private:
    QTableWidget* table_;
};

}  // namespace veltrano
