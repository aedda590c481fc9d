#pragma once

#include <functional>

#include <optional>

#include "FieldSequencePage.h"
#include "core/fields/OutputSettings.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace veltrano {

class Prompter;
class SsiWordView;

// How the sensor forms its SSI word and measures: word length, code, direction, mode,
// resolution, error skip count and, for type 2, the measurement set-up. Read when shown,
// checked and written field by field on Apply, then stored.
class OutputSetupPage : public FieldSequencePage {
    Q_OBJECT
public:
    explicit OutputSetupPage(Prompter& prompter);

    void getCurrentValues() override;
    void setNewValues() override;
    void setupTranslationMap() override;

    bool unlocked() const { return unlocked_ != 0; }

    // The controls, for the window and the tests.
    QComboBox* dataBitsChoice() const { return dataBits_; }
    QComboBox* outputCodeChoice() const { return outputCode_; }
    QComboBox* directionChoice() const { return direction_; }
    QComboBox* measurementModeChoice() const { return measurementMode_; }
    QComboBox* resolutionChoice() const { return resolution_; }
    QLineEdit* errorSkipBox() const { return errorSkip_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* unlockButton() const { return unlock_; }
    QRadioButton* radio(int controlId) const;
    QGroupBox* advancedGroup() const { return advanced_; }
    // The SSI word the settings on show make; it follows every change of the controls.
    SsiWordView* wordView() const { return wordView_; }

    // Apply and Unlock ask the user without a loop of their own: they return at once, and the
    // Apply goes on once its dialog and questions have been answered.
    void apply();
    void unlock();
    // An Apply's or Unlock's dialog or question waits for the user.
    bool asking() const { return asking_; }

private:
    void buildControls();
    void fillChoices();
    void enableApply();
    void coupleMagnets();
    void clearSelections();
    void decode(char field, const std::string& reply);
    std::string encode(char field);
    void fieldRead(char field, const std::string& reply) override { decode(field, reply); }
    std::string fieldData(char field) override { return encode(field); }
    void writesDone() override;
    void fieldsFinished(int messageId) override { finishSequence(messageId); }
    void fieldsFailed(int messageId, char field) override { fail(messageId, field); }
    void finishSequence(int statusId);
    void showRead(char field);
    bool everythingChosen();
    OutputChoices chosen() const;
    // An Apply on its way through the checks and questions; the offset a direction change
    // gives is kept apart until the Apply goes ahead.
    struct PendingApply {
        unsigned long tenure = 0;
        OutputChoices wanted;
        std::optional<double> newOffset;
    };
    void askForOffset(PendingApply pending);
    void checkOffset(PendingApply pending);
    void confirmParity(PendingApply pending);
    void confirmMode(PendingApply pending);
    void startWriting(const PendingApply& pending);
    void askThen(QWidget* parent, const QString& text, std::function<void()> onYes);
    void checkPassword(const QString& entered);
    bool refuse(int stringId, QWidget* focus);
    bool refuse(const QString& message, QWidget* focus);
    void endAsking() { asking_ = false; }
    QWidget* controlOf(int messageId) const;
    int checkedValue(int firstId, int count) const;
    void showWord();

    QComboBox* dataBits_;
    QComboBox* outputCode_;
    QComboBox* direction_;
    QComboBox* measurementMode_;
    QComboBox* resolution_;
    QLineEdit* errorSkip_;
    QPushButton* apply_;
    QPushButton* unlock_;
    QGroupBox* dataFormat_;
    QGroupBox* advanced_;
    QGroupBox* magnets_;
    QGroupBox* extension_;
    QGroupBox* measurement_;
    QGroupBox* word_;
    SsiWordView* wordView_;
    std::map<int, QRadioButton*> radios_;
    std::map<int, QLabel*> labels_;
    QButtonGroup* magnetGroup_;
    QButtonGroup* extensionGroup_;
    QButtonGroup* measurementGroup_;

    int unlocked_ = 0;
    bool asking_ = false;
    int valuesLoaded_ = 0;
    // What the sensor holds, as read or since written; what an Apply under way writes.
    OutputSettings settings_{3};
    OutputChoices wanted_;
    std::optional<double> newOffset_;
};

}  // namespace veltrano
