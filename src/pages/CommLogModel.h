#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "core/comm/CommLog.h"

namespace veltrano {

// The log lines as of the last refill, for a list view with two columns: the time each line
// was logged and the line itself. The lines stay as the link wrote them and become display
// text only when a row is drawn, so a million lines refill quickly.
class CommLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { TimeColumn = 0, LineColumn = 1 };
    using QAbstractTableModel::QAbstractTableModel;

    void setLines(CommLog::Lines lines, CommLog::Times times);
    const CommLog::Lines& lines() const { return lines_; }
    const CommLog::Times& times() const { return times_; }
    // The line with the most characters ("" without lines).
    QString longestLine() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The headers follow a change of language.
    void retranslate();

private:
    CommLog::Lines lines_;
    CommLog::Times times_;
    size_t longest_ = 0;  // its index
};

}  // namespace veltrano
