/*
 * Gives the sensor pages their link to the sensor, a status text and a data string, and passes
 * status, busy and LED changes to the main window through MainWindowMessages. makeDialog() sets
 * the link, so it has to run before a page makes requests. The combo box helpers at the end hold
 * no state.
 */
#include "SensorPage.h"

#include "MainWindowMessages.h"
#include "contracts/LanguageManager.h"
#include "core/comm/SensorComm.h"

namespace veltrano {

void SensorPage::makeDialog(QWidget* parent, SensorComm* data) {
    comm_ = data;
    BaseDialog::makeDialog(parent, data);
}

void SensorPage::onCommComplete(int) {}

void SensorPage::postStatusText() { MainWindowMessages::postStatus(statusText_); }

void SensorPage::showStatus(int stringId) {
    auto text = LanguageManager::instance().text(stringId);
    // An unknown id empties the stored text but posts nothing.
    if (!text) {
        statusText_.clear();
        return;
    }
    statusText_ = *text;
    postStatusText();
}

void SensorPage::commitParameters() {
    if (!comm_) return;
    switch (comm_->getSensorType()) {
    case 0:
    case 2: comm_->requestWrite('C', ""); break;
    case 1: comm_->requestWrite('E', ""); break;
    default: break;
    }
}

void SensorPage::padDataString(int length) {
    // A negative length would keep the first loop running for ever, as even an empty string is
    // longer. For length 3, "12345" becomes "345" and "7" becomes "007".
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
    combo->setCurrentIndex(index);
    return 1;
}

}  // namespace veltrano
