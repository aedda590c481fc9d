#pragma once

#include "gui/support/BaseDialog.h"

class QLabel;
class QPushButton;

namespace veltrano {

// The about box: program icon, product name and version, the copyright and licence, and the
// version of Qt the program runs on, with Qt's own about box.
class AboutDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);
    void setupTranslationMap() override;
    static QString versionText();
    // The copyright, licence and Qt lines in the language in use.
    QString legalText() const;

private:
    void retranslateLegal();

    QWidget* productName_;
    QWidget* okButton_;
    QLabel* legal_;
    QPushButton* aboutQt_;
};

}  // namespace veltrano
