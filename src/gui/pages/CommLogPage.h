#pragma once

#include <vector>

#include "SensorPage.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace veltrano {

class CommLogModel;
class CommLog;
class Prompter;

// The communication log: every frame and failure of the link with the time it was logged and
// what each frame means, refilled each time the page is shown. The lines shown can be narrowed
// to one field, one direction or the faults, searched, copied, emptied and saved to a text
// file, with or without the times.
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
    // Selects the next line (the one before, backwards) that holds the text of the find box;
    // false, and the box says so, when none does.
    bool findNext(bool forward = true);
    // Puts the selected lines on the clipboard, the columns shown separated by tabs.
    void copySelected();
    QTreeView* list() const { return list_; }
    CommLogModel* model() const { return model_; }
    QCheckBox* saveTimesBox() const { return saveTimes_; }
    QLineEdit* findBox() const { return find_; }
    QComboBox* fieldBox() const { return fieldBox_; }
    QComboBox* directionBox() const { return directionBox_; }
    QCheckBox* faultsOnlyBox() const { return faultsOnly_; }
    QAction* copyAction() const { return copy_; }
    // Where the log goes besides this page, and how many of its earlier lines are no longer here.
    QLabel* fileNote() const { return fileNote_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumns();
    void showFileNote();
    void applyFilter();
    void fillFieldBox();
    void retranslateControls();
    std::vector<int> shownColumns() const;

    Prompter& prompter_;
    CommLog* log_ = nullptr;
    QTreeView* list_;
    CommLogModel* model_;
    QPushButton* clear_;
    QPushButton* save_;
    QCheckBox* saveTimes_;
    QLabel* fileNote_;
    QLineEdit* find_;
    QComboBox* fieldBox_;
    QComboBox* directionBox_;
    QCheckBox* faultsOnly_;
    QAction* copy_;
    std::vector<QAction*> columnActions_;  // show or hide each column, from the header's menu
    size_t droppedShown_ = 0;              // the earlier lines the limit had dropped at the last refill
};

}  // namespace veltrano
