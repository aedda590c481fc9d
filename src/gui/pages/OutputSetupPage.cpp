/*
 * Reads the output settings into controls, previews the SSI word they give and writes them back
 * with Apply. settings_ holds what was read and does the checking and encoding, while the controls
 * hold what the user wants; chosen gathers them into OutputChoices. An Apply travels as a
 * PendingApply from apply through askForOffset, checkOffset, confirmParity and confirmMode to
 * startWriting, and becomes wanted_ and newOffset_ only there. asking_ blocks a second Apply or
 * unlock while a question is open, so a branch that ends the chain has to lead to endAsking.
 */
#include "OutputSetupPage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "gui/link/LinkOwnership.h"
#include "gui/link/MainWindowMessages.h"
#include "gui/dialogs/PasswordDialog.h"
#include "SsiWordView.h"
#include "UnlockPassword.h"
#include "gui/support/LanguageManager.h"
#include "gui/support/Prompter.h"
#include "core/comm/SensorComm.h"
#include "core/fields/FieldCatalogue.h"
#include "core/text/TextFormat.h"
#include "gui/dialogs/CalcOffsetDialog.h"

namespace veltrano {

namespace {

QString text(int id) { return LanguageManager::instance().string(id); }

}  // namespace

OutputSetupPage::OutputSetupPage(Prompter& prompter) : FieldSequencePage(prompter) {
    // The controls must exist before fillChoices fills them and translate gives them their texts.
    buildControls();
    fillChoices();
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this, &OutputSetupPage::fillChoices);
    translate();
}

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
        connect(combo, &QComboBox::activated, this, &OutputSetupPage::showWord);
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
    errorSkip_->setValidator(new QIntValidator(0, 999, errorSkip_));
    errorSkip_->setEnabled(false);
    // textChanged also fires when the page itself fills or clears the box, so valuesLoaded_ keeps
    // a read from enabling Apply.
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
    // The ids are both control ids and keys of radios_. They must stay consecutive within
    // extension, measurement and magnets, because checkedValue and showRead reach a button by
    // adding an offset to the first id.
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
    for (int id : {1017, 1018, 1021, 1022, 1023})
        connect(radios_[id], &QRadioButton::clicked, this, [this] {
            enableApply();
            showWord();
        });
    // The measurement buttons also decide the number of magnets, so the coupling is done before
    // the word is drawn from the new choice.
    for (int id : {1025, 1026, 1027})
        connect(radios_[id], &QRadioButton::clicked, this, [this] {
            coupleMagnets();
            enableApply();
            showWord();
        });
    auto* advancedRow = new QHBoxLayout(advanced_);
    advancedRow->addWidget(magnets_);
    advancedRow->addWidget(extension_);
    advancedRow->addWidget(measurement_);

    word_ = new QGroupBox(QStringLiteral("SSI Word"), this);
    wordView_ = new SsiWordView(word_);
    (new QVBoxLayout(word_))->addWidget(wordView_);

    apply_ = new QPushButton(QStringLiteral("Apply Changes"), this);
    setControlId(apply_, 1028);
    apply_->setEnabled(false);
    apply_->setMinimumHeight(36);
    connect(apply_, &QPushButton::clicked, this, &OutputSetupPage::apply);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(10, 10, 10, 10);
    page->addWidget(dataFormat_);
    page->addWidget(advanced_);
    page->addWidget(word_);
    auto* applyRow = new QHBoxLayout;
    applyRow->addStretch();
    applyRow->addWidget(apply_);
    applyRow->addStretch();
    page->addLayout(applyRow);
    page->addStretch();
}

// Runs again at a change of language. A selection is kept by its value and not by its caption,
// which may just have changed, and an empty box stays empty.
void OutputSetupPage::fillChoices() {
    auto refill = [](QComboBox* combo, const std::vector<std::pair<QString, int>>& entries) {
        // Clearing and refilling moves the current index, and listeners should not take that for a
        // choice.
        QSignalBlocker quiet(combo);
        int selected = combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
        bool hadSelection = combo->currentIndex() >= 0;
        combo->clear();
        for (const auto& [caption, value] : entries) combo->addItem(caption, value);
        combo->setCurrentIndex(hadSelection ? combo->findData(selected) : -1);
    };
    refill(dataBits_, {{QStringLiteral("24"), 24}, {QStringLiteral("25"), 25}});
    refill(outputCode_, {{text(171), 0}, {text(172), 1}});
    refill(direction_, {{text(129), 0}, {text(128), 1}});
    refill(measurementMode_, {{text(132), 0}, {text(130), 1}});
    std::vector<std::pair<QString, int>> resolutions;
    // The caption is in millimetres while the item keeps micrometres: 5 is shown as 0.005 and
    // stays 5 in the data.
    for (int micrometres : OutputSettings::resolutionsUm())
        resolutions.emplace_back(QString::asprintf("%01.03f %s", micrometres * 0.001, text(175).toUtf8().constData()),
                                 micrometres);
    refill(resolution_, resolutions);
    wordView_->retranslate();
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
    addToTranslationMap(word_, 580);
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

// Differential measurement takes two magnets and the other kinds one. The button that does not fit
// is disabled and the other one checked, so the two groups cannot contradict each other.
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
        // An exclusive group does not let its checked button be unchecked, so exclusiveness is
        // lifted while the buttons are cleared.
        buttons->setExclusive(false);
        for (QAbstractButton* button : buttons->buttons()) button->setChecked(false);
        buttons->setExclusive(true);
    }
    showWord();
}

