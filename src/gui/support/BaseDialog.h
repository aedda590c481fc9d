#pragma once

#include <QDialog>
#include <map>
#include <vector>

namespace veltrano {

class SensorComm;

// Base of the program's dialogs and pages: ties controls to catalogue ids and gives them
// their texts in the language in use, again whenever the language changes. Controls carry
// their dialog control id in the property "controlId".
class BaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit BaseDialog(QWidget* parent = nullptr);

    // Pages: create the page as a hidden child of `parent`, keeping `data`.
    virtual void makeDialog(QWidget* parent, SensorComm* data);
    virtual void getCurrentValues() {}
    virtual void setNewValues() {}
    // Fills the translation map (called by translate()).
    virtual void setupTranslationMap() {}
    void translate();

    QWidget* getControl(int controlId) const;
    void freeControl(QWidget*& control) { control = nullptr; }

    static void setControlId(QWidget* control, int controlId);

    // A page shown inside the main window ignores Escape; a dialog closes on it.
    void reject() override;

protected:
    void addToTranslationMap(QWidget* control, unsigned stringId);
    // The short explanation the control shows as its tooltip, in the language in use.
    void addToolTip(QWidget* control, unsigned stringId) { toolTipMap_.emplace_back(control, stringId); }
    void setTitleStringId(unsigned stringId) { titleStringId_ = stringId; }

private:
    static void applyText(QWidget* control, const QString& text);

    std::vector<std::pair<QWidget*, unsigned>> translationMap_;
    std::vector<std::pair<QWidget*, unsigned>> toolTipMap_;
    unsigned titleStringId_ = 0;
};

}  // namespace veltrano
