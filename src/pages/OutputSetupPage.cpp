/*
 * Shows how the sensor formats its output and writes the user's changes back. getCurrentValues
 * forgets the earlier readings and starts a read sequence whose replies decode puts into the
 * controls; apply checks the entries, then starts a write sequence whose field texts come from
 * encode. Both directions share the resolution in millimetres, so 'A' has to be handled before the
 * fields converted with it. The values read are kept beside the controls as a baseline, which
 * tells a changed direction, resolution or offset from an untouched one, and writesDone moves that
 * baseline forward.
 */
#include "OutputSetupPage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cfloat>
#include <cmath>

#include "LinkOwnership.h"
#include "MainWindowMessages.h"
#include "PasswordDialog.h"
#include "UnlockPassword.h"
#include "contracts/LanguageManager.h"
#include "contracts/Prompter.h"
#include "core/comm/HexValue.h"
#include "core/comm/SensorComm.h"
#include "core/fields/FieldCatalogue.h"
#include "core/fields/FieldCodec.h"
#include "core/text/TextFormat.h"
#include "tools/CalcOffsetDialog.h"

namespace veltrano {

namespace {

constexpr double kUnread = DBL_MAX;  // a value not read from the sensor yet
// In micrometres and in the order the box lists them. Selection goes by value, not by position.
const int kResolutions[] = {5, 10, 50, 100, 20, 2, 1};

QString text(int id) { return LanguageManager::instance().string(id); }

}  // namespace

// The controls must exist before they are filled and translated. The box entries are not in the
// translation map, so a language change has to refill them separately.
OutputSetupPage::OutputSetupPage(Prompter& prompter) : prompter_(prompter) {
    buildControls();
    fillChoices();
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this, &OutputSetupPage::fillChoices);
    translate();
}

// Looks the id up with find, so an unknown one gives nullptr and adds no empty entry to the map.
QRadioButton* OutputSetupPage::radio(int controlId) const {
    auto found = radios_.find(controlId);
    return found == radios_.end() ? nullptr : found->second;
}

