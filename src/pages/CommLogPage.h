#pragma once

#include "SensorPage.h"

class QListView;
class QPushButton;

namespace veltrano {

class CommLogModel;
class CommLog;
class Prompter;

// The communication log: every frame and failure of the link, refilled each time the page is
// shown; it can be emptied and saved to a text file.
class CommLogPage : public SensorPage {
    Q_OBJECT
public:
    explicit CommLogPage(Prompter& prompter);

    void makeDialog(QWidget* parent, SensorComm* data) override;
    void getCurrentValues() override;
    void setupTranslationMap() override;

    void clearLog();
    void saveToDisk();
    // Writes the lines shown, CR LF each; 0 or the system error code (an existing file is
    // replaced only when the whole log is written).
    int saveTo(const QString& path) const;
    QListView* list() const { return list_; }
    CommLogModel* model() const { return model_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Prompter& prompter_;
    CommLog* log_ = nullptr;
    QListView* list_;
    CommLogModel* model_;
    QPushButton* clear_;
    QPushButton* save_;
};

}  // namespace veltrano
