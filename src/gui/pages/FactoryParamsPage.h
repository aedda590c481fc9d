#pragma once

#include <array>
#include <vector>

#include "gui/support/CellEditKeys.h"
#include "FieldSequencePage.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace veltrano {

class Prompter;

// The factory parameters in a ten-row list edited in place: read by sensor type, checked,
// and written back with the derived "S", "Z" and "M" timing, then stored. Values the user did
// not edit go back exactly as they were read.
class FactoryParamsPage : public FieldSequencePage {
    Q_OBJECT
public:
    explicit FactoryParamsPage(Prompter& prompter);

    void getCurrentValues() override;
    void setNewValues() override;
    void setupTranslationMap() override;

    static constexpr int kRows = 10;
    int rowCount() const { return rowCount_; }
    QTableWidget* table() const { return table_; }
    QPushButton* applyButton() const { return apply_; }
    QLineEdit* editor() const { return editor_; }
    QString value(int row) const;
    // A click on a cell: ends an open edit, and opens one on an editable value.
    void clickCell(int row, int column);
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslateTable();
    void setValue(int row, const QString& text);
    void endEdit();
    void onEditKey(CellEditKeys::Action action);
    void decode(char field, const std::string& reply);
    bool checkRows();
    bool refuseRow(int stringId, int row);
    QString validationProblem(int row) const;
    bool encode(char field, std::string* data);
    void fieldRead(char field, const std::string& reply) override { decode(field, reply); }
    std::string fieldData(char field) override;
    void writesDone() override { mode_ = Storing; }
    void fieldsFinished(int messageId) override;
    void fieldsFailed(int messageId, char field) override { fail(messageId, field); }
    void finishSequence(int statusId);
    bool unchanged(int row) const { return value(row) == shownAfterRead_[row]; }

    QTableWidget* table_;
    QPushButton* apply_;
    QLineEdit* editor_ = nullptr;
    int editRow_ = -1;
    int rowCount_ = 10;
    unsigned char multiplierBits_ = 0;
    unsigned char lowFlags_ = 0;
    double resolution_ = 0.0;
    bool resolutionRead_ = false;
    double length_ = 0.0;
    double gradient_ = 0.0;
    std::string formatRest_;
    // What the read showed and held, so that unedited values go back exactly as read.
    std::array<QString, kRows> shownAfterRead_;
    std::string lengthRead_;
    long gradientRead_ = 0;
    int offsetCountsRead_ = 0;
    // What an Apply wrote, field by field: once stored, the table shows it as a read would.
    std::vector<std::pair<char, std::string>> written_;
    bool offsetRead_ = false;
};

}  // namespace veltrano
