#pragma once

#include <vector>

#include "contracts/BaseDialog.h"
#include "core/comm/CompletionTarget.h"

class QLineEdit;
class QPushButton;
class QLabel;

namespace veltrano {

class Prompter;
class SensorComm;

// Sends bytes typed as comma-separated hex to the sensor and shows every byte that comes
// back, without framing, purging or logging. While open it receives the link's completions.
class ManualCommDialog : public BaseDialog, public CompletionTarget {
    Q_OBJECT
public:
    ManualCommDialog(QWidget* parent, SensorComm* comm, Prompter& prompter);

    void postCompletion(unsigned message, int result) override;
    void setupTranslationMap() override;
    void execute();

    QLineEdit* sendBox() const { return send_; }
    QLineEdit* receiveBox() const { return receive_; }
    QPushButton* executeButton() const { return execute_; }

private:
    void onExchangeComplete();

    SensorComm* comm_;
    Prompter& prompter_;
    QLabel* sendLabel_;
    QLabel* receiveLabel_;
    QLineEdit* send_;
    QLineEdit* receive_;
    QPushButton* execute_;
    QPushButton* ok_;
};

}  // namespace veltrano
