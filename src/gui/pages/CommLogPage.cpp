/*
 * Shows the log in a list with search, filters, copying and saving. getCurrentValues takes a
 * snapshot of the log and hands its lines to the model; searching, copying and saving then work on
 * those lines, not on what has been logged since. The filter controls are read together into one
 * LogFilter for the model, and the field box is in turn filled from the fields the model found.
 * makeDialog has to supply the log before a refill does anything. A change of language sets again
 * the texts that the translation map does not hold.
 */
#include "CommLogPage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QTreeView>
#include <algorithm>

#include "CommLogModel.h"
#include "gui/link/MainWindowMessages.h"
#include "gui/support/LanguageManager.h"
#include "gui/support/Prompter.h"
#include "core/comm/CommLogFile.h"
#include "core/comm/FrameMeaning.h"
#include "core/comm/SensorComm.h"
#include "core/files/AtomicFileWriter.h"
#include "core/files/FileMessage.h"
#include "core/text/TextFormat.h"

namespace veltrano {

namespace {
constexpr int kButtonColumn = 170;  // the buttons stand beside the list
constexpr int kNoteHeight = 40;     // the note above the list: two lines
constexpr int kFilterHeight = 26;   // the find box and the filters, between the note and the list

QString formatted(int id, const std::vector<FormatArg>& args) {
    return QString::fromStdString(TextFormat::format(LanguageManager::instance().string(id).toStdString(), args));
}

QString text(int id) { return LanguageManager::instance().string(id); }
}  // namespace

CommLogPage::CommLogPage(Prompter& prompter) : prompter_(prompter) {
    list_ = new QTreeView(this);
    setControlId(list_, 1032);
    model_ = new CommLogModel(this);
    // Comes before the column widths below: the header has no sections to size until the list has
    // a model.
    list_->setModel(model_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);  // rows are not measured one by one: a million lines stay quick
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setTextElideMode(Qt::ElideNone);
    // A long frame is scrolled to, not cut: the line column is as wide as the longest line.
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The header must not stretch or resize a column by itself, since fitColumns works out the
    // line column from the widths of the others.
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(QHeaderView::Fixed);
    QFont fixed(QStringLiteral("Monospace"));
    // Where no font of that name is installed, the hint asks for another of the typewriter kind.
    // Equal character widths are what lets the longest line stand for the widest.
    fixed.setStyleHint(QFont::TypeWriter);
    list_->setFont(fixed);
    QFontMetrics metrics(fixed);
    // Room for a sample text of the usual length, and 16 pixels to spare.
    list_->setColumnWidth(CommLogModel::TimeColumn, metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + 16);
    list_->setColumnWidth(CommLogModel::MeaningColumn,
                          metrics.horizontalAdvance(QStringLiteral("M write 00000000")) + 16);
    list_->setColumnWidth(CommLogModel::AsciiColumn, metrics.horizontalAdvance(QStringLiteral("MNMNMNMNMN.")) + 16);
    // Ctrl+C in the list copies every line selected, not only the one cell the list would copy.
    copy_ = new QAction(this);
    copy_->setShortcut(QKeySequence::Copy);
    // Works only while the list has the focus, so Ctrl+C in the find box still copies from there.
    copy_->setShortcutContext(Qt::WidgetShortcut);
    connect(copy_, &QAction::triggered, this, &CommLogPage::copySelected);
    list_->addAction(copy_);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The header's menu shows and hides columns; every column shows at first, the times too.
    list_->header()->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (int column = 0; column < CommLogModel::ColumnCount; ++column) {
        auto* action = new QAction(this);
        action->setCheckable(true);
        action->setChecked(true);
        // Connected after setChecked, so that building the menu does not run the handler. Hiding a
        // column frees room, which fitColumns then gives to the line column.
        connect(action, &QAction::toggled, this, [this, column](bool shown) {
            list_->setColumnHidden(column, !shown);
            fitColumns();
        });
        list_->header()->addAction(action);
        columnActions_.push_back(action);
    }

    find_ = new QLineEdit(this);
    connect(find_, &QLineEdit::returnPressed, this,
            [this] { findNext(!(QApplication::keyboardModifiers() & Qt::ShiftModifier)); });
    // Typing takes away the colour that a search without a result left behind.
    connect(find_, &QLineEdit::textEdited, this, [this] { find_->setStyleSheet(QString()); });
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, [this] { find_->setFocus(); find_->selectAll(); });
    auto* nextKey = new QShortcut(QKeySequence::FindNext, this);
    connect(nextKey, &QShortcut::activated, this, [this] { findNext(true); });
    auto* previousKey = new QShortcut(QKeySequence::FindPrevious, this);
    connect(previousKey, &QShortcut::activated, this, [this] { findNext(false); });
    fieldBox_ = new QComboBox(this);
    directionBox_ = new QComboBox(this);
    // The items are added without text, which retranslateControls fills in, and before the signal
    // is connected: the first item changes the current index, and applyFilter would then read
    // faultsOnly_, which does not exist yet.
    for (int i = 0; i < 3; ++i) directionBox_->addItem(QString());
    faultsOnly_ = new QCheckBox(this);
    connect(fieldBox_, &QComboBox::currentIndexChanged, this, &CommLogPage::applyFilter);
    connect(directionBox_, &QComboBox::currentIndexChanged, this, &CommLogPage::applyFilter);
    connect(faultsOnly_, &QCheckBox::toggled, this, &CommLogPage::applyFilter);

