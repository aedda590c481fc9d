/*
 * Lets the user read, edit and write back up to ten sensor parameters in a table. A read decodes
 * each reply into its row and keeps the raw forms; Apply checks the rows, then the sequence asks
 * encode for the data of each field. Some encode cases leave a length, gradient or multiplier in
 * members that later cases use, so the write order matters. When a sequence ends, the rows shown
 * become the baseline that tells an edited value from an untouched one.
 */
#include "FactoryParamsPage.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/support/CellEditKeys.h"
#include "gui/link/MainWindowMessages.h"
#include "gui/support/LanguageManager.h"
#include "gui/support/Platform.h"
#include "gui/support/Prompter.h"
#include "core/text/HexValue.h"
#include "core/comm/SensorComm.h"
#include "core/fields/FieldCatalogue.h"
#include "core/fields/FieldCodec.h"
#include "core/text/NumberText.h"
#include "core/text/TextFormat.h"

namespace veltrano {

namespace {

// Stored as the "controlId" property of the editor, which is created anew for each edit.
constexpr int kEditorId = 5000;

// Catalogue ids of a row's label and unit; a unitId of 0 leaves the unit cell empty.
struct RowLayout {
    int labelId;
    int unitId;
};
// The position in this table is the row number that decode, encode, validationProblem and
// kRowHints also use, so moving an entry means changing all of them together.
constexpr RowLayout kRowLayout[FactoryParamsPage::kRows] = {{138, 0},   {215, 0},   {142, 141}, {143, 144}, {133, 219},
                                                            {147, 146}, {149, 141}, {216, 146}, {151, 146}, {154, 146}};

// What each row takes, said after a refusal of its value: a catalogue text and its number, if any.
struct RowHint {
    // A count of 0 means the text takes no number and is shown as it is.
    int textId;
    long long count;
};
// The counts 8, 2 and 6 are the digit limits that validationProblem sets for rows 5, 7 and 9; keep
// both in step, or the hint will contradict the check.
constexpr RowHint kRowHints[FactoryParamsPage::kRows] = {{505, 0}, {506, 0}, {507, 0}, {508, 0}, {512, 0},
                                                         {509, 8}, {510, 0}, {509, 2}, {511, 0}, {509, 6}};

QString text(int id) { return LanguageManager::instance().string(id); }

// The number patterns for the gradient and the offset let either a point or a comma through, so
// typed values are converted here and not with a plain atof.
double typedNumber(const QString& value) { return Platform::instance().intlAtof(value.toUtf8().constData()); }

// The pattern is anchored at both ends, so the whole cell has to fit: "[0-9]{1,6}" refuses "12x"
// although it starts with digits.
bool matches(const QString& value, const char* pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern))).match(value).hasMatch();
}

// Gives the top two bits of the "D" flags for a multiplier row. It is the inverse of
// multiplierText; "1", like text that is not listed, gives 0.
unsigned char multiplierOf(const QString& row) {
    if (row == QLatin1String("8")) return 0xC0;
    if (row == QLatin1String("4")) return 0x80;
    if (row == QLatin1String("2")) return 0x40;
    return 0;
}

// Looks at the top two bits only, so 0x85 gives "4" whatever the low six bits hold.
const char* multiplierText(unsigned flags) {
    switch (flags & 0xC0) {
    case 0xC0: return "8";
    case 0x80: return "4";
    case 0x40: return "2";
    default: return "1";  // no multiplier: the offset counts as they are
    }
}

}  // namespace

