/*
 * Turns stored log lines into table rows, making a cell's text when the view asks for it. setLines
 * and setFilter rebuild the rows inside a model reset: rows_ then holds the indices of the lines
 * that pass the filter, and filtered_ tells whether it is in use. Display, search and copying
 * reach a line through lineOf, so a row number holds good until the next reset.
 */
#include "CommLogModel.h"

#include <QDateTime>
#include <algorithm>
#include <bitset>
#include <cctype>

#include "contracts/LanguageManager.h"
#include "core/comm/FrameMeaning.h"
#include "core/comm/FrameText.h"
#include "core/text/TextFormat.h"

namespace veltrano {

namespace {

// Indexed by column number in headerData, so the order must follow the Column enum.
constexpr int kHeaderIds[CommLogModel::ColumnCount] = {404, 456, 405, 457};

// The catalogue's words for what frames mean, read once for a whole search.
class MeaningWords {
public:
    // The patterns are copied here, so an instance keeps the language it was made in.
    MeaningWords() {
        for (int i = 0; i < kCount; ++i) patterns_[i] = LanguageManager::instance().string(kFirstId + i).toStdString();
    }
    std::string text(const FrameMeaning& meaning) const {
        using Action = FrameMeaning::Action;
        std::string field = meaning.field ? FrameMeaning::fieldName(meaning.field) : std::string();
        switch (meaning.action) {
        case Action::None: return {};
        case Action::Read: return formatted(0, {field});
        case Action::Write: return formatted(1, {field, meaning.data});
        case Action::Reply: return formatted(2, {field, meaning.data});
        // A missing reply borrows the pattern of the reply or the sample, with its data left
        // empty.
        case Action::NoReply: return meaning.field ? formatted(2, {field, std::string()}) : formatted(3, {std::string()});
        case Action::Sample: return formatted(3, {meaning.data});
        }
        return {};
    }

private:
    static constexpr int kFirstId = 458;
    static constexpr int kCount = 4;
    // A part left empty (a write without data, a reply that did not come) leaves no space behind.
    std::string formatted(int which, const std::vector<FormatArg>& args) const {
        std::string text = TextFormat::format(patterns_[which], args);
        // Trims spaces at both ends: " ab " has first 1 and last 2, so 2 characters are kept.
        size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) return {};
        return text.substr(first, text.find_last_not_of(' ') - first + 1);
    }
    std::string patterns_[kCount];
};

std::string lowered(std::string text) {
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

void CommLogModel::setLines(LogLines lines) {
    beginResetModel();
    lines_ = std::move(lines);
    // The survey covers the lines before filtering, so setFilter need not repeat it.
    survey();
    filtered_ = !filter_.passesAll();
    // With a filter that passes everything, rows_ stays empty and rowCount takes the size of
    // lines_ instead.
    rows_ = filtered_ ? filter_.apply(lines_) : std::vector<uint32_t>();
    endResetModel();
}

void CommLogModel::setFilter(const LogFilter& filter) {
    // An unchanged filter causes no reset, which would cost the view its selection.
    if (filter == filter_) return;
    beginResetModel();
    filter_ = filter;
    filtered_ = !filter_.passesAll();
    rows_ = filtered_ ? filter_.apply(lines_) : std::vector<uint32_t>();
    endResetModel();
}

// One pass over the lines for what the page needs of all of them: the widest and the fields.
void CommLogModel::survey() {
    longest_ = 0;
    size_t longestLength = 0;
    // One bit for each byte value: repeated requests collapse, and fields_ comes out in ascending
    // order.
    std::bitset<256> requested;
    for (size_t i = 0; i < lines_.size(); ++i) {
        LogLines::Line line = lines_.at(i);
        size_t length = line.isFrame() ? FrameText::lineLength(line.bytes) : line.bytes.size();
        if (length > longestLength) {
            longestLength = length;
            longest_ = i;
        }
        // The size test must come before bytes[1] is read. A sent line starting "DA" sets bit 68,
        // which adds 'D' to fields_.
        if (line.kind == LogLines::Kind::Sent && line.bytes.size() >= 2 && (line.bytes[1] == 'A' || line.bytes[1] == 'N'))
            requested.set(static_cast<unsigned char>(line.bytes[0]));
    }
    fields_.clear();
    for (int field = 1; field < 256; ++field)
        if (requested.test(static_cast<size_t>(field))) fields_ += static_cast<char>(field);
}

QString CommLogModel::longestLine() const {
    // longest_ is 0 for an empty log too, so it names a line only when there is one.
    return lines_.empty() ? QString() : QString::fromStdString(lines_.text(longest_));
}

QString CommLogModel::meaningText(int row) const {
    return QString::fromStdString(MeaningWords().text(FrameMeaning::at(lines_, lineOf(row))));
}

int CommLogModel::find(const QString& text, int from, bool forward) const {
    int rows = rowCount();
    if (text.isEmpty() || rows == 0) return -1;
    std::string wanted = lowered(text.toStdString());
    MeaningWords words;
    for (int step = 1; step <= rows; ++step) {
        // Wraps at both ends: with 5 rows, going back from row 0 gives -1 % 5 = -1, then 4. The
        // starting row is tried last, so a sole match there is still found.
        int row = ((forward ? from + step : from - step) % rows + rows) % rows;
        size_t index = lineOf(row);
        LogLines::Line line = lines_.at(index);
        std::string haystack = lines_.text(index);
        // The line breaks keep a one-line search text from matching across the end of one part and
        // the start of the next.
        if (line.isFrame()) haystack += '\n' + words.text(FrameMeaning::at(lines_, index)) + '\n' + FrameText::ascii(line.bytes);
        if (lowered(std::move(haystack)).find(wanted) != std::string::npos) return row;
    }
    return -1;
}

QString CommLogModel::copyText(const std::vector<int>& rows, const std::vector<int>& columns) const {
    QString text;
    for (int row : rows) {
        QStringList cells;
        for (int column : columns) cells << cellText(row, column);
        text += cells.join('\t') + '\n';
    }
    return text;
}

QString CommLogModel::cellText(int row, int column) const {
    size_t index = lineOf(row);
    switch (column) {
    case TimeColumn: {
        // Anything finer than a millisecond is cut off, not rounded; the text is in local time.
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(lines_.at(index).time.time_since_epoch()).count();
        return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss.zzz"));
    }
    case MeaningColumn: return meaningText(row);
    case LineColumn: return QString::fromStdString(lines_.text(index));
    case AsciiColumn: {
        LogLines::Line line = lines_.at(index);
        return line.isFrame() ? QString::fromStdString(FrameText::ascii(line.bytes)) : QString();
    }
    default: return {};
    }
}

int CommLogModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children; a tree view would otherwise find the same rows again under
    // each row.
    if (parent.isValid()) return 0;
    return static_cast<int>(filtered_ ? rows_.size() : lines_.size());
}

int CommLogModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant CommLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) return cellText(index.row(), index.column());
    if (role != Qt::ToolTipRole) return {};
    // The tooltip adds the date, which the time column leaves out.
    if (index.column() == TimeColumn) return QString::fromStdString(CommLog::dateAndTime(timeOf(index.row())));
    return cellText(index.row(), index.column());
}

QVariant CommLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) return {};
    return LanguageManager::instance().string(kHeaderIds[section]);
}

void CommLogModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // The meaning cells are built from catalogue words and must be redrawn too. Without rows the
    // last index would be row -1, which is not valid.
    if (rowCount() > 0) emit dataChanged(index(0, MeaningColumn), index(rowCount() - 1, MeaningColumn));
}

}  // namespace veltrano