    clear_ = new QPushButton(QStringLiteral("Clear"), this);
    save_ = new QPushButton(QStringLiteral("Save To Disk"), this);
    saveTimes_ = new QCheckBox(this);
    fileNote_ = new QLabel(this);
    fileNote_->setWordWrap(true);
    fileNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);  // the path can be copied
    setControlId(clear_, 1033);
    setControlId(save_, 1034);
    connect(clear_, &QPushButton::clicked, this, &CommLogPage::clearLog);
    connect(save_, &QPushButton::clicked, this, &CommLogPage::saveToDisk);
    // Ctrl+S saves while this page shows, from wherever the focus is in the window.
    auto* saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(saveKey, &QShortcut::activated, this, &CommLogPage::saveToDisk);
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, model_, &CommLogModel::retranslate);
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this, &CommLogPage::showFileNote);
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this, &CommLogPage::retranslateControls);
    translate();
    retranslateControls();
}

void CommLogPage::makeDialog(QWidget* parent, SensorComm* data) {
    SensorPage::makeDialog(parent, data);
    // Stays null without a link object; getCurrentValues, clearLog and showFileNote each check for
    // that.
    log_ = data ? data->getLog() : nullptr;
}

void CommLogPage::setupTranslationMap() {
    addToTranslationMap(clear_, 189);
    addToTranslationMap(save_, 190);
    addToTranslationMap(saveTimes_, 403);
    addToTranslationMap(faultsOnly_, 466);
    addToolTip(find_, 467);
    addToolTip(fieldBox_, 468);
    addToolTip(directionBox_, 468);
    addToolTip(faultsOnly_, 468);
    addToolTip(list_, 485);
    addToolTip(clear_, 486);
    addToolTip(save_, 487);
    addToolTip(saveTimes_, 488);
}

