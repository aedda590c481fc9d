/*
 * Lets the user type hex bytes, sends them over the link as they are and shows the raw reply in
 * hex. execute starts the exchange and returns without waiting; the link reports the end through
 * postCompletion, which passes it on to onExchangeComplete to fetch and show the reply. The busy
 * cursor spans these two halves.
 */
#include "ManualCommDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>

#include "SensorPage.h"
#include "contracts/Platform.h"
#include "core/comm/SensorComm.h"

namespace veltrano {

ManualCommDialog::ManualCommDialog(QWidget* parent, SensorComm* comm) : BaseDialog(parent), comm_(comm) {
    setWindowTitle(QStringLiteral("Manual Communications"));
    sendLabel_ = new QLabel(QStringLiteral("Send"), this);
    receiveLabel_ = new QLabel(QStringLiteral("Receive"), this);
    send_ = new QLineEdit(this);
    receive_ = new QLineEdit(this);
    receive_->setReadOnly(true);
    execute_ = new QPushButton(QStringLiteral("Execute"), this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    setControlId(sendLabel_, 1050);
    setControlId(send_, 1051);
    setControlId(receiveLabel_, 1052);
    setControlId(receive_, 1053);
    setControlId(execute_, 1054);
    setControlId(ok_, 1);
    connect(execute_, &QPushButton::clicked, this, &ManualCommDialog::execute);
    connect(ok_, &QPushButton::clicked, this, &ManualCommDialog::accept);
    auto* layout = new QGridLayout(this);
    layout->addWidget(sendLabel_, 0, 0, 1, 2);
    layout->addWidget(send_, 1, 0);
    layout->addWidget(execute_, 1, 1);
    layout->addWidget(receiveLabel_, 2, 0, 1, 2);
    layout->addWidget(receive_, 3, 0);
    layout->addWidget(ok_, 4, 0, 1, 2, Qt::AlignCenter);
    send_->setMinimumWidth(260);
    comm_->setCompletionTarget(this, WM_MANUAL_COMM_COMPLETE);
    translate();
    send_->selectAll();
    send_->setFocus();
}

void ManualCommDialog::setupTranslationMap() {
    setTitleStringId(251);
    addToTranslationMap(sendLabel_, 248);
    addToTranslationMap(receiveLabel_, 249);
    addToTranslationMap(execute_, 250);
    addToTranslationMap(ok_, 241);
}

// Splits at commas and reads each piece as hex, so "0A,1F" gives the bytes 10 and 31. An empty
// text gives no bytes.
std::vector<uint8_t> ManualCommDialog::parseBytes(QString text) {
    std::vector<uint8_t> bytes;
    if (text.isEmpty()) return bytes;
    // The loop takes a piece only when a comma follows it, so the last one needs its own. A comma
    // already typed at the end adds no extra byte.
    if (!text.endsWith(',')) text += ',';
    int start = 0;
    for (int comma = text.indexOf(',', start); comma >= 0; comma = text.indexOf(',', start)) {
        // Only the low eight bits are kept: a value of 0x1FF is sent as FF.
        bytes.push_back(static_cast<uint8_t>(Platform::instance().hexToInt(text.mid(start, comma - start)) & 0xFF));
        start = comma + 1;
    }
    return bytes;
}

QString ManualCommDialog::formatBytes(const std::vector<uint8_t>& bytes) {
    QStringList tokens;
    for (uint8_t byte : bytes) tokens << QString::asprintf("%02X", byte);
    return tokens.join(',');
}

void ManualCommDialog::execute() {
    // The old reply goes first, so it cannot be taken for the answer to the new bytes, even when
    // there is nothing to send.
    receive_->clear();
    if (send_->text().isEmpty()) return;
    setBusyCursor(1);
    comm_->requestRawExchange(parseBytes(send_->text()));
}

// Queued, so the widgets are touched in the dialog's own thread whichever thread reports, and the
// call is dropped if the dialog is destroyed first.
void ManualCommDialog::postCompletion(unsigned, int) {
    QMetaObject::invokeMethod(this, [this] { onExchangeComplete(); }, Qt::QueuedConnection);
}

void ManualCommDialog::onExchangeComplete() {
    std::vector<uint8_t> reply;
    comm_->getRawReply(reply);
    receive_->setText(formatBytes(reply));
    setBusyCursor(0);
}

}  // namespace veltrano
