/*
 * Turns an SE distance, and where asked a stroke length and a dead zone, into a signed offset that
 * the caller reads once the dialog is accepted. The constructor builds the form and fills the
 * combo box with package names; picking one looks its two distances up by that name and copies
 * them into the boxes, where they can still be edited. Nothing is computed before OK: accept()
 * checks for empty boxes, parses the texts and stores the results, so getOffset() gives 0 until
 * then.
 */
#include "CalcOffsetDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/config/SensorPackageList.h"
#include "gui/support/Prompter.h"
#include "gui/support/LanguageManager.h"
#include "gui/support/Platform.h"

namespace veltrano {

CalcOffsetDialog::CalcOffsetDialog(QWidget* parent, int includeStroke, double strokeLength, Prompter& prompter)
    : BaseDialog(parent), prompter_(prompter), includeStroke_(includeStroke), strokeLength_(strokeLength) {
    setWindowTitle(QStringLiteral("Calculate Offset"));
    auto* note = new QPlainTextEdit(this);
    note->setReadOnly(true);
    note->setMaximumHeight(60);
    note_ = note;
    packages_ = new QComboBox(this);
    packages_->setInsertPolicy(QComboBox::InsertAlphabetically);
    seDistance_ = new QLineEdit(this);
    strokeLengthBox_ = new QLineEdit(this);
    deadZone_ = new QLineEdit(this);
    packageLabel_ = new QLabel(QStringLiteral("Sensor Type"), this);
    seLabel_ = new QLabel(QStringLiteral("SE Distance"), this);
    strokeLabel_ = new QLabel(QStringLiteral("Stroke Length"), this);
    deadZoneLabel_ = new QLabel(QStringLiteral("Dead Zone"), this);
    // By reference, because the loop fills the member array that the layout and
    // setupTranslationMap() use.
    for (auto& unit : unitLabels_) unit = new QLabel(QStringLiteral("mm"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    okButton_ = ok;
    cancelButton_ = cancel;
    connect(ok, &QPushButton::clicked, this, &CalcOffsetDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CalcOffsetDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(note, 0, 0, 1, 3);
    layout->addWidget(packageLabel_, 1, 0);
    layout->addWidget(packages_, 1, 1, 1, 2);
    // The arrays run in parallel: index 0 to 2 lands in grid rows 2 to 4, under the note and the
    // package row, which leaves row 5 to the buttons.
    QWidget* labels[] = {seLabel_, strokeLabel_, deadZoneLabel_};
    QLineEdit* boxes[] = {seDistance_, strokeLengthBox_, deadZone_};
    for (int row = 0; row < 3; ++row) {
        layout->addWidget(labels[row], row + 2, 0);
        layout->addWidget(boxes[row], row + 2, 1);
        layout->addWidget(unitLabels_[row], row + 2, 2);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 5, 0, 1, 3);

    // A length of 0 leaves the box empty, so that requireText() asks for it when the stroke
    // counts.
    if (strokeLength_ != 0.0) strokeLengthBox_->setText(QString::asprintf("%01.01f", strokeLength_));
    strokeLengthBox_->setEnabled(includeStroke_ != 0);
    deadZone_->setEnabled(includeStroke_ != 0);
    translate();
    seDistance_->setFocus();
    seDistance_->selectAll();
    SensorPackageList list;
    std::string name;
    double se = 0.0, zone = 0.0;
    while (list.nextPackage(name, se, zone)) packages_->addItem(QString::fromStdString(name));
    // The insert policy concerns text the user enters, not addItem(), so the names are sorted
    // here.
    packages_->model()->sort(0);
    // The first item added to an empty combo box becomes the current one; this clears it, so no
    // package seems chosen.
    packages_->setCurrentIndex(-1);
    // Connected last: filling the list would otherwise call packageSelected() and put a package's
    // distances into the boxes unasked.
    connect(packages_, &QComboBox::currentIndexChanged, this, &CalcOffsetDialog::packageSelected);
}

void CalcOffsetDialog::setupTranslationMap() {
    setTitleStringId(185);
    addToTranslationMap(note_, 184);
    addToTranslationMap(packageLabel_, 215);
    addToTranslationMap(seLabel_, 186);
    addToTranslationMap(strokeLabel_, 142);
    addToTranslationMap(deadZoneLabel_, 187);
    for (QWidget* unit : unitLabels_) addToTranslationMap(unit, 141);
    addToTranslationMap(okButton_, 241);
    addToTranslationMap(cancelButton_, 120);
}

// Entries carry no data but their name, so the packages are walked again; of two with the same
// name the first one wins. A distance of 1.5 is shown as 1.500.
void CalcOffsetDialog::packageSelected() {
    if (packages_->currentIndex() < 0) return;
    std::string wanted = packages_->currentText().toStdString();
    SensorPackageList list;
    std::string name;
    double se = 0.0, zone = 0.0;
    while (list.nextPackage(name, se, zone)) {
        if (name != wanted) continue;
        seDistance_->setText(QString::asprintf("%01.03f", se));
        deadZone_->setText(QString::asprintf("%01.03f", zone));
        return;
    }
}

// Looks for empty text and nothing else. On failure the focus is left in the empty box, so the
// caller just returns.
bool CalcOffsetDialog::requireText(QLineEdit* box) {
    if (!box->text().isEmpty()) return true;
    prompter_.message(this, LanguageManager::instance().string(181));
    box->setFocus();
    box->selectAll();
    return false;
}

void CalcOffsetDialog::accept() {
    if (!requireText(seDistance_)) return;
    // The checks stop at the first empty box, so the user gets one message at a time.
    if (includeStroke_ == 1 && (!requireText(strokeLengthBox_) || !requireText(deadZone_))) return;
    const Platform& platform = Platform::instance();
    double se = platform.intlAtof(seDistance_->text().toUtf8().constData());
    strokeLength_ = platform.intlAtof(strokeLengthBox_->text().toUtf8().constData());
    if (includeStroke_ == 1) {
        double deadZone = platform.intlAtof(deadZone_->text().toUtf8().constData());
        // With a dead zone of 5, a stroke of 100 and an SE distance of 20 the offset is 125.
        offset_ = deadZone + strokeLength_ + se;
    } else {
        // The same SE distance of 20 alone gives -20.
        offset_ = se * -1.0;
    }
    BaseDialog::accept();
}

}  // namespace veltrano
