/*
 * Feeds the log view from a set of lines and makes text only for the cells asked for. setLines and
 * setFilter replace the state inside a model reset; while a filter is active, rows_ lists the
 * indices of the lines to show, otherwise it is empty and a row number is the line's index.
 * Drawing and copying meet in cell, which turns one line into the text of one column with the help
 * of two small classes for wording and clock time. A change of language empties the cached
 * wording, and the next text that needs it loads it again.
 */
#include "CommLogModel.h"

#include <algorithm>
#include <bitset>
#include <cctype>

#include "gui/support/LanguageManager.h"
#include "core/comm/FrameMeaning.h"
#include "core/comm/FrameText.h"
#include "core/text/TextFormat.h"

namespace veltrano {

namespace {

// One catalogue id for each column, in the order of the Column enum, because headerData indexes it
// by section.
constexpr int kHeaderIds[CommLogModel::ColumnCount] = {404, 456, 405, 457};

std::string lowered(std::string text) {
    // The cast to unsigned char is needed: std::tolower is undefined for the negative values that
    // bytes above 127 have where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// What frames mean in the catalogue's words.
class CommLogModel::MeaningWords {
public:
    // Keeps a reference, not a copy, so an object must not outlive the patterns or be used across
    // retranslate(), which empties them.
    explicit MeaningWords(const std::vector<std::string>& patterns) : patterns_(patterns) {}
    // The position in the list is the number formatted() is given: 0 for read, 1 for write, 2 for
    // reply, 3 for sample.
    static std::vector<std::string> load() {
        std::vector<std::string> patterns;
        for (int i = 0; i < kCount; ++i)
            patterns.push_back(LanguageManager::instance().string(kFirstId + i).toStdString());
        return patterns;
    }
    std::string text(const FrameMeaning& meaning) const {
        using Action = FrameMeaning::Action;
        std::string field = meaning.field ? FrameMeaning::fieldName(meaning.field) : std::string();
        switch (meaning.action) {
        case Action::None: return {};
        case Action::Read: return formatted(0, {field});
        case Action::Write: return formatted(1, {field, meaning.data});
        case Action::Reply: return formatted(2, {field, meaning.data});
        case Action::NoReply:
            // A missing reply borrows the reply pattern when the field is known and the sample
            // pattern when it is not, with empty data in either case.
            return meaning.field ? formatted(2, {field, std::string()}) : formatted(3, {std::string()});
        case Action::Sample: return formatted(3, {meaning.data});
        }
        return {};
    }

private:
    static constexpr int kFirstId = 458;
    static constexpr int kCount = 4;
    // A part left empty (a write without data, a reply that did not come) leaves no space behind.
    std::string formatted(size_t which, const std::vector<FormatArg>& args) const {
        std::string text = TextFormat::format(patterns_[which], args);
        size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) return {};
        return text.substr(first, text.find_last_not_of(' ') - first + 1);
    }
    const std::vector<std::string>& patterns_;
};

// "13:02:01.250" in local time; the lines come in the order of their times, so the local time
// is worked out once a second, not once a line.
class CommLogModel::ClockText {
public:
    std::string text(CommLog::Clock::time_point time) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
        // Rounds down for times before the epoch too: -1 ms belongs to second -1 and shows as 999,
        // where plain division would give second 0 and a negative remainder.
        long long second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
        // The empty text marks the first call, since 0 in second_ could also be a real second.
        if (second != second_ || secondText_.empty()) {
            CommLog::LocalTime local = CommLog::localTime(time);
            secondText_ = TextFormat::printf("%02d:%02d:%02d.", local.fields.tm_hour, local.fields.tm_min,
                                             local.fields.tm_sec);
            second_ = second;
        }
        return secondText_ + TextFormat::printf("%03lld", ms - second * 1000);
    }

private:
    long long second_ = 0;
    std::string secondText_;
};

void CommLogModel::setLines(LogLines lines) {
    beginResetModel();
    lines_ = std::move(lines);
    survey();
    // The filter in force outlives a refill and is applied to the new lines. When it passes
    // everything no index list is built, which spares one entry a line.
    filtered_ = !filter_.passesAll();
    rows_ = filtered_ ? filter_.apply(lines_) : std::vector<uint32_t>();
    endResetModel();
}

void CommLogModel::setFilter(const LogFilter& filter) {
    // An unchanged filter causes no reset, so the view keeps its selection and its scroll
    // position.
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
    std::bitset<256> requested;
    for (size_t i = 0; i < lines_.size(); ++i) {
        LogLines::Line line = lines_.at(i);
        // A frame is measured by the length of its displayed text, which can differ from its
        // number of bytes.
        size_t length = line.isFrame() ? FrameText::lineLength(line.bytes) : line.bytes.size();
        if (length > longestLength) {
            longestLength = length;
            longest_ = i;
        }
        if (line.kind == LogLines::Kind::Sent && line.bytes.size() >= 2 &&
            (line.bytes[1] == 'A' || line.bytes[1] == 'N'))
            requested.set(static_cast<unsigned char>(line.bytes[0]));
    }
    fields_.clear();
    // Going through the bit set gives each field once and in byte order. Field 0 is left out,
    // which frees 0 to mean no field in the page's filter box.
    for (int field = 1; field < 256; ++field)
        if (requested.test(static_cast<size_t>(field))) fields_ += static_cast<char>(field);
}

QString CommLogModel::longestLine() const {
    // longest_ is 0 for an empty log as well, so it must not be used before this check.
    return lines_.empty() ? QString() : QString::fromStdString(lines_.text(longest_));
}

const std::vector<std::string>& CommLogModel::meaningPatterns() const {
    if (meaningPatterns_.empty()) meaningPatterns_ = MeaningWords::load();
    return meaningPatterns_;
}

QString CommLogModel::meaningText(int row) const { return cellText(row, MeaningColumn); }

int CommLogModel::find(const QString& text, int from, bool forward) const {
    int rows = rowCount();
    if (text.isEmpty() || rows == 0) return -1;
    std::string wanted = lowered(text.toStdString());
    MeaningWords words(meaningPatterns());
    for (int step = 1; step <= rows; ++step) {
        // The remainder of a negative number is negative in C++, hence the second one: with 5
        // rows, backwards from row 0, the first step gives -1, then 4. The steps run up to the row
        // count, so the starting row is tried last.
        int row = ((forward ? from + step : from - step) % rows + rows) % rows;
        size_t index = lineOf(row);
        LogLines::Line line = lines_.at(index);
        std::string haystack = lines_.text(index);
        // The line breaks between the parts keep a text without one from matching across two
        // parts.
        if (line.isFrame())
            haystack += '\n' + words.text(FrameMeaning::at(lines_, index)) + '\n' + FrameText::ascii(line.bytes);
        if (lowered(std::move(haystack)).find(wanted) != std::string::npos) return row;
    }
    return -1;
}

// Made in one buffer of about its size, measured on a few rows, so that a million lines take
// little more memory than their text.
QByteArray CommLogModel::copyText(const std::vector<int>& rows, const std::vector<int>& columns) const {
    MeaningWords words(meaningPatterns());
    ClockText clock;
    auto rowText = [&](int row) {
        std::string text;
        for (size_t i = 0; i < columns.size(); ++i)
            text.append(i ? "\t" : "").append(cell(row, columns[i], words, clock));
        return text + '\n';
    };
    // Measures about a hundred rows: 1,000,000 rows give a stride of 10,000, while fewer than 200
    // give 1, so that each row is measured.
    size_t stride = std::max<size_t>(1, rows.size() / 100), sampled = 0, sampleBytes = 0;
    for (size_t i = 0; i < rows.size(); i += stride, ++sampled) sampleBytes += rowText(rows[i]).size();
    QByteArray text;
    // The average row times the number of rows, plus a tenth: 100 samples of 8,000 bytes together
    // reserve 88,000,000 bytes for a million rows. Without rows, sampled is 0 and the division
    // must not run.
    if (sampled) text.reserve(static_cast<qsizetype>(sampleBytes * rows.size() / sampled * 11 / 10));
    for (int row : rows) {
        std::string line = rowText(row);
        text.append(line.data(), static_cast<qsizetype>(line.size()));
    }
    return text;
}

QString CommLogModel::cellText(int row, int column) const {
    ClockText clock;
    return QString::fromStdString(cell(row, column, MeaningWords(meaningPatterns()), clock));
}

std::string CommLogModel::cell(int row, int column, const MeaningWords& words, ClockText& clock) const {
    size_t index = lineOf(row);
    switch (column) {
    case TimeColumn: return clock.text(lines_.at(index).time);
    case MeaningColumn: return words.text(FrameMeaning::at(lines_, index));
    case LineColumn: return lines_.text(index);
    case AsciiColumn: {
        LogLines::Line line = lines_.at(index);
        return line.isFrame() ? FrameText::ascii(line.bytes) : std::string();
    }
    default: return {};
    }
}

int CommLogModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(filtered_ ? rows_.size() : lines_.size());
}

int CommLogModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant CommLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) return cellText(index.row(), index.column());
    if (role != Qt::ToolTipRole) return {};
    // The cell shows only the time of day, so its tooltip adds the date.
    if (index.column() == TimeColumn) return QString::fromStdString(CommLog::dateAndTime(timeOf(index.row())));
    return cellText(index.row(), index.column());
}

QVariant CommLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) return {};
    return LanguageManager::instance().string(kHeaderIds[section]);
}

void CommLogModel::retranslate() {
    // Emptied before the signals, because a view may ask for the texts as soon as it gets them. Of
    // the cells only the meanings come from the catalogue, so only their column is reported.
    meaningPatterns_.clear();
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (rowCount() > 0) emit dataChanged(index(0, MeaningColumn), index(rowCount() - 1, MeaningColumn));
}

}  // namespace veltrano
