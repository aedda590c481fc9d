/*
 * Builds the about box and fills in its texts. The constructor creates the widgets, gives them
 * control ids, lays them out, sets the version and finally calls translate. setupTranslationMap
 * ties the title, product name and OK button to string ids, while retranslateLegal composes the
 * lines that need arguments.
 */
#include "AboutDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "gui/support/AppIcons.h"
#include "gui/support/LanguageManager.h"
#include "core/text/ProgramVersion.h"

namespace veltrano {

namespace {
// The years of the copyright, as the package's copyright file states them.
constexpr const char* kCopyrightYears = "2026";
}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(QStringLiteral("About Karsholt Veltrano"));
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcons::programIcon().pixmap(48, 48));
    setControlId(icon, 1040);
    auto* product = new QLineEdit(this);
    auto* version = new QLineEdit(this);
    for (QLineEdit* box : {product, version}) {
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignCenter);
        box->setMinimumWidth(220);
    }
    setControlId(product, 1038);
    setControlId(version, 1039);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    // AboutDialog::accept is what closes the box; the id is just the number the control is looked
    // up by.
    setControlId(ok, 1);
    connect(ok, &QPushButton::clicked, this, &AboutDialog::accept);
    productName_ = product;
    okButton_ = ok;
    legal_ = new QLabel(this);
    legal_->setWordWrap(true);
    legal_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    aboutQt_ = new QPushButton(this);
    // Keeps Enter on the OK button even while this one has the focus; in a dialog Qt makes push
    // buttons auto-default otherwise.
    aboutQt_->setAutoDefault(false);
    connect(aboutQt_, &QPushButton::clicked, this, [this] { QApplication::aboutQt(); });

    auto* layout = new QGridLayout(this);
    // The icon spans the rows of both text boxes, and the legal text and the button row below span
    // both columns.
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignCenter);
    layout->addWidget(product, 0, 1);
    layout->addWidget(version, 1, 1);
    layout->addWidget(legal_, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(aboutQt_);
    buttons->addStretch();
    layout->addLayout(buttons, 3, 0, 1, 2);

    QWidget* versionBox = getControl(1039);
    // The cast gives null for anything but a QLineEdit, and the text is then simply not set.
    if (auto* edit = qobject_cast<QLineEdit*>(versionBox)) edit->setText(versionText());
    freeControl(versionBox);
    // Comes last because setupTranslationMap and retranslateLegal use the widget members, which
    // have no value until the code above assigns them.
    translate();
}

QString AboutDialog::versionText() {
    // Major 1 and minor 6 give "1.06"; without the padding it would read "1.6", the same as a
    // minor number of 60 cut short.
    return QString::asprintf("%01d.%02d", ProgramVersion::major(), ProgramVersion::minor());
}

void AboutDialog::setupTranslationMap() {
    setTitleStringId(218);
    addToTranslationMap(productName_, 100);
    addToTranslationMap(okButton_, 241);
    // These texts are put together from several strings and arguments, so one string id in the map
    // could not describe them.
    retranslateLegal();
}

void AboutDialog::retranslateLegal() {
    LanguageManager& language = LanguageManager::instance();
    // qVersion is the Qt library loaded at run time and QT_VERSION_STR the one compiled against;
    // the two can differ when Qt is linked dynamically.
    legal_->setText(language.format(CatalogueMessage(516, {std::string(kCopyrightYears)})) + "\n" +
                    language.string(517) + "\n" +
                    language.format(CatalogueMessage(518, {std::string(qVersion()), std::string(QT_VERSION_STR)})));
    aboutQt_->setText(language.string(519));
}

QString AboutDialog::legalText() const { return legal_->text(); }

}  // namespace veltrano
