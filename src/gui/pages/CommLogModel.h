#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "core/comm/CommLog.h"
#include "core/comm/LogFilter.h"

namespace veltrano {

// The log lines as of the last refill, for a list view: the time each line was logged, what a
// frame means ("D read"), the line itself and a frame's bytes as characters. The lines stay as
// the log keeps them and become display text only when a row is drawn, so a million lines
// refill quickly. A filter shows only some of them; rows count the lines shown.
class CommLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { TimeColumn = 0, MeaningColumn = 1, LineColumn = 2, AsciiColumn = 3, ColumnCount = 4 };
    using QAbstractTableModel::QAbstractTableModel;

    void setLines(LogLines lines);
    void setFilter(const LogFilter& filter);
    const LogFilter& filter() const { return filter_; }
    const LogLines& lines() const { return lines_; }
    // The index in `lines()` of the line a row shows.
    size_t lineOf(int row) const { return filtered_ ? rows_[static_cast<size_t>(row)] : static_cast<size_t>(row); }
    // A row's line as the log saves it, and its time.
    std::string lineText(int row) const { return lines_.text(lineOf(row)); }
    CommLog::Clock::time_point timeOf(int row) const { return lines_.at(lineOf(row)).time; }
    QString meaningText(int row) const;
    // The line with the most characters ("" without lines).
    QString longestLine() const;
    // The fields that the lines request, in the order of their letters.
    const std::string& fieldsRequested() const { return fields_; }
    // The next row after `from` (before it, backwards) whose time, meaning, line or characters
    // hold `text`, case ignored, going round at the end; -1 when no row does.
    int find(const QString& text, int from, bool forward) const;
    // The rows as UTF-8 text for the clipboard: the columns in `columns`, a tab between them, a line each.
    QByteArray copyText(const std::vector<int>& rows, const std::vector<int>& columns) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The headers follow a change of language.
    void retranslate();

private:
    class ClockText;
    class MeaningWords;
    QString cellText(int row, int column) const;
    std::string cell(int row, int column, const MeaningWords& words, ClockText& clock) const;
    const std::vector<std::string>& meaningPatterns() const;
    void survey();

    LogLines lines_;
    LogFilter filter_;
    bool filtered_ = false;
    std::vector<uint32_t> rows_;  // the lines shown while filtered
    size_t longest_ = 0;          // the index of the longest line
    std::string fields_;
    mutable std::vector<std::string> meaningPatterns_;  // the catalogue's, read once a language
};

}  // namespace veltrano
