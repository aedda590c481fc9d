/*
 * Lets the user edit two tables of ten rows and exchange the first, the lookup table, with a CSV
 * file. The cells' texts are the data: no separate model is kept, so writing parses the cells and
 * reading fills them. Editing uses one line edit shared by both tables, opened over a cell by
 * clickCell, steered by onEditKey and closed by commitCellEdit. Code that moves the editor or uses
 * the cells' values has to commit first, since the typed text is not in the table until then.
 */
#include "TempCompDataPage.h"

#include <QCheckBox>
#include <QEvent>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include "gui/support/CellEditKeys.h"
#include "gui/link/MainWindowMessages.h"
#include "gui/support/LanguageManager.h"
#include "gui/support/Prompter.h"
#include "core/text/NumberText.h"
#include "core/files/FileMessage.h"
#include "core/files/TempCompTable.h"

namespace veltrano {

namespace {
constexpr int kRows = 10;
constexpr int kEditorId = 5000;
}  // namespace

TempCompDataPage::TempCompDataPage(Prompter& prompter) : prompter_(prompter) {
    enable_ = new QCheckBox(QStringLiteral("Enable Compensation"), this);
    setControlId(enable_, 1056);
    lookupList_ = makeList(3);
    // Column 0 holds the row numbers, followed by ten value columns; retranslateLists and
    // fitColumns count on these same numbers.
    compensationList_ = makeList(11);
    setControlId(lookupList_, 1058);
    setControlId(compensationList_, 1063);
    auto button = [this](const char* caption, int id) {
        auto* created = new QPushButton(QString::fromLatin1(caption), this);
        setControlId(created, id);
        return created;
    };
    lookupToSensor_ = button("Write To Sensor", 1059);
    lookupToFile_ = button("Write To File", 1060);
    lookupFromFile_ = button("Read From File", 1061);
    arrayToSensor_ = button("Write To Sensor", 1067);
    arrayToFile_ = button("Write To File", 1068);
    arrayFromFile_ = button("Read From File", 1069);
    // What has no action yet is shown inactive, not left to do nothing when clicked.
    for (QWidget* inactive : std::initializer_list<QWidget*>{enable_, lookupToSensor_, arrayToSensor_, arrayToFile_, arrayFromFile_})
        inactive->setEnabled(false);
    connect(lookupToFile_, &QPushButton::clicked, this, &TempCompDataPage::writeToFile);
    connect(lookupFromFile_, &QPushButton::clicked, this, &TempCompDataPage::readFromFile);

    auto section = [this](const char* caption, QTableWidget* list, std::initializer_list<QPushButton*> buttons) {
        auto* column = new QVBoxLayout;
        for (QPushButton* button : buttons) column->addWidget(button);
        column->addStretch();
        auto* row = new QHBoxLayout;
        row->addWidget(list, 1);
        row->addLayout(column);
        auto* block = new QVBoxLayout;
        block->addWidget(new QLabel(QString::fromLatin1(caption), this));
        block->addLayout(row, 1);
        return block;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(enable_);
    layout->addLayout(section("Lookup Table Arrays", lookupList_, {lookupToSensor_, lookupToFile_, lookupFromFile_}), 1);
    layout->addLayout(section("Compensation Array", compensationList_, {arrayToSensor_, arrayToFile_, arrayFromFile_}), 1);
    retranslateLists();
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this, &TempCompDataPage::retranslateLists);
    translate();
}

// The page's own texts are English by design; what its controls do is told in the language in use.
void TempCompDataPage::setupTranslationMap() {
    // The same controls that the constructor disables; one that gains an action has to leave both
    // lists.
    for (QWidget* inactive : std::initializer_list<QWidget*>{enable_, lookupToSensor_, arrayToSensor_, arrayToFile_, arrayFromFile_})
        addToolTip(inactive, 390);
    addToolTip(lookupList_, 386);
    addToolTip(compensationList_, 387);
    addToolTip(lookupToFile_, 388);
    addToolTip(lookupFromFile_, 389);
}

QTableWidget* TempCompDataPage::makeList(int columns) {
    auto* list = new QTableWidget(kRows, columns, this);
    // The table's own editing stays off because clickCell lays the page's line edit over the cell
    // instead.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->verticalHeader()->hide();
    list->setWordWrap(false);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    // Each cell gets its item here, which lets the rest of the page use item(row, column) without
    // a null check.
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < columns; ++column) {
            auto* item = new QTableWidgetItem(column == 0 ? QString::asprintf("%d", row) : QString());
            item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            list->setItem(row, column, item);
        }
    // The viewport receives the mouse presses and resizes, the list itself the keys; eventFilter
    // tells them apart by the watched object.
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
    return list;
}