void OutputSetupPage::buildControls() {
    auto label = [this](int id, const char* fallback) {
        auto* created = new QLabel(QString::fromLatin1(fallback), this);
        labels_[id] = created;
        return created;
    };
    auto choice = [this](int id) {
        auto* combo = new QComboBox(this);
        setControlId(combo, id);
        connect(combo, &QComboBox::activated, this, &OutputSetupPage::enableApply);  // the user's choices only
        return combo;
    };
    dataFormat_ = new QGroupBox(QStringLiteral("Data Format"), this);
    dataBits_ = choice(1004);
    outputCode_ = choice(1006);
    direction_ = choice(1008);
    measurementMode_ = choice(1010);
    resolution_ = choice(1012);
    errorSkip_ = new QLineEdit(this);
    setControlId(errorSkip_, 1014);
    errorSkip_->setMaxLength(3);
    // The validator still lets 256 to 999 be typed; checkEntries refuses those.
    errorSkip_->setValidator(new QIntValidator(0, 999, errorSkip_));
    errorSkip_->setEnabled(false);
    // textChanged also fires when the code fills or clears the box. valuesLoaded_ stays 0 until a
    // sequence has finished, so a read does not enable Apply this way.
    connect(errorSkip_, &QLineEdit::textChanged, this, [this] {
        if (valuesLoaded_ == 1) enableApply();
    });
    unlock_ = new QPushButton(QStringLiteral("Unlock"), this);
    setControlId(unlock_, 1019);
    connect(unlock_, &QPushButton::clicked, this, &OutputSetupPage::unlock);

    auto* format = new QGridLayout(dataFormat_);
    format->addWidget(label(1003, "Data Bits"), 0, 0);
    format->addWidget(dataBits_, 1, 0);
    format->addWidget(label(1005, "Format"), 0, 1);
    format->addWidget(outputCode_, 1, 1);
    format->addWidget(label(1007, "Measurement Direction"), 2, 0);
    format->addWidget(direction_, 3, 0);
    format->addWidget(label(1009, "Measurement Mode"), 2, 1);
    format->addWidget(measurementMode_, 3, 1);
    format->addWidget(label(1011, "Resolution"), 4, 0);
    format->addWidget(resolution_, 5, 0);
    format->addWidget(label(1013, "Error Skip Count"), 4, 1);
    auto* skipRow = new QHBoxLayout;
    skipRow->addWidget(errorSkip_);
    skipRow->addWidget(unlock_);
    skipRow->addStretch();
    format->addLayout(skipRow, 5, 1);

    advanced_ = new QGroupBox(QStringLiteral("Advanced Measurement Setup"), this);
    // Builds one box of exclusive radio buttons. The control id serves as the key in radios_ and
    // as the button's id in its group. The box is a child of advanced_, so hiding that hides all
    // three groups.
    auto group = [this](const char* title, QButtonGroup*& buttons, std::initializer_list<std::pair<int, const char*>> items) {
        auto* box = new QGroupBox(QString::fromLatin1(title), advanced_);
        auto* column = new QVBoxLayout(box);
        buttons = new QButtonGroup(this);
        for (const auto& [id, caption] : items) {
            auto* button = new QRadioButton(QString::fromLatin1(caption), box);
            setControlId(button, id);
            radios_[id] = button;
            buttons->addButton(button, id);
            column->addWidget(button);
        }
        column->addStretch();
        return box;
    };
    magnets_ = group("Number of Magnets", magnetGroup_, {{1017, "1 Magnet"}, {1018, "2 Magnets"}});
    extension_ = group("Extension", extensionGroup_, {{1021, "No Extension"}, {1022, "Parity"}, {1023, "Temperature"}});
    measurement_ = group("Measurement Mode", measurementGroup_,
                         {{1025, "Normal Position Output"}, {1026, "Differential Position"}, {1027, "Velocity"}});
    // clicked comes from the user, not from setChecked, so showing the values read does not enable
    // Apply.
    for (int id : {1017, 1018, 1021, 1022, 1023})
        connect(radios_[id], &QRadioButton::clicked, this, &OutputSetupPage::enableApply);
    // The measurement mode also decides which number of magnets is allowed, so the pair is brought
    // into line before Apply is enabled.
    for (int id : {1025, 1026, 1027})
        connect(radios_[id], &QRadioButton::clicked, this, [this] {
            coupleMagnets();
            enableApply();
        });
    auto* advancedRow = new QHBoxLayout(advanced_);
    advancedRow->addWidget(magnets_);
    advancedRow->addWidget(extension_);
    advancedRow->addWidget(measurement_);

    apply_ = new QPushButton(QStringLiteral("Apply Changes"), this);
    setControlId(apply_, 1028);
    apply_->setEnabled(false);
    apply_->setMinimumHeight(36);
    connect(apply_, &QPushButton::clicked, this, &OutputSetupPage::apply);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(10, 10, 10, 10);
    page->addWidget(dataFormat_);
    page->addWidget(advanced_);
    auto* applyRow = new QHBoxLayout;
    applyRow->addStretch();
    applyRow->addWidget(apply_);
    applyRow->addStretch();
    page->addLayout(applyRow);
    page->addStretch();
}

void OutputSetupPage::fillChoices() {
    // Replaces the entries but keeps the choice by its value, since the captions change with the
    // language. Signals are blocked so that the refill does not look like a change of selection.
    auto refill = [](QComboBox* combo, const std::vector<std::pair<QString, int>>& entries) {
        QSignalBlocker quiet(combo);
        int selected = combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
        bool hadSelection = combo->currentIndex() >= 0;
        combo->clear();
        for (const auto& [caption, value] : entries) combo->addItem(caption, value);
        // Adding the first entry to an empty box selects it, so a box without a choice has to be
        // set back to -1. With 10 micrometres chosen, findData finds index 1 again.
        combo->setCurrentIndex(hadSelection ? combo->findData(selected) : -1);
    };
    refill(dataBits_, {{QStringLiteral("24"), 24}, {QStringLiteral("25"), 25}});
    refill(outputCode_, {{text(171), 0}, {text(172), 1}});
    refill(direction_, {{text(129), 0}, {text(128), 1}});
    refill(measurementMode_, {{text(132), 0}, {text(130), 1}});
    std::vector<std::pair<QString, int>> resolutions;
    // The caption is in millimetres while the data stays in micrometres: 5 is shown as 0.005 and
    // the unit text.
    for (int micrometres : kResolutions)
        resolutions.emplace_back(QString::asprintf("%01.03f %s", micrometres * 0.001, text(175).toUtf8().constData()),
                                 micrometres);
    refill(resolution_, resolutions);
}