// ------------------------------------------------------------------ reading

void OutputSetupPage::getCurrentValues() {
    startSequence();
    setBusyCursor(1);
    showStatus(121);
    settings_ = OutputSettings(comm()->getSensorType());
    newOffset_.reset();
    mode_ = Reading;
    // Set before clearSelections, because emptying the error skip box fires textChanged and would
    // otherwise enable Apply.
    valuesLoaded_ = 0;
    clearSelections();
    // The advanced choices belong to sensor type 2; for other types chosen takes those values from
    // what was read.
    advanced_->setVisible(comm()->getSensorType() == 2);
    runFields(FieldSequence::reading(FieldCatalogue::outputReadFields(comm()->getSensorType())));
}

// Leaving ends a read under way; an Apply goes on to its store first.
void OutputSetupPage::setNewValues() { leaveSequence(); }

void OutputSetupPage::decode(char field, const std::string& reply) {
    settings_.decode(field, reply);
    showRead(field);
}

// Only what was read is selected: a field whose read failed leaves its controls empty.
void OutputSetupPage::showRead(char field) {
    const OutputChoices& read = settings_.read();
    switch (field) {
    case 'D':
        selectComboItemByData(dataBits_, read.dataBits);
        selectComboItemByData(outputCode_, read.gray ? 1 : 0);
        selectComboItemByData(direction_, read.reverse ? 1 : 0);
        selectComboItemByData(measurementMode_, read.synchronous ? 1 : 0);
        // The box shows the count as a decimal byte: what Apply reads back as decimal.
        errorSkip_->setText(QString::number(read.errorSkip));
        break;
    case 'A': selectComboItemByData(resolution_, read.resolutionUm); break;
    case 'K':
        // The value read is an offset from the first button, so a measurement of 1 checks 1026.
        // Checking a button in code does not fire clicked, so coupleMagnets has to be called here.
        radios_[1025 + read.measurement]->setChecked(true);
        coupleMagnets();
        radios_[1021 + read.extension]->setChecked(true);
        break;
    default: break;
    }
    // Called after each field, but showWord leaves the view empty until the last setting it needs
    // has been filled in.
    showWord();
}

// Drawn only from settings all known: a word half guessed would set a controller wrong.
void OutputSetupPage::showWord() {
    bool known = comm() != nullptr;
    for (QComboBox* combo : {dataBits_, outputCode_, direction_, measurementMode_, resolution_})
        known = known && combo->currentIndex() >= 0;
    // The magnets are not asked about, since coupleMagnets sets them along with the measurement.
    if (known && comm()->getSensorType() == 2) known = checkedValue(1021, 3) >= 0 && checkedValue(1025, 3) >= 0;
    wordView_->showWord(known ? std::optional(SsiWordLayout::of(comm()->getSensorType(), chosen())) : std::nullopt);
}

// What was written is now what the sensor holds.
void OutputSetupPage::writesDone() {
    mode_ = Storing;
    // The new offset is handed over before it is reset; from here on settings_ describes the
    // written values, and a later Apply is compared with them.
    settings_.written(wanted_, newOffset_);
    newOffset_.reset();
}

void OutputSetupPage::finishSequence(int statusId) {
    setBusyCursor(0);
    stopSequence();
    showStatus(statusId);
    // Apply goes off before valuesLoaded_ is set, so after a finished sequence it takes a change
    // by the user to enable it again.
    apply_->setEnabled(false);
    valuesLoaded_ = 1;
}

// ------------------------------------------------------------------ applying

bool OutputSetupPage::refuse(int stringId, QWidget* focus) { return refuse(text(stringId), focus); }

