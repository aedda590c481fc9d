#pragma once

#include "contracts/BaseDialog.h"

namespace veltrano {

// The about box: program icon, product name and version.
class AboutDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);
    void setupTranslationMap() override;
    static QString versionText();

private:
    QWidget* productName_;
    QWidget* okButton_;
};

}  // namespace veltrano
