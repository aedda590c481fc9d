#pragma once

#include <vector>

#include "gui/link/LinkParty.h"
#include "gui/support/BaseDialog.h"

class QLineEdit;
class QPushButton;
class QLabel;

namespace veltrano {

class LinkOwnership;
class Prompter;
class SensorComm;

// Sends bytes typed in hex (separated by commas or blanks) to the sensor and shows every byte that comes
// back, in hex and as ASCII, without framing, purging or logging. The main window hands it
// the link while it is open; an exchange still out when it closes completes to nobody.
class ManualCommDialog : public BaseDialog, public LinkParty {
    Q_OBJECT
public:
    // A frame to the sensor is a dozen bytes; a bound keeps a paste by mistake from holding the
    // link (each byte takes 2 ms on the wire) and the window for long.
    static constexpr int kMaxBytes = 64;
    // Room for every byte as "0D, ".
    static constexpr int kMaxCharacters = 4 * kMaxBytes;

    ManualCommDialog(QWidget* parent, LinkOwnership* link, Prompter& prompter);
    ~ManualCommDialog() override;

    void setupTranslationMap() override;
    void execute();

    QLineEdit* sendBox() const { return send_; }
    QLineEdit* receiveBox() const { return receive_; }
    QLineEdit* asciiBox() const { return ascii_; }
    QLabel* sendHint() const { return sendHint_; }
    // Says that the input was cut at its length limit; hidden while it is not.
    QLabel* cutNotice() const { return cutNotice_; }
    QPushButton* executeButton() const { return execute_; }
    // The bytes as text, a dot for each byte that is not printable ASCII.
    static QString asciiOf(const std::vector<uint8_t>& bytes);

private:
    void linkRequestComplete(const RequestCompletion& completion) override;
    void showCutNotice();

    LinkOwnership* link_;
    SensorComm* comm_;
    Prompter& prompter_;
    RequestTicket exchange_ = 0;  // the exchange still out
    QLabel* sendLabel_;
    QLabel* sendHint_;
    QLabel* cutNotice_;
    QLabel* receiveLabel_;
    QLabel* asciiLabel_;
    QLineEdit* send_;
    QLineEdit* receive_;
    QLineEdit* ascii_;
    QPushButton* execute_;
    QPushButton* ok_;
};

}  // namespace veltrano