// Said without waiting; the control at fault takes the focus once the user has read why.
bool OutputSetupPage::refuse(const QString& message, QWidget* focus) {
    asking_ = true;
    // The user may answer much later, and a QPointer turns null if the control has been destroyed
    // by then.
    QPointer<QWidget> control = focus;
    prompter_.askLater(MainWindowMessages::mainWindowWidget(), Prompter::Question::Message, message, this,
                       [this, control](Prompter::Answer) {
                           endAsking();
                           if (!control) return;
                           control->setFocus();
                           if (auto* box = qobject_cast<QLineEdit*>(control.data())) box->selectAll();
                       });
    // The constant false lets a check refuse and return in one statement, as everythingChosen
    // does.
    return false;
}

// Gives the position of the checked button in its row of ids, or -1 when none is checked: with
// 1023 checked, firstId 1021 and count 3 give 2.
int OutputSetupPage::checkedValue(int firstId, int count) const {
    for (int i = 0; i < count; ++i)
        if (radios_.at(firstId + i)->isChecked()) return i;
    return -1;
}

// Stops at the first empty control, so the user reads one message and finds the focus where the
// choice is missing.
bool OutputSetupPage::everythingChosen() {
    for (QComboBox* combo : {dataBits_, outputCode_, direction_, measurementMode_, resolution_})
        if (combo->currentIndex() < 0) return refuse(181, combo);
    if (errorSkip_->text().isEmpty()) return refuse(181, errorSkip_);
    if (comm()->getSensorType() == 2) {
        if (checkedValue(1017, 2) < 0) return refuse(181, radios_[1017]);
        if (checkedValue(1021, 3) < 0) return refuse(181, radios_[1021]);
        if (checkedValue(1025, 3) < 0) return refuse(181, radios_[1025]);
    }
    return true;
}

OutputChoices OutputSetupPage::chosen() const {
    OutputChoices choices;
    choices.dataBits = getComboItemData(dataBits_);
    choices.gray = getComboItemData(outputCode_) == 1;
    choices.reverse = getComboItemData(direction_) == 1;
    choices.synchronous = getComboItemData(measurementMode_) == 1;
    choices.resolutionUm = getComboItemData(resolution_);
    // An empty box counts as 0 here. everythingChosen turns it away before an Apply gets this far,
    // while showWord does not ask about it.
    choices.errorSkip = errorSkip_->text().toInt();
    if (comm()->getSensorType() == 2) {
        choices.extension = checkedValue(1021, 3);
        choices.measurement = checkedValue(1025, 3);
        // Positions start at 0 and magnets at 1, so 1018 checked gives 1 + 1 = 2.
        choices.magnets = checkedValue(1017, 2) + 1;
    } else {
        // The advanced box is hidden for these types, so the values read are carried over
        // unchanged instead of being taken from unchecked buttons.
        choices.extension = settings_.read().extension;
        choices.measurement = settings_.read().measurement;
        choices.magnets = settings_.read().magnets;
    }
    return choices;
}

// Leads the focus to the control a failed check is about; a message without a case of its own goes
// to the measurement mode.
QWidget* OutputSetupPage::controlOf(int messageId) const {
    switch (messageId) {
    case 302: return errorSkip_;
    case 182: return resolution_;
    default: return measurementMode_;
    }
}

void OutputSetupPage::apply() {
    if (sequenceRunning() || asking_) return;  // a read or write is under way, or its questions
    // "S" and "N" derive from the gradient, offset and resolution read from the sensor: never
    // from values that were not read.
    if (!settings_.complete()) {
        showStatus(300);
        return;
    }
    if (!everythingChosen()) return;
    // The questions wait for the user; meanwhile the link can change hands (a reconnect,
    // another page). Nothing is kept from an Apply that does not go ahead.
    PendingApply pending;
    // The tenure is noted at the click and compared in startWriting, which shows whether the link
    // changed hands while the questions were open.
    pending.tenure = linkOwnership() ? linkOwnership()->tenure() : 0;
    pending.wanted = chosen();
    // check gives 0 when the choices are allowed, otherwise the id of the message to show.
    if (int problem = settings_.check(pending.wanted)) {
        refuse(problem, controlOf(problem));
        return;
    }
    // Set once for the whole chain of questions; a refusal, a No, a cancelled dialog or
    // startWriting clears it again.
    asking_ = true;
    askForOffset(pending);
}

void OutputSetupPage::askForOffset(PendingApply pending) {
    if (!settings_.needsNewOffset(pending.wanted)) {
        checkOffset(pending);
        return;
    }
    auto* offset = new CalcOffsetDialog(MainWindowMessages::mainWindowWidget(), pending.wanted.reverse ? 1 : 0,
                                        settings_.lengthMm(), prompter_);
    offset->setAttribute(Qt::WA_DeleteOnClose);
    // pending is captured by copy, as this function has returned long before the dialog finishes;
    // mutable lets the new offset be entered in that copy.
    connect(offset, &QDialog::finished, this, [this, offset, pending](int result) mutable {
        if (result != QDialog::Accepted) {
            endAsking();
            return;
        }
        pending.newOffset = offset->getOffset();
        checkOffset(pending);
    });
    offset->open();
}