FactoryParamsPage::FactoryParamsPage(Prompter& prompter) : FieldSequencePage(prompter) {
    table_ = new QTableWidget(kRows, 3, this);
    setControlId(table_, 1036);
    // Qt's own cell editing is off because the page places its own line edit over the value cell,
    // opened from eventFilter and clickCell.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionsClickable(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->setWordWrap(false);
    // Every cell gets its item here, since value, setValue and retranslateTable use item() without
    // a null check.
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem();
            item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            table_->setItem(row, column, item);
        }
    // Mouse presses arrive at the viewport and key presses at the table itself, so both are
    // watched.
    table_->viewport()->installEventFilter(this);
    table_->installEventFilter(this);
    apply_ = new QPushButton(QStringLiteral("Apply Changes"), this);
    setControlId(apply_, 1037);
    apply_->setEnabled(false);
    apply_->setMinimumHeight(36);
    connect(apply_, &QPushButton::clicked, this, &FactoryParamsPage::apply);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(table_);
    auto* applyRow = new QHBoxLayout;
    applyRow->addStretch();
    applyRow->addWidget(apply_);
    applyRow->addStretch();
    layout->addLayout(applyRow);
    retranslateTable();
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this, &FactoryParamsPage::retranslateTable);
    translate();
}

// Covers the button and the tool tips; the texts inside the table are renewed by retranslateTable.
void FactoryParamsPage::setupTranslationMap() {
    addToTranslationMap(apply_, 180);
    addToolTip(table_, 498);
    addToolTip(apply_, 496);
}

// Rewrites the headers, labels and units but not column 1, so a change of language keeps the
// values read or typed.
void FactoryParamsPage::retranslateTable() {
    table_->setHorizontalHeaderLabels({text(111), text(112), text(113)});
    for (int row = 0; row < kRows; ++row) {
        table_->item(row, 0)->setText(text(kRowLayout[row].labelId));
        table_->item(row, 2)->setText(kRowLayout[row].unitId ? text(kRowLayout[row].unitId) : QString());
    }
}

// Reads the cell, not an open editor: text still being typed counts only after endEdit.
QString FactoryParamsPage::value(int row) const { return table_->item(row, 1)->text(); }

void FactoryParamsPage::setValue(int row, const QString& text) { table_->item(row, 1)->setText(text); }

// ------------------------------------------------------------------ in-place editing

bool FactoryParamsPage::eventFilter(QObject* watched, QEvent* event) {
    // A press outside the cells passes -1, which closes an open edit without starting another. The
    // event then goes on to the base class, so the row is still selected.
    if (watched == table_->viewport() && event->type() == QEvent::MouseButtonPress) {
        QModelIndex index = table_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        clickCell(index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1);
    }
    // Only without an open editor does a key start one, always in the value column whichever cell
    // is current; the key is consumed here.
    if (watched == table_ && !editor_ && CellEditKeys::startsEdit(event) && table_->currentRow() >= 0) {
        clickCell(table_->currentRow(), 1);
        return true;
    }
    return SensorPage::eventFilter(watched, event);
}

void FactoryParamsPage::onEditKey(CellEditKeys::Action action) {
    int row = editRow_;
    // Cancel drops the editor without endEdit, so the cell keeps its old text and Apply is not
    // enabled by it.
    if (action == CellEditKeys::Cancel) {
        delete editor_;
        editor_ = nullptr;
    } else {
        endEdit();
    }
    // Next and Previous move one row; other actions stay put. With seven rows, Next on row 6 gives
    // 7 and leaves the table, as Previous does on row 0.
    int next = row + (action == CellEditKeys::Next ? 1 : action == CellEditKeys::Previous ? -1 : 0);
    table_->setFocus();
    if (next < 0 || next >= rowCount_) {  // past the last value: on to the next control
        focusNextPrevChild(action == CellEditKeys::Next);
        return;
    }
    table_->setCurrentCell(next, 1);
    // Only a move opens an editor on the new row; after a plain commit or a cancel the row is just
    // made current.
    if (next != row) clickCell(next, 1);
}

void FactoryParamsPage::clickCell(int row, int column) {
    // Must come before editRow_ changes, because endEdit stores the typed text in the row that
    // editRow_ still names.
    endEdit();
    editRow_ = row;
    // Only column 1 of the rows in use for this sensor type can be edited.
    if (row < 0 || column != 1 || row >= rowCount_) return;
    editor_ = new QLineEdit(table_->viewport());
    editor_->setProperty("controlId", kEditorId);
    editor_->setGeometry(table_->visualRect(table_->model()->index(row, 1)));
    editor_->setFont(font());
    editor_->setText(value(row));
    editor_->show();
    editor_->setFocus();
    editor_->selectAll();
    CellEditKeys::watch(editor_, [this](CellEditKeys::Action action) { onEditKey(action); });
}

