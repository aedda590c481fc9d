/*
 * Declares a page that holds no values of its own: its two value overrides are empty, and
 * selectTab passes that work to the data page.
 */
#pragma once

#include "SensorPage.h"

class QTabWidget;

namespace veltrano {

class Prompter;
class TempCompDataPage;

// The temperature-compensation page: a tab holding the table page.
class TempCompPage : public SensorPage {
    Q_OBJECT
public:
    explicit TempCompPage(Prompter& prompter);
    void makeDialog(QWidget* parent, SensorComm* data) override;
    void getCurrentValues() override {}
    void setNewValues() override {}
    void selectTab(int index);
    TempCompDataPage* dataPage() const { return dataPage_; }

private:
    void retranslateTab();

    QTabWidget* tabs_;
    TempCompDataPage* dataPage_;
    // Stays -1 until the first selectTab, which therefore skips setNewValues.
    int current_ = -1;
    int notFirst_ = 1;
};

}  // namespace veltrano
