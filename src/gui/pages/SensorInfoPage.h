#pragma once

#include <map>
#include <optional>
#include <string>

#include "gui/link/PutBackLedger.h"
#include "SensorPage.h"
#include "core/sequences/InfoReadSequence.h"

class QTableWidget;

namespace veltrano {

class Prompter;

// The sensor's identity and configuration as a read-only table, read afresh each time the
// page is shown: up to fourteen fields, one after the other, 100 ms apart. A configuration
// word that still carries the continuous-output flag is put back here: at once when the
// put-back ledger holds this sensor's word (the magnet position page could not put it back
// itself), otherwise when the user agrees, without the flag.
class SensorInfoPage : public SensorPage {
    Q_OBJECT
public:
    SensorInfoPage(Prompter& prompter, PutBackLedger& putBacks);
    void getCurrentValues() override;
    void setNewValues() override;
    void onCommComplete(const RequestCompletion& completion) override;

    QTableWidget* table() const { return table_; }
    int step() const { return step_; }
    // The factory text of the sensor the table last showed; "" before a read.
    const std::string& factoryText() const { return sensor_.factoryText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslateTable();
    void showUnits();
    void setValue(int row, const QString& text);
    void fitColumns();
    void readStep(int result, const std::string& reply);
    void tableRead();
    void endSequence(int stringId, std::vector<FormatArg> args = {});
    void offerPutBack(int word);
    void putBack(int word);
    void putBackStep(int result, const std::string& reply);

    Prompter& prompter_;
    PutBackLedger& putBacks_;
    PutBackLedger::Sensor sensor_;  // the sensor the table shows
    int putBackWord_ = 0;

    QTableWidget* table_;
    int step_ = 0;  // the put-back's steps
    std::optional<InfoReadSequence> reads_;
    std::map<char, std::string> replies_;  // so a language switch can decode them anew
    bool absentShown_ = false;
};

}  // namespace veltrano