void TempCompDataPage::retranslateLists() {
    const auto& language = LanguageManager::instance();
    lookupList_->setHorizontalHeaderLabels({language.string(254), language.string(255), language.string(256)});
    QStringList headers{language.string(259)};
    // The headers number the value columns from 0, so column 1 of the table is headed with 0 and
    // column 10 with 9.
    for (int column = 0; column < 10; ++column)
        headers << QString::fromStdString(TextFormat::format(language.string(260).toStdString(), {(long long)column}));
    compensationList_->setHorizontalHeaderLabels(headers);
}

void TempCompDataPage::resizeEvent(QResizeEvent* event) {
    SensorPage::resizeEvent(event);
    fitColumns();
}

// Called for the page's resize and for each viewport's own, as a viewport also changes width when
// a scroll bar comes or goes. Integer division leaves a small rest: 560 pixels over 11 columns
// give 50 each and 10 spare.
void TempCompDataPage::fitColumns() {
    int lookupWidth = lookupList_->viewport()->width();
    for (int column = 0; column < 3; ++column) lookupList_->setColumnWidth(column, lookupWidth / 3 - 3);
    int arrayWidth = compensationList_->viewport()->width();
    for (int column = 0; column < 11; ++column) compensationList_->setColumnWidth(column, arrayWidth / 11);
}

bool TempCompDataPage::eventFilter(QObject* watched, QEvent* event) {
    for (QTableWidget* list : {lookupList_, compensationList_}) {
        // A key opens the editor only when none is open and a row is current. Column 0 cannot be
        // edited, so from there, or with no current column (-1), the edit starts in column 1.
        // Returning true keeps the table from handling the key as well.
        if (watched == list && !editor_ && CellEditKeys::startsEdit(event) && list->currentRow() >= 0) {
            clickCell(list, list->currentRow(), std::max(1, list->currentColumn()));
            return true;
        }
        if (watched != list->viewport()) continue;
        if (event->type() == QEvent::MouseButtonPress) {
            QModelIndex index = list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            // A press beside the cells passes -1, which commits and closes an open editor without
            // opening another. The event still goes on to the base class afterwards.
            clickCell(list, index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1);
        } else if (event->type() == QEvent::Resize) {
            fitColumns();
        }
    }
    return SensorPage::eventFilter(watched, event);
}

void TempCompDataPage::clickCell(QTableWidget* list, int row, int column) {
    // Must come before the new position is stored: the commit writes to editRow_ and editColumn_,
    // and would otherwise put the old cell's text into the newly clicked one.
    commitCellEdit();
    editRow_ = row;
    editColumn_ = column;
    // Row numbers and places outside the cells get no editor.
    if (row < 0 || column < 1) return;
    editor_ = new QLineEdit(list->viewport());
    editor_->setProperty("controlId", kEditorId);
    editor_->setAlignment(Qt::AlignCenter);
    // visualRect is in viewport coordinates, which fits because the viewport is the editor's
    // parent.
    editor_->setGeometry(list->visualRect(list->model()->index(row, column)));
    editor_->setFont(font());
    editor_->setText(list->item(row, column)->text());
    editor_->show();
    editor_->setFocus();
    editor_->selectAll();
    editorList_ = list;
    CellEditKeys::watch(editor_, [this](CellEditKeys::Action action) { onEditKey(action); });
}

void TempCompDataPage::onEditKey(CellEditKeys::Action action) {
    // List and position are copied first, because closing the editor clears editorList_ and
    // clickCell later overwrites the position.
    QTableWidget* list = editorList_;
    int row = editRow_, column = editColumn_;
    if (action == CellEditKeys::Cancel) {
        // Cancelling deletes the editor without copying its text, so the cell keeps its former
        // value.
        delete editor_;
        editor_ = nullptr;
        editorList_ = nullptr;
    } else {
        commitCellEdit();
    }
    if (!list) return;
    // Tab runs along the value cells row by row, column 0 being the row numbers.
    int lastColumn = list->columnCount() - 1;
    // The column moves only for the matching action, since && skips the step otherwise. In the
    // lookup table, whose last column is 2, Next from row 3, column 2 goes to row 4, column 1, and
    // Previous from there goes back to row 3, column 2.
    if (action == CellEditKeys::Next && ++column > lastColumn) {
        column = 1;
        ++row;
    } else if (action == CellEditKeys::Previous && --column < 1) {
        column = lastColumn;
        --row;
    }
    // The list takes the focus back before focusNextPrevChild, so that leaving the table starts
    // from the list.
    list->setFocus();
    if (row < 0 || row >= list->rowCount()) {  // past the last cell: on to the next control
        focusNextPrevChild(action == CellEditKeys::Next);
        return;
    }
    list->setCurrentCell(row, column);
    // After any other action the cell is selected but no new editor opens.
    if (action == CellEditKeys::Next || action == CellEditKeys::Previous) clickCell(list, row, column);
}

