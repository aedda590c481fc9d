#pragma once

#include <QDialog>
#include <QPointer>

class QDialogButtonBox;
class QTextBrowser;
class QToolButton;

namespace veltrano {

// The user guide shown inside the program, so that help works on any machine, with or
// without a desktop browser: one window with back, forward and home; links to other sites
// open in the desktop's browser.
class HelpBrowser : public QDialog {
    Q_OBJECT
public:
    // Shows `file` in the help window, made the first time (a child of `parent`).
    static HelpBrowser* showGuide(const QString& file, QWidget* parent);
    // The help window, when it exists.
    static HelpBrowser* instance() { return instance_.data(); }

    QTextBrowser* browser() const { return browser_; }

private:
    explicit HelpBrowser(QWidget* parent);
    void retranslate();

    static QPointer<HelpBrowser> instance_;
    QTextBrowser* browser_;
    QToolButton* back_;
    QToolButton* forward_;
    QToolButton* home_;
    QDialogButtonBox* buttons_;
};

}  // namespace veltrano