// An offset that must be converted anew (a new one, or the one read at a new resolution) has
// to fit the 24 bits of "N"; otherwise it would reach the sensor cut to its low bits.
void OutputSetupPage::checkOffset(PendingApply pending) {
    // A value here is the offset that does not fit, and it is named in the message; an empty
    // result lets the Apply go on.
    std::optional<double> tooLarge = settings_.offsetThatDoesNotFit(pending.wanted, pending.newOffset);
    if (!tooLarge) {
        confirmParity(pending);
        return;
    }
    // The focus goes to the resolution, since the same offset may fit when converted at another
    // one.
    refuse(QString::fromStdString(TextFormat::format(
               text(310).toStdString(), {QString::asprintf("%.3f", *tooLarge).toStdString(), text(149).toStdString()})),
           resolution_);
}

void OutputSetupPage::confirmParity(PendingApply pending) {
    // The question is put only when this Apply turns parity on, so a sensor that already sends it
    // causes no question.
    if (!settings_.switchesParityOn(pending.wanted)) {
        confirmMode(pending);
        return;
    }
    askThen(this, text(264), [this, pending] { confirmMode(pending); });
}

void OutputSetupPage::confirmMode(PendingApply pending) {
    // This is the last question; as with parity, it is the change that is asked about, not a mode
    // already set.
    if (!settings_.changesToSynchronous(pending.wanted)) {
        startWriting(pending);
        return;
    }
    askThen(this, text(265), [this, pending] { startWriting(pending); });
}

// A question whose No ends the Apply.
void OutputSetupPage::askThen(QWidget* parent, const QString& question, std::function<void()> onYes) {
    prompter_.askLater(parent, Prompter::Question::YesNo, question, this,
                       [this, onYes = std::move(onYes)](Prompter::Answer answer) {
                           // A Yes does not clear asking_ yet: the next question or startWriting
                           // follows, and the page must stay blocked in between.
                           if (answer == Prompter::No) endAsking();
                           else onYes();
                       });
}

void OutputSetupPage::startWriting(const PendingApply& pending) {
    // Cleared before the checks, so that the Apply can be tried again even when it is turned away
    // below.
    endAsking();
    // What apply checked may no longer hold after the questions. The tenure shows whether the link
    // has changed hands since, and the holder whether this page has it now. Without an ownership
    // object just the running sequence counts.
    if (sequenceRunning() || (linkOwnership() && (linkOwnership()->tenure() != pending.tenure ||
                                                  linkOwnership()->holder() != this))) {
        showStatus(311);
        return;
    }
    // These must be in place before runFields, because the first step may be encoded before that
    // call returns, and encode reads both.
    wanted_ = pending.wanted;
    newOffset_ = pending.newOffset;
    startWriteSequence();
    setBusyCursor(1);
    showStatus(217);
    // Set before the sequence starts, so that a failure of the very first write is reported as a
    // change not stored.
    mode_ = Writing;
    runFields(FieldSequence::writing(FieldCatalogue::outputWriteFields(comm()->getSensorType()), comm()->getSensorType()));
}

std::string OutputSetupPage::encode(char field) { return settings_.encode(field, wanted_, newOffset_); }

// Shares asking_ with Apply, so the password dialog and the questions of an Apply cannot be open
// together.
void OutputSetupPage::unlock() {
    if (asking_) return;
    asking_ = true;
    auto* password = new PasswordDialog(MainWindowMessages::mainWindowWidget(), 240);
    password->setAttribute(Qt::WA_DeleteOnClose);
    connect(password, &QDialog::finished, this, [this, password](int result) {
        // An accepted dialog leaves asking_ set, and checkPassword takes over the duty of clearing
        // it.
        if (result == QDialog::Accepted) checkPassword(password->enteredText());
        else endAsking();
    });
    password->open();
}

void OutputSetupPage::checkPassword(const QString& entered) {
    switch (UnlockPassword::check(entered)) {
    case UnlockPassword::Result::Match:
        unlocked_ = 1;
        errorSkip_->setEnabled(true);
        endAsking();
        break;
    // refuse clears asking_ once the message has been answered; with no control given, the focus
    // stays where it is.
    case UnlockPassword::Result::Mismatch: refuse(235, nullptr); break;
    case UnlockPassword::Result::NotConfigured: refuse(301, nullptr); break;
    }
}

}  // namespace veltrano
