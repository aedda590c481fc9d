#pragma once

#include "gui/support/BaseDialog.h"

class QComboBox;
class QLineEdit;

namespace veltrano {

class Prompter;

// Computes a zero offset in mm from an SE distance and, when the new direction counts from
// the far end, the stroke length and the dead zone; sensor packages of the settings fill in
// the distances.
class CalcOffsetDialog : public BaseDialog {
    Q_OBJECT
public:
    CalcOffsetDialog(QWidget* parent, int includeStroke, double strokeLength, Prompter& prompter);
    double getOffset() const { return offset_; }
    double strokeLength() const { return strokeLength_; }

    QLineEdit* seDistanceBox() const { return seDistance_; }
    QLineEdit* strokeLengthBox() const { return strokeLengthBox_; }
    QLineEdit* deadZoneBox() const { return deadZone_; }
    QComboBox* packageBox() const { return packages_; }

    void setupTranslationMap() override;
    void accept() override;

private:
    void packageSelected();
    bool requireText(QLineEdit* box);

    Prompter& prompter_;
    QLineEdit* seDistance_;
    QLineEdit* strokeLengthBox_;
    QLineEdit* deadZone_;
    QComboBox* packages_;
    QWidget* note_;
    QWidget* packageLabel_;
    QWidget* seLabel_;
    QWidget* strokeLabel_;
    QWidget* deadZoneLabel_;
    QWidget* unitLabels_[3];
    QWidget* okButton_;
    QWidget* cancelButton_;
    int includeStroke_;
    double offset_ = 0.0;
    double strokeLength_;
};

}  // namespace veltrano
