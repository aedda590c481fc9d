#pragma once

#include <QTimer>
#include <memory>

#include "contracts/BaseDialog.h"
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
// sends it new SSI settings. At most one exists; it owns its link to the display.
class VexalDialog : public BaseDialog, public CompletionTarget {
    Q_OBJECT
public:
    // The one dialog: made (and shown) when `create` is 1 and none exists; otherwise the
    // existing one or null.
    static VexalDialog* showInstance(int create, QWidget* parent = nullptr, PortOpener* opener = nullptr,
                                     CommHost* host = nullptr);
    // Stops polling, waits for the outstanding request, and destroys the dialog.
    void closeDialog();

    void postCompletion(unsigned message, int result) override;
    void setupTranslationMap() override;
    void apply();
    void tick();

    QString shownText() const { return shownText_; }
    bool polling() const { return timer_.isActive(); }
    bool busy() const { return busy_ != 0; }
    QComboBox* modeBox() const { return modeBox_; }
    QComboBox* bitsBox() const { return bitsBox_; }
    QComboBox* resolutionBox() const { return resolutionBox_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    VexalDialog(QWidget* parent, PortOpener& opener, CommHost& host);
    ~VexalDialog() override;
    void fillChoices();
    void onComplete();

    std::unique_ptr<VexalLink> link_;
    QTimer timer_;
    int busy_ = 0;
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
    bool closing_ = false;
};

}  // namespace veltrano