void OutputSetupPage::setupTranslationMap() {
    addToTranslationMap(dataFormat_, 122);
    const std::pair<int, int> labelTexts[] = {{1003, 169}, {1005, 173}, {1007, 174}, {1009, 127}, {1011, 140}, {1013, 176}};
    for (const auto& [id, stringId] : labelTexts) addToTranslationMap(labels_[id], stringId);
    addToTranslationMap(unlock_, 179);
    addToTranslationMap(advanced_, 153);
    addToTranslationMap(magnets_, 177);
    addToTranslationMap(extension_, 178);
    addToTranslationMap(measurement_, 127);
    const std::pair<int, int> radioTexts[] = {{1017, 155}, {1018, 156}, {1021, 162}, {1022, 163},
                                              {1023, 164}, {1025, 157}, {1026, 158}, {1027, 159}};
    for (const auto& [id, stringId] : radioTexts) addToTranslationMap(radios_[id], stringId);
    addToTranslationMap(apply_, 180);
    const std::pair<QWidget*, int> toolTips[] = {{dataBits_, 489}, {outputCode_, 490}, {direction_, 491},
                                                 {measurementMode_, 492}, {resolution_, 493}, {errorSkip_, 494},
                                                 {unlock_, 495}, {apply_, 496}};
    for (const auto& [control, stringId] : toolTips) addToolTip(control, stringId);
    const std::pair<int, int> choiceToolTips[] = {{1017, 383}, {1018, 383}, {1021, 384}, {1022, 384},
                                                  {1023, 384}, {1025, 385}, {1026, 385}, {1027, 385}};
    for (const auto& [id, stringId] : choiceToolTips) addToolTip(radios_[id], stringId);
}

void OutputSetupPage::enableApply() { apply_->setEnabled(true); }

// Differential position goes with two magnets, the other modes with one. The matching button is
// checked and the other disabled, so the user cannot make a pair that does not belong together.
void OutputSetupPage::coupleMagnets() {
    bool differential = radios_[1026]->isChecked();
    radios_[1017]->setEnabled(!differential);
    radios_[1018]->setEnabled(differential);
    radios_[differential ? 1018 : 1017]->setChecked(true);
}

void OutputSetupPage::clearSelections() {
    for (QComboBox* combo : {dataBits_, outputCode_, direction_, measurementMode_, resolution_}) combo->setCurrentIndex(-1);
    errorSkip_->clear();
    for (QButtonGroup* buttons : {magnetGroup_, extensionGroup_, measurementGroup_}) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted while the buttons are cleared.
        buttons->setExclusive(false);
        for (QAbstractButton* button : buttons->buttons()) button->setChecked(false);
        buttons->setExclusive(true);
    }
}

// ------------------------------------------------------------------ reading

void OutputSetupPage::getCurrentValues() {
    startSequence();
    setBusyCursor(1);
    showStatus(121);
    // Until a reply replaces these marks valuesRead is false, so after a read that broke off Apply
    // refuses to calculate from old numbers.
    gradient_ = offset_ = resolutionMm_ = length_ = kUnread;
    // No entry has this value, so it cannot pass for an unchanged resolution.
    resolutionRead_ = -1;
    offsetEdited_ = false;
    mode_ = Reading;
    // Must come before clearSelections, because clearing the skip count fires textChanged.
    valuesLoaded_ = parityRead_ = modeBitRead_ = 0;
    clearSelections();
    advanced_->setVisible(comm()->getSensorType() == 2);
    runFields(FieldSequence::reading(FieldCatalogue::outputReadFields(comm()->getSensorType())));
}

// Leaving ends a read under way; an Apply goes on to its store first.
void OutputSetupPage::setNewValues() { leaveSequence(); }

