/*
 * Runs a page's work with the sensor as a chain of single requests. A request method goes through
 * send, which remembers the ticket it gets from the link; the completion comes back through
 * linkRequestComplete, which hands it to the page's onCommComplete if that ticket is still
 * expected, and the page then makes its next request, often by way of pauseThen. stopSequence
 * breaks the chain at any point by counting up sequence_, clearing the expected ticket and
 * dropping the pause. The status, busy and LED helpers pass their state on to the main window.
 */
#include "SensorPage.h"

#include "gui/link/LinkOwnership.h"
#include "gui/link/MainWindowMessages.h"
#include "gui/support/LanguageManager.h"
#include "core/comm/SensorComm.h"
#include "core/fields/FieldCatalogue.h"
#include "core/platform/TimeScale.h"

namespace veltrano {

SensorPage::SensorPage() {
    pause_.setSingleShot(true);
    pause_.setTimerType(Qt::PreciseTimer);
    connect(&pause_, &QTimer::timeout, this, [this] {
        // Moved out before the call, because the step may call pauseThen itself; clearing
        // afterPause_ afterwards would lose the step it has just set.
        std::function<void()> next = std::move(afterPause_);
        afterPause_ = nullptr;
        if (next) next();
    });
}

SensorPage::~SensorPage() {
    if (link_) link_->forget(this);
}

void SensorPage::makeDialog(QWidget* parent, SensorComm* data) {
    comm_ = data;
    BaseDialog::makeDialog(parent, data);
}

void SensorPage::onCommComplete(const RequestCompletion&) {}

void SensorPage::startSequence() {
    stopSequence();
    sequenceRunning_ = true;
}

void SensorPage::stopSequence() {
    // The new number disowns requests still queued in send: one queued under 4 finds 5 and is not
    // made.
    ++sequence_;
    sequenceRunning_ = false;
    writing_ = false;
    expected_ = 0;
    pause_.stop();
    afterPause_ = nullptr;
    if (busyPosted_) setBusyCursor(0);
    // Signalled last, when the state is already cleared, so a slot that starts a new sequence does
    // not have it undone here.
    if (leaveDeferred_) {
        leaveDeferred_ = false;
        emit leaveFinished();
    }
}

void SensorPage::startWriteSequence() {
    startSequence();
    // Set after startSequence, whose stopSequence clears the flag.
    writing_ = true;
    written_.clear();
}

void SensorPage::leaveSequence() {
    if (writesUnstored()) {
        // The later stopSequence sees this flag and emits leaveFinished.
        leaveDeferred_ = true;
        return;
    }
    stopSequence();
}

void SensorPage::abandonWrites() {
    if (writesUnstored()) stopSequence();
}

bool SensorPage::delivered(int result) const { return result == 1 && comm_ && comm_->getCommError() == 0; }

CatalogueMessage SensorPage::notStoredMessage(char failedField) const {
    // The cast keeps a field code above 127 from turning negative where char is signed.
    CatalogueMessage message = failedField ? CatalogueMessage(429, {(long long)static_cast<unsigned char>(failedField)})
                                           : CatalogueMessage(430);
    std::string fields = FieldCatalogue::listed(written_);
    if (written_.empty()) message.add(323);
    else message.add(431, {fields});
    return message;
}

void SensorPage::send(std::function<RequestTicket(LinkOwnership&)> request) {
    if (!link_) return;
    unsigned sequence = sequence_;
    auto go = [this, sequence, request] {
        if (sequence == sequence_) expected_ = request(*link_);
    };
    // An earlier sequence's request is still out: this one follows its completion.
    if (link_->outstandingFor(this)) link_->whenIdle(this, go);
    else go();
}

void SensorPage::requestConnect() {
    send([this](LinkOwnership& link) { return link.requestConnect(this); });
}

void SensorPage::requestRead(uint8_t fieldId) {
    send([this, fieldId](LinkOwnership& link) { return link.requestRead(this, fieldId); });
}

void SensorPage::requestWrite(uint8_t fieldId, const std::string& data) {
    send([this, fieldId, data](LinkOwnership& link) { return link.requestWrite(this, fieldId, data); });
}

void SensorPage::requestPosition() {
    send([this](LinkOwnership& link) { return link.requestPosition(this); });
}

void SensorPage::linkRequestComplete(const RequestCompletion& completion) {
    if (completion.ticket != expected_) return;  // of a sequence that has ended
    // Cleared before the handler runs, since the handler may make the next request and set a new
    // ticket.
    expected_ = 0;
    onCommComplete(completion);
}

void SensorPage::pauseThen(unsigned long milliseconds, std::function<void()> next) {
    afterPause_ = std::move(next);
    pause_.start(static_cast<int>(TimeScale::scaledMs(static_cast<long>(milliseconds)).count() / 1000));
}

void SensorPage::setBusyCursor(int on) {
    busyPosted_ = on == 1;
    veltrano::setBusyCursor(on);
}

void SensorPage::postStatusText() { MainWindowMessages::postStatus(status_); }

void SensorPage::showStatus(int stringId) {
    if (!LanguageManager::instance().text(stringId)) {
        status_ = StatusText();
        return;
    }
    status_ = StatusText(CatalogueMessage(stringId));
    postStatusText();
}

void SensorPage::commitParameters() {
    if (!comm_) return;
    if (skipsStoreForTests_) {
        unsigned sequence = sequence_;
        // Queued, so the completion arrives after the caller has returned; one whose sequence has
        // ended by then is dropped.
        QMetaObject::invokeMethod(
            this, [this, sequence] { if (sequenceRunning_ && sequence_ == sequence) onCommComplete(RequestCompletion::of(0, 1)); },
            Qt::QueuedConnection);
        return;
    }
    if (char store = FieldCatalogue::storeCommand(comm_->getSensorType())) requestWrite(static_cast<uint8_t>(store), "");
}

void SensorPage::padDataString(int length) {
    // With a negative length the first loop would never end, as an empty string is still longer.
    // Otherwise "1A2B" becomes "A2B" for 3 and "001A2B" for 6.
    if (length < 0) return;
    while (dataString_.size() > length) dataString_.remove(0, 1);
    while (dataString_.size() < length) dataString_.prepend(QLatin1Char('0'));
}

void setBusyCursor(int on) { MainWindowMessages::postBusy(on); }

void setLinkLed(int state) { MainWindowMessages::postLed(state); }

int getComboItemData(const QComboBox* combo) {
    if (!combo || combo->currentIndex() < 0) return -1;
    return combo->currentData().toInt();
}

int selectComboItemByData(QComboBox* combo, int data) {
    if (!combo) return 0;
    int index = combo->findData(data);
    if (index < 0) return 0;
    // Emits the combo box's change signals when the index differs from the current one.
    combo->setCurrentIndex(index);
    return 1;
}

}  // namespace veltrano
