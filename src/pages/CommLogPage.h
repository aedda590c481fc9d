#pragma once

#include "SensorPage.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeView;

namespace veltrano {

class CommLogModel;
class CommLog;
class Prompter;

// The communication log: every frame and failure of the link with the time it was logged,
// refilled each time the page is shown; it can be emptied and saved to a text file, with or
// without the times.
class CommLogPage : public SensorPage {
    Q_OBJECT
public:
    explicit CommLogPage(Prompter& prompter);

    void makeDialog(QWidget* parent, SensorComm* data) override;
    void getCurrentValues() override;
    void setupTranslationMap() override;

    void clearLog();
    void saveToDisk();
    // Writes the lines shown, CR LF each, with their times in front when `withTimes`; 0 or the
    // system error code (an existing file is replaced only when the whole log is written).
    int saveTo(const QString& path, bool withTimes = false) const;
    QTreeView* list() const { return list_; }
    CommLogModel* model() const { return model_; }
    QCheckBox* saveTimesBox() const { return saveTimes_; }
    // Where the log goes besides this page, and how many of its earlier lines are no longer here.
    QLabel* fileNote() const { return fileNote_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitLineColumn();
    void showFileNote();

    Prompter& prompter_;
    CommLog* log_ = nullptr;
    QTreeView* list_;
    CommLogModel* model_;
    QPushButton* clear_;
    QPushButton* save_;
    QCheckBox* saveTimes_;
    QLabel* fileNote_;
    size_t droppedShown_ = 0;  // the earlier lines the limit had dropped at the last refill
};

}  // namespace veltrano