void OutputSetupPage::decode(char field, const std::string& reply) {
    switch (field) {
    // Bit 0x01 is the direction, 0x02 the output code and 0x08 the measurement mode. Flags of 0x4B
    // set all three to 1 and leave 0x40 as the multiplier bits.
    case 'D': {
        FieldCodec::DataFormat format = FieldCodec::decodeDataFormat(reply);
        selectComboItemByData(dataBits_, static_cast<int>(format.dataBits));
        selectComboItemByData(outputCode_, (format.flags & 0x02) ? 1 : 0);
        directionRead_ = format.flags & 0x01;
        selectComboItemByData(direction_, directionRead_);
        modeBitRead_ = (format.flags & 0x08) ? 1 : 0;
        selectComboItemByData(measurementMode_, modeBitRead_);
        // These two bits have no control on the page. They are kept so that encode can send them
        // back unchanged and the offset is converted with them.
        multiplierBits_ = static_cast<unsigned char>(format.flags & 0xC0);
        // The box shows the count as a decimal byte: what Apply reads back as decimal.
        errorSkip_->setText(QString::number(hexToValue(format.errorSkipText)));
        break;
    }
    case 'A':
        // The reply is in micrometres: 10 selects the entry with data 10 and makes resolutionMm_
        // 0.01.
        resolutionRead_ = static_cast<int>(FieldCodec::atoi(reply));
        selectComboItemByData(resolution_, resolutionRead_);
        resolutionMm_ = resolutionRead_ * 0.001;
        break;
    // The reply counts hundredths, so 280000 becomes a gradient of 2800.
    case 'U': gradient_ = FieldCodec::atoi(reply) * 0.01; break;
    case 'N':
        // The raw count is kept beside the length so that an untouched offset can go back exactly.
        // The conversion needs the resolution from 'A', which therefore has to be read first.
        offsetCountsRead_ = FieldCodec::decodeOffsetCounts(reply);
        offset_ = FieldCatalogue::countsToLength(offsetCountsRead_, resolutionMm_);
        break;
    case 'L': length_ = FieldCodec::lengthMm(reply); break;
    case 'K': {
        // The first two characters are the extension and the next two the mode: "0102" selects
        // parity and velocity. The min keeps substr from throwing when the reply is shorter than
        // two characters.
        int modeValue = static_cast<int>(FieldCodec::atoi(reply.substr(std::min<size_t>(2, reply.size()), 2)));
        int extensionValue = static_cast<int>(FieldCodec::atoi(reply.substr(0, 2)));
        // A value outside 0 to 2 checks no button, and checkEntries then asks for a choice before
        // anything is written.
        if (modeValue >= 0 && modeValue <= 2) radios_[1025 + modeValue]->setChecked(true);
        // Has to follow the mode button, from which it takes the number of magnets.
        coupleMagnets();
        if (extensionValue >= 0 && extensionValue <= 2) radios_[1021 + extensionValue]->setChecked(true);
        parityRead_ = extensionValue == 1 ? 1 : 0;
        break;
    }
    default: break;
    }
}

// What was written is now what the sensor holds.
void OutputSetupPage::writesDone() {
    // From here on a failure concerns the storing step and no longer a single field, which fail
    // needs to know for its message.
    mode_ = Storing;
    // The next Apply compares with these. After a change from 5 to 10 micrometres, a second Apply
    // at 10 sends the count just written and does not convert the offset again.
    resolutionRead_ = resolutionWritten_;
    offsetCountsRead_ = offsetCountsWritten_;
    offsetEdited_ = false;
    directionRead_ = static_cast<unsigned char>(getComboItemData(direction_));
    modeBitRead_ = getComboItemData(measurementMode_);
    parityRead_ = radios_[1022]->isChecked() ? 1 : parityRead_;
}

// The user reads that an Apply's change was not stored before the page counts as left, so
// also before the program ends when it is closing.
void OutputSetupPage::fail(int stringId, char field) {
    setBusyCursor(0);
    setStatusText(stringId, {static_cast<long long>(static_cast<unsigned char>(field))});
    postStatusText();
    // A failed read has changed nothing in the sensor, so the status line is enough. While
    // storing, no field is to blame and 0 is passed in its place.
    if (mode_ != Reading)
        prompter_.message(MainWindowMessages::mainWindowWidget(),
                          LanguageManager::instance().format(notStoredMessage(mode_ == Storing ? 0 : field)));
    stopSequence();
}

// Ends a sequence that went through. The controls now agree with the sensor, so Apply waits for
// the next change, and setting valuesLoaded_ lets an edit of the skip count enable it again.
void OutputSetupPage::finishSequence(int statusId) {
    setBusyCursor(0);
    stopSequence();
    showStatus(statusId);
    apply_->setEnabled(false);
    valuesLoaded_ = 1;
}

// ------------------------------------------------------------------ applying

bool OutputSetupPage::valuesRead() const {
    // Exact comparison is right here, because the mark is assigned and never calculated.
    return gradient_ != kUnread && offset_ != kUnread && resolutionMm_ != kUnread && length_ != kUnread;
}

