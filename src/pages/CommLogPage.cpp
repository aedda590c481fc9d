/*
 * Shows the communication log in a list, empties it and saves it to a text file. getCurrentValues
 * copies the lines and times out of the log into the model; the column width and the saved file
 * work from that copy, so what is logged later appears only after another refill. makeDialog must
 * supply the log first, since without one a refill changes nothing.
 */
#include "CommLogPage.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>

#include "CommLogModel.h"
#include "MainWindowMessages.h"
#include "contracts/LanguageManager.h"
#include "contracts/Prompter.h"
#include "core/comm/CommLogFile.h"
#include "core/comm/SensorComm.h"
#include "core/files/AtomicFileWriter.h"
#include "core/files/FileMessage.h"
#include "core/text/TextFormat.h"

namespace veltrano {

namespace {
constexpr int kButtonColumn = 170;  // the buttons stand beside the list
constexpr int kNoteHeight = 40;     // the note above the list: two lines

QString formatted(int id, const std::vector<FormatArg>& args) {
    return QString::fromStdString(TextFormat::format(LanguageManager::instance().string(id).toStdString(), args));
}
}  // namespace

// The widgets and the model are children of the page, which deletes them. The prompter is kept by
// reference and must outlive the page.
CommLogPage::CommLogPage(Prompter& prompter) : prompter_(prompter) {
    list_ = new QTreeView(this);
    setControlId(list_, 1032);
    model_ = new CommLogModel(this);
    list_->setModel(model_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);  // rows are not measured one by one: a million lines stay quick
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setTextElideMode(Qt::ElideNone);
    // A long frame is scrolled to, not cut: the line column is as wide as the longest line.
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(QHeaderView::Fixed);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    list_->setFont(fixed);
    // The sample text has the same 12 characters as the model's time format, so in a fixed-width
    // font it measures every time of day; 16 pixels are margin.
    list_->setColumnWidth(CommLogModel::TimeColumn, QFontMetrics(fixed).horizontalAdvance(QStringLiteral("00:00:00.000")) + 16);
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
    // The note is put together from formatted texts and is not in the translation map, so it has
    // to be rebuilt when the language changes.
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this, &CommLogPage::showFileNote);
    translate();
}

void CommLogPage::makeDialog(QWidget* parent, SensorComm* data) {
    SensorPage::makeDialog(parent, data);
    // The page only borrows the log. A null link leaves log_ null, which the other methods check
    // for.
    log_ = data ? data->getLog() : nullptr;
}

// Uses the widgets, so it can run only after the constructor has made them.
void CommLogPage::setupTranslationMap() {
    addToTranslationMap(clear_, 189);
    addToTranslationMap(save_, 190);
    addToTranslationMap(saveTimes_, 403);
    addToolTip(list_, 485);
    addToolTip(clear_, 486);
    addToolTip(save_, 487);
    addToolTip(saveTimes_, 488);
}

void CommLogPage::resizeEvent(QResizeEvent* event) {
    SensorPage::resizeEvent(event);
    // The list takes the page but for the buttons' column, so that long lines show whole.
    int width = std::max(200, event->size().width() - kButtonColumn - 20);
    // A page of 800 by 600 gives width 610: the list is 540 high from y = 50, the buttons start at
    // x = 635, and the 155 wide check box ends at 790, 10 short of the edge.
    fileNote_->setGeometry(10, 6, width, kNoteHeight);
    list_->setGeometry(10, 10 + kNoteHeight, width, event->size().height() - 20 - kNoteHeight);
    clear_->setGeometry(width + 25, 30, 130, 46);
    save_->setGeometry(width + 25, 86, 130, 46);
    saveTimes_->setGeometry(width + 25, 138, kButtonColumn - 15, 48);
    // The list's viewport has just changed width, and the line column must fill it again.
    fitLineColumn();
}

void CommLogPage::fitLineColumn() {
    // The model picks the longest line by its number of characters, which is also the widest
    // because the list's font is fixed-width. With 700 needed and room for 500 the column gets 700
    // and the list scrolls; with 300 needed it gets 500.
    int needed = list_->fontMetrics().horizontalAdvance(model_->longestLine()) + 16;
    int room = list_->viewport()->width() - list_->columnWidth(CommLogModel::TimeColumn);
    list_->setColumnWidth(CommLogModel::LineColumn, std::max(needed, room));
}

void CommLogPage::showFileNote() {
    // Three cases follow: a file being written gives its path, a file with an error gives the
    // folder and the error code, and no file gives no text of its own.
    const CommLogFile* file = log_ ? log_->file() : nullptr;
    QString note;
    if (file && file->error() == 0)
        note = formatted(450, {QDir::toNativeSeparators(QString::fromStdString(file->path())).toStdString()});
    else if (file)
        note = formatted(451, {QDir::toNativeSeparators(QString::fromStdString(file->folder())).toStdString(),
                               (long long)file->error()});
    // Dropped lines add a further line to the note, or are the whole note when there is no file.
    // The wording depends on whether a log file without an error exists.
    if (droppedShown_ > 0)
        note += (note.isEmpty() ? "" : "\n") + formatted(file && file->error() == 0 ? 452 : 453, {(long long)droppedShown_});
    fileNote_->setText(note);
}

void CommLogPage::getCurrentValues() {
    if (!log_) return;
    CommLog::Lines lines;
    CommLog::Times times;
    // The count matches the lines read: a block dropped in between is read again.
    do {
        droppedShown_ = log_->droppedLines();
        // Both lists are assigned, not appended to, so a repeated pass replaces the earlier copy
        // completely.
        log_->read([&](const CommLog::Lines& logLines, const CommLog::Times& logTimes) {
            lines = logLines;
            times = logTimes;
        });
    } while (log_->droppedLines() != droppedShown_);
    showFileNote();
    model_->setLines(std::move(lines), std::move(times));
    // Must follow setLines, because the width comes from the new longest line. Scrolling comes
    // last and shows the newest lines.
    fitLineColumn();
    list_->scrollToBottom();
}

void CommLogPage::clearLog() {
    if (log_) log_->clear();
    // Refilling from the log, instead of just emptying the list, also brings in a line logged
    // right after the clear.
    getCurrentValues();
}

int CommLogPage::saveTo(const QString& path, bool withTimes) const {
    const auto& lines = model_->lines();
    const auto& times = model_->times();
    std::string content;
    size_t size = 0;
    // Adds up the space to reserve: a line of 10 characters counts 12 with its CR LF, or 36 with a
    // time. It only avoids regrowing the string; a longer time text would still fit.
    for (const auto& line : lines) size += line.size() + 2 + (withTimes ? 24 : 0);
    content.reserve(size);
    // times[i] belongs to lines[i], so saving with times needs both lists to be equally long.
    for (size_t i = 0; i < lines.size(); ++i)
        content.append(withTimes ? CommLog::withTime(times[i], lines[i]) : lines[i]).append("\r\n");
    return AtomicFileWriter::write(path.toStdString(), content);
}

void CommLogPage::saveToDisk() {
    auto path = prompter_.chooseFile(MainWindowMessages::mainWindowWidget(), Prompter::FileAction::Save,
                                     LanguageManager::instance().string(191), QStringLiteral("txt"));
    // Without a chosen path nothing is written and no message appears.
    if (!path) return;
    // Zero means success and passes silently; any other code goes into the message with the path.
    if (int error = saveTo(*path, saveTimes_->isChecked())) {
        prompter_.message(MainWindowMessages::mainWindowWidget(),
                          LanguageManager::instance().format(FileMessage::of(192, path->toStdString(), error)));
    }
}

}  // namespace veltrano
