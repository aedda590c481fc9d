#pragma once

#include <optional>

#include "gui/support/CellEditKeys.h"
#include "SensorPage.h"
#include "core/files/TempCompTable.h"
#include "core/text/CatalogueMessage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace veltrano {

class Prompter;

// The lookup table of ten (temperature, value) pairs, saved to and loaded from a table file,
// and a ten-by-ten compensation array, both edited in place. It does not talk to the sensor.
class TempCompDataPage : public SensorPage {
    Q_OBJECT
public:
    explicit TempCompDataPage(Prompter& prompter);
    void setupTranslationMap() override;

    QTableWidget* lookupList() const { return lookupList_; }
    QTableWidget* compensationList() const { return compensationList_; }
    QLineEdit* openEditor() const { return editor_; }
    // A click on a cell of one of the lists: stores an open edit, opens one on a value cell.
    void clickCell(QTableWidget* list, int row, int column);
    void commitCellEdit();
    void writeToFile();
    void readFromFile();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTableWidget* makeList(int columns);
    void retranslateLists();
    void fitColumns();
    void onEditKey(CellEditKeys::Action action);
    void showMessage(const CatalogueMessage& message);
    std::optional<CatalogueMessage> entryOfRow(int row, TempCompEntry* entry);

    Prompter& prompter_;
    QCheckBox* enable_;
    QTableWidget* lookupList_;
    QTableWidget* compensationList_;
    QPushButton* lookupToSensor_;
    QPushButton* lookupToFile_;
    QPushButton* lookupFromFile_;
    QPushButton* arrayToSensor_;
    QPushButton* arrayToFile_;
    QPushButton* arrayFromFile_;
    QLineEdit* editor_ = nullptr;
    QTableWidget* editorList_ = nullptr;
    int editRow_ = -1;
    int editColumn_ = -1;
};

}  // namespace veltrano
