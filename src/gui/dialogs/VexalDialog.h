#pragma once

#include <QTimer>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "gui/support/BaseDialog.h"
#include "gui/support/CrossThreadMailbox.h"
#include "core/comm/CommHost.h"
#include "core/comm/CompletionTarget.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace veltrano {

class ColorableTextBox;
class CommHost;
class PortOpener;
class VexalLink;

// Mirrors the Vexal display in large yellow characters, polled three times a second, and
// sends it new SSI settings. The main window keeps at most one; it owns its link to the display. The link's
// error messages come to it, and it shows them one at a time; it does not poll while one shows.
class VexalDialog : public BaseDialog, public CompletionTarget, public CommHost {
    Q_OBJECT
public:
    // Shows itself at once, polling the display on its own port.
    VexalDialog(QWidget* parent, PortOpener& opener, CommHost& host);
    ~VexalDialog() override;
    // Stops polling and hides the dialog at once; it is destroyed once the request still out
    // has completed (or its bound has passed) and no message of it shows.
    void closeDialog();
    // Escape closes the dialog like its close button.
    void reject() override;

    void postCompletion(unsigned message, int result) override;
    // CommHost, for the link: texts from the program's host, messages queued to this dialog.
    std::string catalogueText(int id) override;
    void showMessage(const std::string& text) override;
    void postCommLost() override {}
    void setupTranslationMap() override;
    void apply();
    void tick();

    QString shownText() const { return shownText_; }
    bool polling() const { return timer_.isActive(); }
    bool busy() const { return busy_ != 0; }
    bool closing() const { return closing_; }
    // Its link has ended and it is about to go: a new one may open meanwhile.
    bool closed() const { return closed_; }
    bool showingMessage() const { return showingMessage_; }
    // How many reads and settings transfers the dialog has asked of its link.
    int requestsMade() const { return requestsMade_; }
    QComboBox* modeBox() const { return modeBox_; }
    QComboBox* bitsBox() const { return bitsBox_; }
    QComboBox* resolutionBox() const { return resolutionBox_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr int kCloseBoundMs = 6000;  // beyond the link's longest transfer

    void fillChoices();
    void onComplete();
    void showNextMessage();
    void finishClosing();

    std::unique_ptr<VexalLink> link_;
    QTimer timer_;
    int busy_ = 0;
    int requestsMade_ = 0;
    int settingsPending_ = 0;
    uint8_t pendingCode_ = 'B';
    uint8_t pendingBits_ = 24;
    uint8_t pendingResolution_ = 5;
    ColorableTextBox* display_;
    QComboBox* modeBox_;
    QComboBox* bitsBox_;
    QComboBox* resolutionBox_;
    QLabel* modeLabel_;
    QLabel* bitsLabel_;
    QLabel* resolutionLabel_;
    QPushButton* applyButton_;
    QString shownText_;
    CommHost& host_;
    std::mutex messagesLock_;
    std::deque<std::string> messages_;  // from the link's worker, waiting to be shown
    CrossThreadMailbox fromLink_;        // completions and messages, posted by the link's worker
    bool showingMessage_ = false;
    bool closing_ = false;
    bool closed_ = false;
    QTimer closeBound_;
};

}  // namespace veltrano