// Does nothing without an open editor, so callers need not check. The text is stored as typed;
// whether it is a valid number is decided in entryOfRow when the table is written.
void TempCompDataPage::commitCellEdit() {
    if (!editor_) return;
    // Taken before the editor is deleted.
    QString text = editor_->text();
    delete editor_;
    editor_ = nullptr;
    if (editorList_ && editRow_ >= 0 && editColumn_ >= 1) editorList_->item(editRow_, editColumn_)->setText(text);
    editorList_ = nullptr;
}

void TempCompDataPage::showMessage(const CatalogueMessage& message) {
    prompter_.message(MainWindowMessages::mainWindowWidget(), LanguageManager::instance().format(message));
}

// A row's entry, or why its cells cannot become one: a number the entry holds exactly, never one
// cut to 16 or 32 bits. An empty cell counts as 0.
std::optional<CatalogueMessage> TempCompDataPage::entryOfRow(int row, TempCompEntry* entry) {
    const auto& language = LanguageManager::instance();
    // Selects the refused cell, so the user finds it behind the message, and names its row, its
    // column header and its text.
    auto refuse = [&](int messageId, int column) {
        lookupList_->setCurrentCell(row, column);
        return CatalogueMessage(messageId, {(long long)row, language.string(column == 1 ? 255 : 256).toStdString(),
                                            lookupList_->item(row, column)->text().toStdString()});
    };
    std::string temperature = lookupList_->item(row, 1)->text().trimmed().toStdString();
    if (!temperature.empty()) {
        auto number = NumberText::parseDecimal(temperature);
        // Text that is no number and a number outside the code's range both end up without a code
        // and give the same message.
        auto code = number ? temperatureCodeInRange(*number) : std::nullopt;
        if (!code) return refuse(349, 1);
        entry->code = *code;
    }
    std::string value = lookupList_->item(row, 2)->text().trimmed().toStdString();
    if (!value.empty()) {
        auto number = NumberText::parseInteger(value);
        // Checked before the cast, which would change the value: 2147483647 passes, while
        // 2147483648 is refused instead of turning negative.
        if (!number || *number < INT32_MIN || *number > INT32_MAX) return refuse(350, 2);
        entry->value = static_cast<int32_t>(*number);
    }
    return std::nullopt;
}

void TempCompDataPage::writeToFile() {
    // An editor still open holds text the cell does not have yet; without this the file would get
    // the old value.
    commitCellEdit();
    auto path = prompter_.chooseFile(MainWindowMessages::mainWindowWidget(), Prompter::FileAction::Save,
                                     LanguageManager::instance().string(257), QStringLiteral("csv"));
    if (!path) return;
    std::vector<TempCompEntry> entries;
    for (int row = 0; row < kRows; ++row) {
        TempCompEntry entry;
        // The first bad cell ends the whole export. TempCompTable::write is reached only after all
        // ten rows have been converted, so no partial table is passed to it.
        if (auto problem = entryOfRow(row, &entry)) {
            showMessage(*problem);
            return;
        }
        entries.push_back(entry);
    }
    if (int error = TempCompTable::write(path->toStdString(), entries))
        showMessage(FileMessage::of(192, path->toStdString(), error));
}

void TempCompDataPage::readFromFile() {
    auto path = prompter_.chooseFile(MainWindowMessages::mainWindowWidget(), Prompter::FileAction::Open,
                                     LanguageManager::instance().string(257), QStringLiteral("csv"));
    if (!path) return;
    // An editor still open would later write its old text over a value the file loads: its
    // text is stored now, before the file's values.
    commitCellEdit();
    std::vector<TempCompEntry> entries;
    int error = 0;
    // Both failures return before a cell is changed, so the table keeps its values.
    switch (TempCompTable::read(path->toStdString(), &entries, &error)) {
    case TempCompTable::ReadResult::CannotOpen: showMessage(FileMessage::of(192, path->toStdString(), error)); return;
    case TempCompTable::ReadResult::NotATable: showMessage(CatalogueMessage(258)); return;
    case TempCompTable::ReadResult::Ok: break;
    }
    // Entries beyond the tenth are ignored, and a shorter file leaves the remaining rows as they
    // were: 4 entries replace rows 0 to 3, while rows 4 to 9 keep their text.
    for (size_t i = 0; i < entries.size() && i < static_cast<size_t>(kRows); ++i) {
        int row = static_cast<int>(i);
        // The cell holds one decimal, and a later writeToFile parses this rounded text, not the
        // code read from the file.
        lookupList_->item(row, 1)->setText(QString::asprintf("%01.01f", codeToTemperature(entries[i].code)));
        lookupList_->item(row, 2)->setText(QString::asprintf("%d", entries[i].value));
    }
}

}  // namespace veltrano
