#pragma once

#include <QComboBox>
#include <QString>

#include "contracts/BaseDialog.h"

namespace veltrano {

class SensorComm;

// Base of every page of the main window that talks to the sensor. The main window shows a
// page with getCurrentValues(), leaves it with setNewValues(), and hands it the result of
// each of its requests with onCommComplete(). One request at a time: the next one is made
// from the completion of the last.
class SensorPage : public BaseDialog {
    Q_OBJECT
public:
    SensorPage() = default;

    void makeDialog(QWidget* parent, SensorComm* data) override;
    virtual void onCommComplete(int result);

    SensorComm* comm() const { return comm_; }
    const QString& statusText() const { return statusText_; }
    const QString& dataString() const { return dataString_; }
    void setDataString(const QString& text) { dataString_ = text; }

    // The page's status text to the main window's status bar.
    void postStatusText();
    // Loads the status text by catalogue id; posts it only when the catalogue has the id.
    void showStatus(int stringId);
    // Writes the command that makes the sensor keep written values ('C', or 'E' for type 1);
    // writes nothing for a sensor of unknown type, so no completion follows.
    void commitParameters();
    // Cuts the data string from the left, or puts "0" in front, to exactly `length` characters.
    void padDataString(int length);

protected:
    void setStatusText(const QString& text) { statusText_ = text; }

private:
    SensorComm* comm_ = nullptr;
    QString statusText_;
    QString dataString_;
};

// Page helpers: they post to the application's main window.
void setBusyCursor(int on);
void setLinkLed(int state);
// Item data of the selected entry, or -1 (the combo box's error value) without a selection.
int getComboItemData(const QComboBox* combo);
// Selects the first entry whose item data is `data`: 1, or 0 when none has it.
int selectComboItemByData(QComboBox* combo, int data);

}  // namespace veltrano