// Moves the editor's text into its cell and enables Apply, even if the text is the same as before.
// Does nothing without an open editor, so callers need not check.
void FactoryParamsPage::endEdit() {
    if (!editor_) return;
    QString edited = editor_->text();
    delete editor_;
    editor_ = nullptr;
    if (editRow_ >= 0) setValue(editRow_, edited);
    apply_->setEnabled(true);
}

// ------------------------------------------------------------------ reading

void FactoryParamsPage::getCurrentValues() {
    endEdit();
    startSequence();
    setBusyCursor(1);
    showStatus(121);
    mode_ = Reading;
    int type = comm()->getSensorType();
    rowCount_ = type == 0 ? 7 : type == 1 ? 8 : 10;  // an unknown type reads and edits all ten
    // Until "A" and "N" are answered again, Apply is refused and the old offset counts are not
    // reused.
    resolutionRead_ = offsetRead_ = false;
    for (int row = 0; row < kRows; ++row) {
        setValue(row, QString());
        shownAfterRead_[static_cast<size_t>(row)].clear();
    }
    runFields(FieldSequence::reading(FieldCatalogue::factoryReadFields(type)));
}

// Leaving ends a read under way; an Apply goes on to its store first.
void FactoryParamsPage::setNewValues() { leaveSequence(); }

// Takes one field's data into its row and into the members that encode needs later. It serves
// replies from a read and, through fieldsFinished, the data just written.
void FactoryParamsPage::decode(char field, const std::string& reply) {
    QString raw = QString::fromStdString(reply);
    switch (field) {
    case 'F': setValue(0, raw); break;
    case 'D': {
        FieldCodec::DataFormat format = FieldCodec::decodeDataFormat(reply);
        // The first two characters are split: the low six bits are kept for writing back, the top
        // two become the multiplier row. Flags of 0x85 leave 0x05 and show "4"; the characters
        // after them are kept untouched in formatRest_.
        lowFlags_ = static_cast<unsigned char>(format.flags & 0x3F);
        multiplierBits_ = static_cast<unsigned char>(format.flags & 0xC0);
        formatRest_ = reply.size() > 2 ? reply.substr(2) : std::string();
        setValue(4, QString::fromLatin1(multiplierText(format.flags)));
        break;
    }
    // One reply fills two rows, the code and the length, and is also kept whole for an unedited
    // write.
    case 'L':
        lengthRead_ = reply;
        setValue(1, QString::fromStdString(FieldCodec::lengthCode(reply)));
        setValue(2, QString::asprintf("%01.0f", FieldCodec::lengthMm(reply)));
        break;
    case 'U':
        // The count is in hundredths: 1234 shows as "12.34".
        gradientRead_ = FieldCodec::atoi(reply);
        setValue(3, QString::asprintf("%04.02f", gradientRead_ * 0.01));
        break;
    case 'P': setValue(5, raw); break;
    case 'A':
        // Has no row of its own. A reply of 250 gives 0.25, which "N" below needs to turn counts
        // into a length, so "A" has to be decoded first.
        resolution_ = FieldCodec::atoi(reply) * 0.001;
        resolutionRead_ = true;
        break;
    case 'N':
        offsetCountsRead_ = FieldCodec::decodeOffsetCounts(reply);
        offsetRead_ = true;
        setValue(6, QString::asprintf("%01.03f", FieldCatalogue::countsToLength(offsetCountsRead_, resolution_)));
        break;
    // Shows the last two characters only, the part the user can edit; encode computes the rest
    // from the length.
    case 'M': setValue(7, QString::fromStdString(reply.size() >= 2 ? reply.substr(reply.size() - 2) : reply)); break;
    case 'J': setValue(8, raw); break;
    case 'O': setValue(9, raw); break;
    default: break;
    }
}

