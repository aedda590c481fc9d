/*
 * Runs one raw exchange with the sensor at a time. Typed text goes through ByteText::parse to
 * become bytes, the link takes them and hands out a ticket, and the completion bearing that ticket
 * fills the two read-only boxes. That ticket, exchange_, is the only state between the two halves:
 * non-zero means a reply is awaited, the busy cursor is on and Execute does nothing. The link
 * knows this dialog by pointer, so the destructor has to withdraw it there.
 */
#include "ManualCommDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "gui/link/LinkOwnership.h"
#include "gui/pages/SensorPage.h"
#include "gui/support/LanguageManager.h"
#include "gui/support/Prompter.h"
#include "core/comm/SensorComm.h"
#include "core/text/ByteText.h"

namespace veltrano {

ManualCommDialog::ManualCommDialog(QWidget* parent, LinkOwnership* link, Prompter& prompter)
    : BaseDialog(parent), link_(link), comm_(link->comm()), prompter_(prompter) {
    setWindowTitle(QStringLiteral("Manual Communications"));
    sendLabel_ = new QLabel(QStringLiteral("Send"), this);
    sendHint_ = new QLabel(this);
    receiveLabel_ = new QLabel(QStringLiteral("Receive"), this);
    asciiLabel_ = new QLabel(this);
    send_ = new QLineEdit(this);
    send_->setMaxLength(kMaxCharacters);
    cutNotice_ = new QLabel(this);
    cutNotice_->setWordWrap(true);
    cutNotice_->hide();
    connect(send_, &QLineEdit::textChanged, this, &ManualCommDialog::showCutNotice);
    receive_ = new QLineEdit(this);
    receive_->setReadOnly(true);
    ascii_ = new QLineEdit(this);
    ascii_->setReadOnly(true);
    // The style hint lets Qt fall back on another typewriter face where no family called Monospace
    // is installed.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    for (QLineEdit* box : {send_, receive_, ascii_}) box->setFont(fixed);
    execute_ = new QPushButton(QStringLiteral("Execute"), this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    // Enter sends what was typed; the dialog closes with OK or Escape.
    execute_->setDefault(true);
    // Push buttons in a Qt dialog are auto-default and take Enter over while they have the focus.
    // With that off here, Enter still goes to Execute when the focus is on OK.
    ok_->setAutoDefault(false);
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
    layout->addWidget(sendHint_, 2, 0, 1, 2);
    layout->addWidget(cutNotice_, 3, 0, 1, 2);
    layout->addWidget(receiveLabel_, 4, 0, 1, 2);
    layout->addWidget(receive_, 5, 0);
    layout->addWidget(asciiLabel_, 6, 0, 1, 2);
    layout->addWidget(ascii_, 7, 0);
    layout->addWidget(ok_, 8, 0, 1, 2, Qt::AlignCenter);
    send_->setMinimumWidth(260);
    sendHint_->setWordWrap(true);
    // The translation map takes the labels and buttons by pointer, so all of them must be made
    // before this call.
    translate();
    send_->selectAll();
    send_->setFocus();
}

ManualCommDialog::~ManualCommDialog() {
    // From here on the link must not call back into this object, which is about to go.
    link_->forget(this);
    if (exchange_) setBusyCursor(0);  // its completion will not come here
}

void ManualCommDialog::setupTranslationMap() {
    setTitleStringId(251);
    addToTranslationMap(sendLabel_, 248);
    addToTranslationMap(receiveLabel_, 249);
    addToTranslationMap(sendHint_, 401);
    addToTranslationMap(asciiLabel_, 402);
    addToTranslationMap(execute_, 250);
    addToTranslationMap(ok_, 241);
}

// The box takes no more than its limit, and a paste beyond it is cut: the user learns so.
void ManualCommDialog::showCutNotice() {
    // setMaxLength keeps the text from growing past kMaxCharacters, so a full box is the sign used
    // for a cut. Deleting one character hides the notice again.
    bool full = send_->text().size() >= kMaxCharacters;
    if (full)
        cutNotice_->setText(LanguageManager::instance().format(
            CatalogueMessage(513, {(long long)kMaxCharacters, (long long)kMaxBytes})));
    cutNotice_->setVisible(full);
}

// Printable means 0x20 to 0x7E. The bytes 41 0D 7F come out as "A..", one character for each byte,
// so positions match those in the hex box.
QString ManualCommDialog::asciiOf(const std::vector<uint8_t>& bytes) {
    QString text;
    for (uint8_t byte : bytes) text += byte >= 0x20 && byte < 0x7F ? QChar(byte) : QChar('.');
    return text;
}

// The old reply is cleared before the input is checked, so an empty or refused input never stands
// beside the answer to an earlier one.
void ManualCommDialog::execute() {
    if (exchange_) return;  // one exchange at a time: the reply of the last is still to come
    receive_->clear();
    ascii_->clear();
    if (send_->text().isEmpty()) return;
    // A token that is no byte would send a stray byte the sensor takes as the start of a frame.
    ByteText::Parsed parsed = ByteText::parse(send_->text().toStdString());
    // An empty bad token cannot be quoted to the user and gets a message of its own; another one
    // is named in the text. Both refusals return before the cursor or exchange_ is touched, so the
    // user can correct the input and try again at once.
    if (parsed.badToken) {
        auto& language = LanguageManager::instance();
        prompter_.tell(this,
                       parsed.badToken->empty() ? language.format(CatalogueMessage(354))
                                                : language.format(CatalogueMessage(353, {*parsed.badToken})),
                       nullptr);
        send_->setFocus();
        return;
    }
    // The character limit does not imply the byte limit: it allows for four characters a byte, but
    // "0D," takes three, so 256 characters have room for 85 bytes against the 64 allowed.
    if (parsed.bytes.size() > static_cast<size_t>(kMaxBytes)) {
        prompter_.tell(this,
                       LanguageManager::instance().format(
                           CatalogueMessage(514, {(long long)kMaxBytes, (long long)parsed.bytes.size()})),
                       nullptr);
        send_->setFocus();
        return;
    }
    setBusyCursor(1);
    exchange_ = link_->requestRawExchange(this, parsed.bytes);
}

void ManualCommDialog::linkRequestComplete(const RequestCompletion& completion) {
    // A completion with another ticket is not the exchange awaited here and must not end it or
    // fill the boxes.
    if (completion.ticket != exchange_) return;
    exchange_ = 0;
    const std::vector<uint8_t>& reply = completion.rawBytes;  // empty when the link closed before the exchange ran
    receive_->setText(QString::fromStdString(ByteText::format(reply)));
    ascii_->setText(asciiOf(reply));
    setBusyCursor(0);
}

}  // namespace veltrano
