#include "CommLogModel.h"

#include <QDateTime>

#include "contracts/LanguageManager.h"

namespace veltrano {

void CommLogModel::setLines(CommLog::Lines lines, CommLog::Times times) {
    beginResetModel();
    lines_ = std::move(lines);
    times_ = std::move(times);
    longest_ = 0;
    for (size_t i = 1; i < lines_.size(); ++i)
        if (lines_[i].size() > lines_[longest_].size()) longest_ = i;
    endResetModel();
}

QString CommLogModel::longestLine() const {
    return lines_.empty() ? QString() : QString::fromStdString(lines_[longest_]);
}

int CommLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int CommLogModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant CommLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(lines_.size())) return {};
    size_t row = static_cast<size_t>(index.row());
    if (index.column() == LineColumn && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
        return QString::fromStdString(lines_[row]);
    if (index.column() == TimeColumn && row < times_.size()) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(times_[row].time_since_epoch()).count();
        QDateTime time = QDateTime::fromMSecsSinceEpoch(ms);
        if (role == Qt::DisplayRole) return time.toString(QStringLiteral("HH:mm:ss.zzz"));
        if (role == Qt::ToolTipRole) return QString::fromStdString(CommLog::dateAndTime(times_[row]));
    }
    return {};
}

QVariant CommLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return LanguageManager::instance().string(section == TimeColumn ? 404 : 405);
}

void CommLogModel::retranslate() { emit headerDataChanged(Qt::Horizontal, 0, 1); }

}  // namespace veltrano