// What the table shows once read is what an unchanged row writes back as read.
// After an Apply the rows show what the sensor now holds, in the form a read gives it (an offset
// typed as "-2,5" shows as "-2.500"), not what was typed.
void FactoryParamsPage::fieldsFinished(int messageId) {
    if (mode_ != Reading)
        for (const auto& [field, data] : written_) decode(field, data);
    written_.clear();
    // Has to follow the decoding above, so that the baseline matches the raw values which decode
    // has just renewed.
    for (int row = 0; row < kRows; ++row) shownAfterRead_[static_cast<size_t>(row)] = value(row);
    finishSequence(messageId);
}

// Notes what is handed over for each field, so that fieldsFinished can show it after the store.
std::string FactoryParamsPage::fieldData(char field) {
    std::string data;
    encode(field, &data);
    written_.emplace_back(field, data);
    return data;
}

// Apply stays disabled from here until the next edit ends.
void FactoryParamsPage::finishSequence(int statusId) {
    apply_->setEnabled(false);
    setBusyCursor(0);
    stopSequence();
    showStatus(statusId);
}

// ------------------------------------------------------------------ applying

bool FactoryParamsPage::refuseRow(int stringId, int row) {
    QString message = text(stringId);
    if (stringId == 304) {
        message = QString::fromStdString(TextFormat::format(message.toStdString(), {table_->item(row, 0)->text().toStdString()}));
        const RowHint& hint = kRowHints[row];
        if (hint.textId)
            message += '\n' + QString::fromStdString(
                                   hint.count ? TextFormat::format(text(hint.textId).toStdString(), {hint.count})
                                              : text(hint.textId).toStdString());
    }
    prompter_.message(MainWindowMessages::mainWindowWidget(), message);
    table_->selectRow(row);
    return false;
}

// Why a row cannot go to the sensor as it stands, or "" when it can: every write must fit the
// eight data characters of a frame and carry what the field's form allows.
QString FactoryParamsPage::validationProblem(int row) const {
    // The word returned is not shown to the user; checkRows only tests whether it is empty.
    const QString entry = value(row);
    switch (row) {
    case 0: return matches(entry, "[\\x20-\\x7E]{1,8}") ? QString() : QStringLiteral("text");
    case 1: return matches(entry, "[\\x20-\\x7E]{2}") ? QString() : QStringLiteral("code");
    case 2: return matches(entry, "[0-9]{1,6}") ? QString() : QStringLiteral("length");
    case 3:
        if (!matches(entry, "[0-9]+([.,][0-9]*)?")) return QStringLiteral("gradient");
        // In hundredths the value must stay below 1000000, six digits: 9999.99 passes and 10000 is
        // refused.
        return typedNumber(entry) * 100.0 < 1000000.0 ? QString() : QStringLiteral("gradient");
    case 4: return matches(entry, "[1248]") ? QString() : QStringLiteral("multiplier");
    case 5: return matches(entry, "[0-9A-Fa-f]{1,8}") ? QString() : QStringLiteral("hex");
    case 6: {
        if (!matches(entry, "[+-]?[0-9]+([.,][0-9]*)?")) return QStringLiteral("offset");
        // Whether an offset fits depends on the resolution and on the multiplier as now shown,
        // which may be edited too. checkRows goes upwards, so row 4 has already passed.
        return FieldCatalogue::offsetFits(typedNumber(entry), resolution_, multiplierOf(value(4))) ? QString() : QStringLiteral("offset");
    }
    case 7: return matches(entry, "[0-9A-Fa-f]{1,2}") ? QString() : QStringLiteral("hex");
    case 8: return matches(entry, "[0-9]+") ? QString() : QStringLiteral("number");
    case 9: return matches(entry, "[0-9A-Fa-f]{1,6}") ? QString() : QStringLiteral("hex");
    default: return {};
    }
}

// Empty rows are reported first, then the selector's range, then the form of each row; the first
// problem ends the check. Rows beyond rowCount_ are not looked at.
bool FactoryParamsPage::checkRows() {
    for (int row = 0; row < rowCount_; ++row)
        if (value(row).isEmpty()) return refuseRow(181, row);
    // Row 8 is in use only when all ten rows are; it takes 0, 1 or 2 and has its own message.
    if (rowCount_ > 8) {
        auto selector = NumberText::parseInteger(value(8).toStdString());
        if (!selector || *selector < 0 || *selector > 2) return refuseRow(243, 8);
    }
    for (int row = 0; row < rowCount_; ++row)
        if (!validationProblem(row).isEmpty()) return refuseRow(304, row);
    return true;
}