// Shows the message and puts the user at the entry concerned. It returns false every time, so that
// a check can refuse and leave in one statement; focus may be null.
bool OutputSetupPage::refuse(int stringId, QWidget* focus) {
    prompter_.message(MainWindowMessages::mainWindowWidget(), text(stringId));
    if (focus) {
        focus->setFocus();
        if (auto* box = qobject_cast<QLineEdit*>(focus)) box->selectAll();
    }
    return false;
}

// Gives the position of the checked button counted from firstId, or -1 if none is checked. With
// 1021 and a count of 3, button 1023 gives 2.
int OutputSetupPage::checkedValue(int firstId, int count) const {
    for (int i = 0; i < count; ++i)
        if (radios_.at(firstId + i)->isChecked()) return i;
    return -1;
}

// Runs the plain checks before the dialogs, so the user is not questioned about entries that would
// be refused anyway. A newly calculated offset goes only into newOffset; the page's own offset
// stays as it was in case a later check stops the Apply.
bool OutputSetupPage::checkEntries(NewOffset* newOffset) {
    for (QComboBox* combo : {dataBits_, outputCode_, direction_, measurementMode_, resolution_})
        if (combo->currentIndex() < 0) return refuse(181, combo);
    if (errorSkip_->text().isEmpty()) return refuse(181, errorSkip_);
    // The count has to fit one byte, which the three digits of the box do not ensure.
    if (errorSkip_->text().toInt() > 255) return refuse(302, errorSkip_);
    int type = comm()->getSensorType();
    // Only type 2 shows these groups. On other types their buttons stay unchecked, and the check
    // would refuse every Apply.
    if (type == 2) {
        if (checkedValue(1017, 2) < 0) return refuse(181, radios_[1017]);
        if (checkedValue(1021, 3) < 0) return refuse(181, radios_[1021]);
        if (checkedValue(1025, 3) < 0) return refuse(181, radios_[1025]);
    }
    int directionValue = getComboItemData(direction_);
    int modeValue = getComboItemData(measurementMode_);
    // Type 0 takes no resolution below 10 micrometres and no measurement mode 1.
    if (type == 0) {
        if (getComboItemData(resolution_) < 10) return refuse(182, resolution_);
        if (modeValue == 1) return refuse(183, measurementMode_);
    }
    if (directionValue == 1 && modeValue == 1) return refuse(242, measurementMode_);
    // An offset belongs to its direction, so a changed direction needs a new one, worked out from
    // the length read. Cancelling the dialog cancels the whole Apply.
    if (directionValue != directionRead_) {
        CalcOffsetDialog offset(MainWindowMessages::mainWindowWidget(), directionValue == 1 ? 1 : 0, length_, prompter_);
        if (offset.exec() != QDialog::Accepted) return false;
        newOffset->calculated = true;
        newOffset->millimetres = offset.getOffset();
    }
    // Comes after the direction dialog, so that the offset tested is the one that would be sent.
    if (!offsetFits(*newOffset)) return false;
    // Both questions are asked only when the setting is being switched on; one the sensor already
    // had passes without asking.
    if (parityRead_ == 0 && radios_[1022]->isChecked() && prompter_.yesNo(this, text(264)) == Prompter::No) return false;
    if (modeBitRead_ == 0 && modeValue == 1 && prompter_.yesNo(this, text(265)) == Prompter::No) return false;
    return true;
}

// An offset that must be converted anew (a new one, or the one read at a new resolution) has
// to fit the 24 bits of "N"; otherwise it would reach the sensor cut to its low bits.
bool OutputSetupPage::offsetFits(const NewOffset& newOffset) {
    int resolution = getComboItemData(resolution_);
    bool edited = newOffset.calculated || offsetEdited_;
    if (!edited && resolution == resolutionRead_) return true;  // the count read goes back as it was
    // The new offset is not in offset_ yet, because apply takes it over only after all the checks.
    double millimetres = newOffset.calculated ? newOffset.millimetres : offset_;
    if (FieldCatalogue::offsetFits(millimetres, resolution * 0.001, multiplierBits_)) return true;
    prompter_.message(MainWindowMessages::mainWindowWidget(),
                      QString::fromStdString(TextFormat::format(text(310).toStdString(),
                                                                {QString::asprintf("%.3f", millimetres).toStdString(),
                                                                 text(149).toStdString()})));
    resolution_->setFocus();
    return false;
}

