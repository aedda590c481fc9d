/*
 * Builds a small dialog whose constructor does nearly all the work: it creates the widgets,
 * numbers them, lays them out and fills in the version. The product name and the OK button are
 * kept in members because setupTranslationMap registers them later by string id, so both are set
 * before translate() is called.
 */
#include "AboutDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "AppIcons.h"
#include "core/text/ProgramVersion.h"

namespace veltrano {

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
    setControlId(ok, 1);
    connect(ok, &QPushButton::clicked, this, &AboutDialog::accept);
    productName_ = product;
    okButton_ = ok;

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignCenter);
    layout->addWidget(product, 0, 1);
    layout->addWidget(version, 1, 1);
    layout->addWidget(ok, 2, 0, 1, 2, Qt::AlignCenter);

    QWidget* versionBox = getControl(1039);
    // The box is looked up by the number given above, and the cast yields null for anything but a
    // line edit, which leaves the text unset.
    if (auto* edit = qobject_cast<QLineEdit*>(versionBox)) edit->setText(versionText());
    freeControl(versionBox);
    translate();
}

QString AboutDialog::versionText() {
    // The minor number is padded to two digits: 2 and 5 give "2.05".
    return QString::asprintf("%01d.%02d", ProgramVersion::major(), ProgramVersion::minor());
}

void AboutDialog::setupTranslationMap() {
    setTitleStringId(218);
    addToTranslationMap(productName_, 100);
    addToTranslationMap(okButton_, 241);
}

}  // namespace veltrano