// The texts the translation map does not reach: items, the find box's hint, actions.
void CommLogPage::retranslateControls() {
    find_->setPlaceholderText(text(467));
    // The three texts have consecutive ids. Their order must agree with the values of
    // LogFilter::Direction, because applyFilter casts the index to it.
    for (int i = 0; i < 3; ++i) directionBox_->setItemText(i, text(463 + i));
    // The first entry of the field box is a catalogue text too, so the box is filled again.
    fillFieldBox();
    copy_->setText(text(469));
    for (int column = 0; column < CommLogModel::ColumnCount; ++column)
        columnActions_[static_cast<size_t>(column)]->setText(
            model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
}

void CommLogPage::resizeEvent(QResizeEvent* event) {
    SensorPage::resizeEvent(event);
    // The list takes the page but for the buttons' column, so that long lines show whole.
    int width = std::max(200, event->size().width() - kButtonColumn - 20);
    fileNote_->setGeometry(10, 6, width, kNoteHeight);
    int filterTop = 8 + kNoteHeight;
    // Four equal parts after three gaps of 10, shared as 1.5, 0.75, 1 and 0.75. A page 800 wide
    // has a list of 610, so a part is 145 and the controls get 217, 108, 145 and 109; the last
    // takes what rounding leaves, so the row ends level with the list.
    int part = (width - 30) / 4;
    find_->setGeometry(10, filterTop, part + part / 2, kFilterHeight);
    fieldBox_->setGeometry(20 + part + part / 2, filterTop, part * 3 / 4, kFilterHeight);
    directionBox_->setGeometry(30 + part * 9 / 4, filterTop, part, kFilterHeight);
    faultsOnly_->setGeometry(40 + part * 13 / 4, filterTop, width - 30 - part * 13 / 4, kFilterHeight);
    int listTop = filterTop + kFilterHeight + 6;
    list_->setGeometry(10, listTop, width, event->size().height() - 10 - listTop);
    clear_->setGeometry(width + 25, 30, 130, 46);
    save_->setGeometry(width + 25, 86, 130, 46);
    saveTimes_->setGeometry(width + 25, 138, kButtonColumn - 15, 48);
    // The viewport has a new width, so the line column has to be fitted again.
    fitColumns();
}

// Gives the line column the larger of what the longest line needs and what the other visible
// columns leave. With 250 pixels left, a line that needs 400 gets 400 and the list scrolls
// sideways, while one that needs 180 gets 250 and the list is filled.
void CommLogPage::fitColumns() {
    int needed = list_->fontMetrics().horizontalAdvance(model_->longestLine()) + 16;
    int others = 0;
    for (int column : {CommLogModel::TimeColumn, CommLogModel::MeaningColumn, CommLogModel::AsciiColumn})
        if (!list_->isColumnHidden(column)) others += list_->columnWidth(column);
    int room = list_->viewport()->width() - others;
    list_->setColumnWidth(CommLogModel::LineColumn, std::max(needed, room));
}

void CommLogPage::showFileNote() {
    // Without a file the note has no path. With one, error 0 names the file, and another value
    // names the folder and the error.
    const CommLogFile* file = log_ ? log_->file() : nullptr;
    QString note;
    if (file && file->error() == 0)
        note = formatted(450, {QDir::toNativeSeparators(QString::fromStdString(file->path())).toStdString()});
    else if (file)
        note = formatted(451, {QDir::toNativeSeparators(QString::fromStdString(file->folder())).toStdString(),
                               (long long)file->error()});
    // Uses the count from the last refill, so a change of language words the same state again. The
    // text depends on whether the log file is working.
    if (droppedShown_ > 0)
        note += (note.isEmpty() ? "" : "\n") + formatted(file && file->error() == 0 ? 452 : 453, {(long long)droppedShown_});
    fileNote_->setText(note);
}

// The fields the lines request, with the one chosen kept even when the lines no longer have it.
void CommLogPage::fillFieldBox() {
    // A box still without items gives an invalid value, which reads as 0, the value of the first
    // entry.
    int chosen = fieldBox_->currentData().toInt();
    std::string fields = model_->fieldsRequested();
    if (chosen && fields.find(static_cast<char>(chosen)) == std::string::npos) fields += static_cast<char>(chosen);
    // Clearing and filling change the current index, and each change would run applyFilter on a
    // box half filled, losing the filter chosen. The blocker lasts to the end of the method and so
    // covers setCurrentIndex as well.
    QSignalBlocker quiet(fieldBox_);
    fieldBox_->clear();
    fieldBox_->addItem(text(462), 0);
    // The detour through unsigned char keeps a field above 127 from turning negative, where it
    // would no longer match the value chosen.
    for (char field : fields)
        fieldBox_->addItem(QString::fromStdString(FrameMeaning::fieldName(static_cast<unsigned char>(field))),
                           static_cast<int>(static_cast<unsigned char>(field)));
    fieldBox_->setCurrentIndex(std::max(0, fieldBox_->findData(chosen)));
}

void CommLogPage::applyFilter() {
    LogFilter filter;
    filter.field = static_cast<unsigned char>(fieldBox_->currentData().toInt());
    // An index of -1, which a box without a choice has, counts as the first direction.
    filter.direction = static_cast<LogFilter::Direction>(std::max(0, directionBox_->currentIndex()));
    filter.faultsOnly = faultsOnly_->isChecked();
    model_->setFilter(filter);
    // A model reset puts the list back at its top, so it is scrolled to the latest lines again.
    list_->scrollToBottom();
}

void CommLogPage::getCurrentValues() {
    if (!log_) return;
    // One moment's lines and the count dropped before them, under the log's lock.
    CommLog::Snapshot snapshot = log_->snapshot();
    droppedShown_ = snapshot.dropped;
    showFileNote();
    // The lines go in first: setLines surveys them, and the field box and the column width below
    // are taken from that survey. The count was read before the lines are moved out of the
    // snapshot.
    model_->setLines(std::move(snapshot.lines));
    fillFieldBox();
    fitColumns();
    list_->scrollToBottom();
}

void CommLogPage::clearLog() {
    if (log_) log_->clear();
    // Reads the log again instead of just emptying the list, so lines logged since the clearing
    // show at once and the note gets the new count.
    getCurrentValues();
}

bool CommLogPage::findNext(bool forward) {
    QModelIndex current = list_->currentIndex();
    // Without a current row the search starts just outside the list: forward from -1 reaches row 0
    // first, and backwards from the row count, say 5, reaches row 4.
    int from = current.isValid() ? current.row() : forward ? -1 : model_->rowCount();
    int row = model_->find(find_->text(), from, forward);
    // An empty search text and an empty list end here too, and colour the box in the same way.
    if (row < 0) {
        find_->setStyleSheet(QStringLiteral("QLineEdit { background: #f8d0d0; }"));  // nothing holds it
        return false;
    }
    find_->setStyleSheet(QString());
    QModelIndex found = model_->index(row, CommLogModel::LineColumn);
    // The row found becomes the current one, so the next search goes on from it.
    list_->setCurrentIndex(found);
    list_->scrollTo(found);
    return true;
}

std::vector<int> CommLogPage::shownColumns() const {
    std::vector<int> columns;
    for (int column = 0; column < CommLogModel::ColumnCount; ++column)
        if (!list_->isColumnHidden(column)) columns.push_back(column);
    return columns;
}

void CommLogPage::copySelected() {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : list_->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
    if (rows.empty()) return;
    // The ranges come in the order they were selected. Sorting restores the order of the list, and
    // a row that lies in more than one range is copied once.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Handed over as UTF-8 bytes: a million lines would take twice the memory as a QString.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain;charset=utf-8"), model_->copyText(rows, shownColumns()));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

int CommLogPage::saveTo(const QString& path, bool withTimes) const {
    std::string content;
    // Goes through the model's rows, not the log's lines, so a filter in force limits what is
    // saved. Hidden columns make no difference: the line is written whole, with its time if asked
    // for.
    for (int row = 0; row < model_->rowCount(); ++row) {
        std::string line = model_->lineText(row);
        content.append(withTimes ? CommLog::withTime(model_->timeOf(row), line) : line).append("\r\n");
    }
    return AtomicFileWriter::write(path.toStdString(), content);
}

void CommLogPage::saveToDisk() {
    auto path = prompter_.chooseFile(MainWindowMessages::mainWindowWidget(), Prompter::FileAction::Save,
                                     LanguageManager::instance().string(191), QStringLiteral("txt"));
    // No path means that no file was chosen, which ends the command without a message.
    if (!path) return;
    // saveTo passes on the writer's result: 0 counts as saved, and another value goes into the
    // message with the path.
    if (int error = saveTo(*path, saveTimes_->isChecked())) {
        prompter_.message(MainWindowMessages::mainWindowWidget(),
                          LanguageManager::instance().format(FileMessage::of(192, path->toStdString(), error)));
    }
}

}  // namespace veltrano
