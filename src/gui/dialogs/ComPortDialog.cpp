/*
 * Offers the mapped serial ports and the device links of a folder, and turns the entry picked or
 * the text typed into a port number. The constructor fills the list in a fixed order: the combined
 * port map, the wording of the user's own ports, the links that no number reaches, and last the
 * selection of the current port. On OK chosenPort() resolves the text; a failure shows a message
 * under the list and keeps the dialog open, a success stores the number for selectedPort().
 */
#include "ComPortDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "SerialDevicesDialog.h"
#include "gui/support/UserPorts.h"
#include "gui/support/LanguageManager.h"
#include "gui/support/SerialPortComboBox.h"
#include "core/serial/PortMap.h"
#include "core/text/TextFormat.h"

namespace veltrano {

namespace {

// Entries for a device path without a number yet keep the path here; their number is 0.
constexpr int kPathRole = Qt::UserRole + 1;

}  // namespace

ComPortDialog::ComPortDialog(QWidget* parent, int port, const QString& stableNamesFolder)
    : BaseDialog(parent), port_(port) {
    setWindowTitle(QStringLiteral("Select Communications Port"));
    portList_ = new SerialPortComboBox(this);
    setControlId(portList_, 1001);
    portList_->setMinimumWidth(480);
    portList_->setEditable(true);
    // Enter in the editable box must not add the typed text as an entry: it would have neither
    // number nor path, and chosenPort() would find it and return 0.
    portList_->setInsertPolicy(QComboBox::NoInsert);
    problem_ = new QLabel(this);
    problem_->setWordWrap(true);
    problem_->hide();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* devices = new QPushButton(QStringLiteral("Device Manager"), this);
    ok->setDefault(true);
    setControlId(ok, 1);
    setControlId(cancel, 2);
    setControlId(devices, 3);
    okButton_ = ok;
    cancelButton_ = cancel;
    devicesButton_ = devices;
    connect(ok, &QPushButton::clicked, this, &ComPortDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ComPortDialog::reject);
    connect(devices, &QPushButton::clicked, this, &ComPortDialog::showDevices);
    // A change of the text hides the message, which was about the earlier text; problem() is then
    // empty again.
    connect(portList_, &QComboBox::currentTextChanged, problem_, &QLabel::hide);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(devices);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(portList_);
    layout->addWidget(problem_);
    layout->addLayout(buttons);

    // The list has to be filled before nameUserPorts(), which finds the entries by their number.
    portList_->init(UserPorts::combinedMap());
    nameUserPorts();
    listStableNames(stableNamesFolder);
    portList_->selectPort(port_);
    translate();
}

// The list calls every port of the map beyond the fixed table "mapped in settings"; the user's
// own are kept in the profile instead.
void ComPortDialog::nameUserPorts() {
    PortMap settings;
    settings.loadFromSettings();
    const QMap<int, QString> ports = UserPorts::load(settings);
    const QString own = LanguageManager::instance().string(503);
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        int index = portList_->findData(it.key());
        // Path and wording go in through one arg() call, so a percent sign and digit inside a path
        // are not taken for a placeholder. Port 12 on /dev/ttyUSB3 begins "COM12  /dev/ttyUSB3".
        if (index >= 0) portList_->setItemText(index, QStringLiteral("COM%1  %2  (%3)").arg(it.key()).arg(it.value(), own));
    }
}

// The names below the folder are links to the devices; each stays the same adapter wherever it
// is plugged in. A name already reached by a number is in the list with its number.
void ComPortDialog::listStableNames(const QString& folder) {
    PortMap map = UserPorts::combinedMap();
    // System is needed because QDir does not count device files as plain files. A folder that does
    // not exist gives an empty list, and nothing is added.
    const QFileInfoList links = QDir(folder).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : links) {
        QString path = link.absoluteFilePath();
        if (map.numberOf(path.toStdString())) continue;
        QString target = link.symLinkTarget();
        // An entry that is no link has an empty target and is shown by its path alone.
        QString text = target.isEmpty() ? path : QStringLiteral("%1  (%2)").arg(path, target);
        portList_->addItem(text, 0);
        portList_->setItemData(portList_->count() - 1, path, kPathRole);
    }
}

void ComPortDialog::setupTranslationMap() {
    setTitleStringId(107);
    addToTranslationMap(okButton_, 241);
    addToTranslationMap(cancelButton_, 120);
    addToTranslationMap(devicesButton_, 391);
    portList_->setToolTip(LanguageManager::instance().string(501));
}

// isHidden() tells whether the label itself was hidden, so this also works while the dialog is not
// on screen.
QString ComPortDialog::problem() const { return problem_->isHidden() ? QString() : problem_->text(); }

// An entry of the list, a COM number ("COM5", "5"), or a device path.
std::optional<int> ComPortDialog::chosenPort() {
    QString text = portList_->currentText().trimmed();
    // findText() compares whole entries and minds case, so a typed "com5" falls through to the
    // pattern below.
    int index = portList_->findText(text);
    if (index >= 0) {
        QString path = portList_->itemData(index, kPathRole).toString();
        if (path.isEmpty()) return portList_->itemData(index).toInt();
        // From here a listed link is treated like a path typed by hand; the visible text would not
        // do, as it may also hold the target.
        text = path;
    }
    // Takes one to three digits with or without COM in front: "com7" and "007" both give 7, while
    // "COM 7" with a blank does not match and goes on to parseTarget().
    static const QRegularExpression numbered(QStringLiteral("^(?:COM)?(\\d{1,3})$"), QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch match = numbered.match(text);
    if (match.hasMatch()) {
        int number = match.captured(1).toInt();
        if (number >= 1 && number <= PortMap::kHighestNumber) return number;
        // A number out of range, such as COM0, ends here and is not tried as a device path.
        return std::nullopt;
    }
    auto target = PortMap::parseTarget(text.toStdString());
    if (!target || target->kind != PortTarget::Kind::Device) return std::nullopt;
    return UserPorts::numberFor(text);
}

void ComPortDialog::accept() {
    std::optional<int> chosen = chosenPort();
    if (!chosen) {
        std::string typed = portList_->currentText().trimmed().toStdString();
        problem_->setText(QString::fromStdString(
            TextFormat::format(LanguageManager::instance().string(502).toStdString(), {typed})));
        problem_->show();
        return;
    }
    // Set nowhere else after construction, so Cancel or a refused text leaves the port the caller
    // passed in.
    port_ = *chosen;
    BaseDialog::accept();
}

void ComPortDialog::showDevices() {
    SerialDevicesDialog devices(this);
    devices.exec();
}

}  // namespace veltrano
