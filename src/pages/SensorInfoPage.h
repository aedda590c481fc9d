#pragma once

#include <map>
#include <string>

#include "SensorPage.h"

class QTableWidget;

namespace veltrano {

// The sensor's identity and configuration as a read-only table, read afresh each time the
// page is shown: up to fourteen fields, one after the other, 100 ms apart.
class SensorInfoPage : public SensorPage {
    Q_OBJECT
public:
    SensorInfoPage();
    void getCurrentValues() override;
    void setNewValues() override;
    void onCommComplete(int result) override;

    QTableWidget* table() const { return table_; }
    int step() const { return step_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslateTable();
    void setValue(int row, const QString& text);
    void fitColumns();

    QTableWidget* table_;
    int step_ = 0;
    std::map<char, std::string> replies_;  // so a language switch can decode them anew
    bool absentShown_ = false;
};

}  // namespace veltrano
