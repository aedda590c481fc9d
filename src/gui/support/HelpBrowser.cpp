/*
 * Keeps one help window for all callers: showGuide() creates it when there is none, loads the
 * guide and brings the window to the front. The tool buttons drive the text browser's history, and
 * the browser's signals in turn enable or disable back and forward. Captions come from
 * LanguageManager and are set again on each languageChanged.
 */
#include "HelpBrowser.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "LanguageManager.h"

namespace veltrano {

// Becomes null by itself when the window is destroyed, for instance together with its parent, so
// the next showGuide() makes a new one instead of using a dangling pointer.
QPointer<HelpBrowser> HelpBrowser::instance_;

HelpBrowser::HelpBrowser(QWidget* parent) : QDialog(parent, Qt::Window) {
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(true);
    auto button = [this](QStyle::StandardPixmap icon) {
        auto* made = new QToolButton(this);
        made->setIcon(style()->standardIcon(icon));
        made->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        made->setAutoRaise(true);
        return made;
    };
    back_ = button(QStyle::SP_ArrowBack);
    forward_ = button(QStyle::SP_ArrowForward);
    home_ = button(QStyle::SP_DirHomeIcon);
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(home_, &QToolButton::clicked, browser_, &QTextBrowser::home);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so its click arrives as rejected. Closing only hides
    // the window, which showGuide() can then show again.
    connect(buttons_, &QDialogButtonBox::rejected, this, &HelpBrowser::close);
    auto* bar = new QHBoxLayout;
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addWidget(home_);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(browser_, 1);
    layout->addWidget(buttons_);
    resize(820, 640);
    // Sets the first captions directly, because the signal connected next reports only later
    // changes.
    retranslate();
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this, &HelpBrowser::retranslate);
}

HelpBrowser* HelpBrowser::showGuide(const QString& file, QWidget* parent) {
    // The parent counts only here; a window that already exists keeps the one it was made with.
    if (!instance_) instance_ = new HelpBrowser(parent);
    instance_->browser_->setSource(QUrl::fromLocalFile(file));
    instance_->show();
    instance_->raise();
    instance_->activateWindow();
    return instance_;
}

void HelpBrowser::retranslate() {
    const auto& language = LanguageManager::instance();
    setWindowTitle(language.string(406));
    back_->setText(language.string(409));
    forward_->setText(language.string(410));
    home_->setText(language.string(411));
}

}  // namespace veltrano
