/*
 * Wraps the data page in a tab widget and calls its setNewValues and getCurrentValues as the tab
 * is selected. The constructor builds both widgets, makeDialog then adds the tab and selects it,
 * and a language change renames it.
 */
#include "TempCompPage.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "TempCompDataPage.h"
#include "gui/support/LanguageManager.h"

namespace veltrano {

TempCompPage::TempCompPage(Prompter& prompter) {
    tabs_ = new QTabWidget(this);
    setControlId(tabs_, 1055);
    dataPage_ = new TempCompDataPage(prompter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(tabs_);
    retranslateTab();
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this, &TempCompPage::retranslateTab);
}

void TempCompPage::makeDialog(QWidget* parent, SensorComm* data) {
    SensorPage::makeDialog(parent, data);
    dataPage_->SensorPage::makeDialog(tabs_, data);
    tabs_->addTab(dataPage_, LanguageManager::instance().string(252));
    notFirst_ = 0;
    selectTab(0);
}

// The constructor calls this before makeDialog has added a tab, hence the count check.
void TempCompPage::retranslateTab() {
    if (tabs_->count() > 0) tabs_->setTabText(0, LanguageManager::instance().string(252));
}

// The call from the first makeDialog runs neither setNewValues nor getCurrentValues; later calls
// run both, in that order.
void TempCompPage::selectTab(int index) {
    if (current_ != -1) dataPage_->setNewValues();
    tabs_->setCurrentIndex(index);
    dataPage_->show();
    if (notFirst_ == 1) dataPage_->getCurrentValues();
    else notFirst_ = 1;
    current_ = index;
}

}  // namespace veltrano
