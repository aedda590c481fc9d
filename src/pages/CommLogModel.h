#pragma once

#include <QAbstractListModel>
#include <string>
#include <vector>

namespace veltrano {

// The log lines as of the last refill, for a list view: the lines stay as the link wrote
// them and become display text only when a row is drawn, so a million lines refill quickly.
class CommLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setLines(std::vector<std::string> lines);
    const std::vector<std::string>& lines() const { return lines_; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<std::string> lines_;
};

}  // namespace veltrano