void OutputSetupPage::apply() {
    if (sequenceRunning()) return;  // a read or write is under way
    // "S" and "N" derive from the gradient, offset and resolution read from the sensor: never
    // from values that were not read.
    if (!valuesRead()) {
        showStatus(300);
        return;
    }
    // The checks may ask the user; meanwhile the link can change hands (a reconnect, another
    // page). Nothing is kept from an Apply that does not go ahead.
    unsigned long tenure = linkOwnership() ? linkOwnership()->tenure() : 0;
    NewOffset newOffset;
    if (!checkEntries(&newOffset)) return;
    // The holder alone is not enough: this page may hold the link again after a reconnect, and
    // only the changed tenure shows that what it read belongs to an earlier connection. Without an
    // ownership object the test is skipped.
    if (linkOwnership() && (linkOwnership()->tenure() != tenure || linkOwnership()->holder() != this)) {
        showStatus(311);
        return;
    }
    // The flag stays set if the write fails, so a repeated Apply still converts this offset and
    // does not send the old count. writesDone or a new read clears it.
    if (newOffset.calculated) {
        offset_ = newOffset.millimetres;
        offsetEdited_ = true;
    }
    startWriteSequence();
    setBusyCursor(1);
    showStatus(217);
    // Set before the first field goes out, so that a failure is reported as a change not stored.
    mode_ = Writing;
    runFields(FieldSequence::writing(FieldCatalogue::outputWriteFields(comm()->getSensorType()), comm()->getSensorType()));
}

// Builds the text for one field from the controls. 'A' has to be encoded before 'S' and 'N',
// because it sets the resolution both of them calculate with.
std::string OutputSetupPage::encode(char field) {
    switch (field) {
    case 'D': {
        // The reverse of decode: output code 1, direction 0 and mode 1 with multiplier bits 0x40
        // give 0x4A.
        unsigned flags = (getComboItemData(outputCode_) == 1 ? 0x02u : 0u) | (getComboItemData(direction_) == 1 ? 0x01u : 0u) |
                         (getComboItemData(measurementMode_) == 1 ? 0x08u : 0u) | multiplierBits_;
        return FieldCodec::encodeDataFormat(flags, static_cast<unsigned>(errorSkip_->text().toInt()),
                                            static_cast<unsigned>(getComboItemData(dataBits_)));
    }
    case 'A':
        resolutionWritten_ = getComboItemData(resolution_);
        resolutionMm_ = resolutionWritten_ * 0.001;
        return FieldCodec::encodeResolution(resolutionWritten_);
    case 'S': return FieldCodec::encodeScaleFactor(FieldCatalogue::calcScaleFactor(gradient_, resolutionMm_));
    case 'N':
        // Unchanged offset and resolution: the count read, not a truncated round trip through mm.
        offsetCountsWritten_ = !offsetEdited_ && resolutionWritten_ == resolutionRead_
                                   ? offsetCountsRead_
                                   : FieldCatalogue::calcOffsetCounts(offset_, resolutionMm_, multiplierBits_);
        return FieldCodec::encodeOffsetCounts(offsetCountsWritten_);
    case 'K': {
        // The positions match those in decode, with 0 when neither button is checked. Differential
        // position without an extension is encoded from 0, 1 and 2 magnets.
        int extension = radios_[1022]->isChecked() ? 1 : radios_[1023]->isChecked() ? 2 : 0;
        int measurement = radios_[1026]->isChecked() ? 1 : radios_[1027]->isChecked() ? 2 : 0;
        int magnets = radios_[1018]->isChecked() ? 2 : 1;
        return FieldCodec::encodeMeasurementSetup(extension, measurement, magnets);
    }
    default: return {};
    }
}

// Opens the skip count for editing after the right password. A later read leaves it open. A
// password that was never configured has its own message, so it is not mistaken for a typing
// error.
void OutputSetupPage::unlock() {
    PasswordDialog password(MainWindowMessages::mainWindowWidget(), 240);
    if (password.exec() != QDialog::Accepted) return;
    switch (UnlockPassword::check(password.enteredText())) {
    case UnlockPassword::Result::Match:
        unlocked_ = 1;
        errorSkip_->setEnabled(true);
        break;
    case UnlockPassword::Result::Mismatch: prompter_.message(this, text(235)); break;
    case UnlockPassword::Result::NotConfigured: prompter_.message(this, text(301)); break;
    }
}

}  // namespace veltrano