void FactoryParamsPage::apply() {
    if (sequenceRunning()) return;  // a read or write is under way
    // Brings the text of an open editor into the table, so that it is checked and written too.
    endEdit();
    // "S" and "N" are computed with the resolution of "A": never without one read from the sensor.
    if (!resolutionRead_) {
        showStatus(300);
        return;
    }
    if (!(resolution_ > 0.0)) {  // nothing can be divided by it
        prompter_.message(MainWindowMessages::mainWindowWidget(), text(351));
        return;
    }
    // All rows are checked before the sequence starts, so a refused row means that nothing is
    // written.
    if (!checkRows()) return;
    startWriteSequence();
    setBusyCursor(1);
    mode_ = Writing;
    written_.clear();
    showStatus(217);
    runFields(FieldSequence::writing(FieldCatalogue::factoryWriteFields(comm()->getSensorType()), comm()->getSensorType()));
}

// Builds the data of one field from its row or from values derived earlier. "S" needs "U" before
// it, "Z" and "M" need "L", and "N" needs "D"; otherwise they would use the length, gradient or
// multiplier of an earlier write or read.
bool FactoryParamsPage::encode(char field, std::string* data) {
    const Platform& platform = Platform::instance();
    auto row = [this](int index) { return value(index).toStdString(); };
    switch (field) {
    case 'F': *data = FieldCodec::encodeText8(row(0)); return true;
    case 'L':
        // Set even when the length goes back as read, because "Z" and "M" are computed from it.
        length_ = typedNumber(value(2));
        *data = unchanged(1) && unchanged(2) ? lengthRead_ : FieldCodec::encodeLength(row(1), row(2));
        return true;
    case 'U':
        if (unchanged(3)) {
            gradient_ = gradientRead_ * 0.01;
            *data = TextFormat::printf("%06ld", gradientRead_);  // the count read, not a round trip through m/s
        } else {
            gradient_ = typedNumber(value(3));
            *data = FieldCodec::encodeGradient(gradient_);
        }
        return true;
    // Has no row: it follows from the gradient set by "U" and the resolution that was read.
    case 'S': *data = FieldCodec::encodeScaleFactor(FieldCatalogue::calcScaleFactor(gradient_, resolution_)); return true;
    case 'Z': *data = FieldCodec::encodeLengthTiming(FieldCatalogue::calcLengthTiming(length_)); return true;
    case 'P': *data = FieldCodec::encodeText8(row(5)); return true;
    case 'D': {
        // Puts the chosen multiplier back over the kept low bits: 0x05 with "8" gives "C5",
        // followed by the rest as read.
        multiplierBits_ = multiplierOf(value(4));
        *data = FieldCodec::padLeft(TextFormat::printf("%02X%s", lowFlags_ | multiplierBits_, formatRest_.c_str()), 6);
        return true;
    }
    case 'N': {
        // The multiplier row must be unchanged too, since the counts depend on it: the same offset
        // under another multiplier has to be computed afresh.
        bool asRead = offsetRead_ && unchanged(6) && unchanged(4);
        int counts = asRead ? offsetCountsRead_
                            : FieldCatalogue::calcOffsetCounts(typedNumber(value(6)), resolution_, multiplierBits_);
        *data = FieldCodec::encodeOffsetCounts(counts);
        return true;
    }
    case 'M':
        *data = FieldCodec::encodeExtendedTiming(FieldCatalogue::calcExtendedTiming(length_),
                                                 static_cast<unsigned>(platform.hexToInt(value(7))));
        return true;
    // The cell is parsed as hex, which makes no difference for the values 0 to 2 that checkRows
    // lets through.
    case 'J': *data = FieldCodec::encodeHex6(platform.hexToInt(value(8))); return true;
    case 'O': *data = FieldCodec::encodeHex6(platform.hexToInt(value(9))); return true;
    default: return false;
    }
}

}  // namespace veltrano
