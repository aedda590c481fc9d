#pragma once

#include <QComboBox>
#include <QString>
#include <QTimer>
#include <functional>

#include "gui/link/LinkParty.h"
#include "gui/window/StatusText.h"
#include "gui/support/BaseDialog.h"

namespace veltrano {

class LinkOwnership;
class SensorComm;

// Base of every page of the main window that talks to the sensor. The main window shows a
// page with getCurrentValues(), leaves it with setNewValues(), and hands it the result of
// each of its requests with onCommComplete(). A page runs its work as a sequence: one request
// at a time, the next one made from the completion of the last, the pauses between them on a
// timer. Leaving or restarting ends the sequence: its late completion and pending pause are
// dropped, so a page never acts on a request of a sequence it has given up.
class SensorPage : public BaseDialog, public LinkParty {
    Q_OBJECT
public:
    SensorPage();
    ~SensorPage() override;

    void makeDialog(QWidget* parent, SensorComm* data) override;
    // The owner of the link through which the page makes its requests (the main window's).
    void setLinkOwnership(LinkOwnership* link) { link_ = link; }
    virtual void onCommComplete(const RequestCompletion& completion);
    // A page that must put the sensor back before the link may change hands (after
    // setNewValues) is leaving until it has; it then emits leaveFinished(). So is a page whose
    // write sequence was let run on to its store.
    virtual bool leaving() const { return leaveDeferred_; }
    // A sequence runs: requests or pauses of it are still to come.
    bool sequenceRunning() const { return sequenceRunning_; }
    // A write sequence (an Apply) runs: its change is not stored yet.
    bool writesUnstored() const { return writing_ && sequenceRunning_; }
    // Ends a write sequence that leaving let run on: nobody waits for its store any more.
    void abandonWrites();

    SensorComm* comm() const { return comm_; }
    LinkOwnership* linkOwnership() const { return link_; }
    QString statusText() const { return status_.render(); }
    const QString& dataString() const { return dataString_; }
    void setDataString(const QString& text) { dataString_ = text; }

    // The page's status text to the main window's status bar.
    void postStatusText();
    // Loads the status text by catalogue id; posts it only when the catalogue has the id.
    void showStatus(int stringId);
    // Writes the command that makes the sensor keep written values ('C', or 'E' for type 1);
    // writes nothing for a sensor of unknown type, so no completion follows.
    void commitParameters();
    // A fault only tests switch on, to show that their checks see it: the store is not sent,
    // yet the sequence goes on as if it had been.
    static void setSkipsStoreForTests(bool on) { skipsStoreForTests_ = on; }
    // Cuts the data string from the left, or puts "0" in front, to exactly `length` characters.
    void padDataString(int length);

signals:
    void leaveFinished();

protected:
    void setStatusText(const QString& text) { status_ = StatusText(text); }
    // A catalogue text with its arguments: it follows a change of language.
    void setStatusText(int stringId, std::vector<FormatArg> args = {}) {
        status_ = StatusText(CatalogueMessage(stringId, std::move(args)));
    }

    // The page's sequence: starting one ends the one before it.
    void startSequence();
    void stopSequence();
    // A sequence that writes fields and ends with the store command: the fields written are
    // kept for the report of a failure, and leaving the page lets it run to its end.
    void startWriteSequence();
    void noteWritten(char field) { written_ += field; }
    // Leaving: a write sequence runs on to its store (the page is leaving until it ends);
    // any other sequence ends now.
    void leaveSequence();
    // A write or the store command reached the sensor: a write completes even when the port
    // has gone, and the link's error flag tells.
    bool delivered(int result) const;
    // Why the change is not stored: the field that failed (0 for the store command), and
    // which fields were written without being stored.
    CatalogueMessage notStoredMessage(char failedField) const;
    // Requests of the running sequence; each result comes to onCommComplete. A request made
    // while one of the page's earlier sequences is still out goes when that one has completed.
    void requestConnect();
    void requestRead(uint8_t fieldId);
    void requestWrite(uint8_t fieldId, const std::string& data);
    void requestPosition();
    // Runs `next` after `milliseconds` (time-scaled), unless the sequence ends before.
    void pauseThen(unsigned long milliseconds, std::function<void()> next);
    // The busy indication, which the page takes back when its sequence ends early.
    void setBusyCursor(int on);

private:
    void linkRequestComplete(const RequestCompletion& completion) override;
    void send(std::function<RequestTicket(LinkOwnership&)> request);

    SensorComm* comm_ = nullptr;
    LinkOwnership* link_ = nullptr;
    StatusText status_;
    QString dataString_;
    unsigned sequence_ = 0;
    bool sequenceRunning_ = false;
    bool writing_ = false;
    bool leaveDeferred_ = false;
    std::string written_;
    RequestTicket expected_ = 0;
    QTimer pause_;
    std::function<void()> afterPause_;
    bool busyPosted_ = false;
    static inline bool skipsStoreForTests_ = false;
};

// Page helpers: they post to the application's main window.
void setBusyCursor(int on);
void setLinkLed(int state);
// Item data of the selected entry, or -1 (the combo box's error value) without a selection.
int getComboItemData(const QComboBox* combo);
// Selects the first entry whose item data is `data`: 1, or 0 when none has it.
int selectComboItemByData(QComboBox* combo, int data);

}  // namespace veltrano
