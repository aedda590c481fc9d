#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenuBar;

namespace veltrano {

class BaseMenu;

// The main window's menu, built from the catalogue: five popups and the exit item. Item
// states are set each time a popup opens: the language entries checked and enabled by the
// language in use and the installed ones, the 'E' and 'Q' commands greyed for type 1. Every
// command has a tooltip; refresh, help and exit have their usual keys (F5, F1, Ctrl+Q).
class MainMenu : public QObject {
    Q_OBJECT
public:
    using Command = std::function<void(int commandId)>;
    using SensorTypeSource = std::function<int()>;

    MainMenu(QMenuBar* bar, bool enableVexal, Command command, SensorTypeSource sensorType, QObject* parent);

    void retranslate();
    QAction* action(int commandId) const;
    const std::vector<BaseMenu*>& popups() const { return popups_; }
    // Applies the item rules to one popup (also run when it is about to open).
    void updateStates(BaseMenu* popup);

private:
    struct Entry {
        int stringId;
        int commandId;  // 0 for a separator
    };
    void addPopup(int titleId, const std::vector<Entry>& entries);
    QAction* addItem(BaseMenu* popup, int stringId, int commandId);

    QMenuBar* bar_;
    Command command_;
    SensorTypeSource sensorType_;
    std::vector<BaseMenu*> popups_;
    std::map<QAction*, int> textIds_;
    std::map<int, QAction*> actions_;
};

}  // namespace veltrano
