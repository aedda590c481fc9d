/*
 * Builds the menu bar from command ids and catalogue text ids, and hands a triggered entry's
 * command id to a single callback. The constructor creates the entries without text and records
 * them in two maps, action to text id and command id to action. Shortcuts, texts, tooltips and
 * states are all set through these maps, so those steps come after the popups are built. Texts and
 * tooltips can be filled in again after a language change, while check marks and enabled states
 * are refreshed whenever a popup is about to open.
 */
#include "MainMenu.h"

#include <QMenuBar>
#include <utility>

#include "CommandIds.h"
#include "gui/support/MenuMnemonics.h"
#include "gui/support/BaseMenu.h"
#include "gui/support/LanguageManager.h"

namespace veltrano {

namespace {
// The shift needs the language command ids to be consecutive: an id two above ID_LANGUAGE_1 gives
// 1 << 2 = 4.
int languageCodeOf(int commandId) { return 1 << (commandId - ID_LANGUAGE_1); }
bool isLanguageEntry(int commandId) { return commandId >= ID_LANGUAGE_1 && commandId <= ID_LANGUAGE_16; }

// The catalogue id of the short explanation each command shows as its tooltip.
constexpr std::pair<int, int> kToolTips[] = {
    {ID_SELECT_PORT, 473},   {ID_ESTABLISH_COMM, 474}, {ID_REFRESH, 475},      {ID_VEXAL_INTERFACE, 476},
    {ID_BACKUP_PARAMS, 477}, {ID_RESTORE_PARAMS, 478}, {ID_SENSOR_CMD_E, 479}, {ID_SENSOR_CMD_Q, 480},
    {ID_MANUAL_COMM, 481},   {ID_HELP_CONTENTS, 482},  {ID_ABOUT, 483},        {ID_EXIT, 484},
    {ID_OPEN_LOG_FOLDER, 449}, {ID_COMPARE_FILE, 545}, {ID_SAVE_REPORT, 599},
};

// The keys every desktop program has; the language entries and the rest go by mnemonics.
constexpr std::pair<int, QKeyCombination> kShortcuts[] = {
    {ID_REFRESH, QKeyCombination(Qt::Key_F5)},
    {ID_HELP_CONTENTS, QKeyCombination(Qt::Key_F1)},
    {ID_EXIT, QKeyCombination(Qt::CTRL, Qt::Key_Q)},
    {ID_RESTORE_PARAMS, QKeyCombination(Qt::CTRL, Qt::Key_O)},  // opens a backup file, as Open does elsewhere
};
}  // namespace

MainMenu::MainMenu(QMenuBar* bar, bool enableVexal, Command command, SensorTypeSource sensorType, QObject* parent)
    : QObject(parent), bar_(bar), command_(std::move(command)), sensorType_(std::move(sensorType)) {
    addPopup(108, {{107, ID_SELECT_PORT}, {0, 0}, {109, ID_ESTABLISH_COMM}});
    std::vector<Entry> view{{193, ID_REFRESH}};
    if (enableVexal) view.insert(view.end(), {{0, 0}, {246, ID_VEXAL_INTERFACE}});
    addPopup(194, view);
    addPopup(209, {{204, ID_LANGUAGE_1}, {205, ID_LANGUAGE_2}, {206, ID_LANGUAGE_4}, {207, ID_LANGUAGE_8},
                   {208, ID_LANGUAGE_16}});
    addPopup(200, {{195, ID_BACKUP_PARAMS}, {196, ID_RESTORE_PARAMS}, {544, ID_COMPARE_FILE}, {598, ID_SAVE_REPORT}, {0, 0}, {197, ID_SENSOR_CMD_E},
                   {198, ID_SENSOR_CMD_Q}, {0, 0}, {251, ID_MANUAL_COMM}});
    addPopup(203, {{201, ID_HELP_CONTENTS}, {448, ID_OPEN_LOG_FOLDER}, {0, 0}, {202, ID_ABOUT}});
    QAction* exit = bar_->addAction(QString());
    textIds_[exit] = 106;
    actions_[ID_EXIT] = exit;
    connect(exit, &QAction::triggered, this, [this] { command_(ID_EXIT); });
    // Has to follow the addPopup() calls and the exit entry: action() finds nothing earlier, and
    // the shortcut would be skipped silently.
    for (const auto& [commandId, key] : kShortcuts)
        if (QAction* item = action(commandId)) item->setShortcut(QKeySequence(key));
    retranslate();
}

// A command id of 0 makes a separator, which enters neither map.
void MainMenu::addPopup(int titleId, const std::vector<Entry>& entries) {
    auto* popup = new BaseMenu(bar_);
    popup->setToolTipsVisible(true);
    for (const Entry& entry : entries) {
        if (entry.commandId == 0) popup->addSeparator();
        else addItem(popup, entry.stringId, entry.commandId);
    }
    QAction* title = bar_->addMenu(popup);
    textIds_[title] = titleId;
    popups_.push_back(popup);
    // States are read at opening time, so a sensor type or language that changed since the last
    // opening shows correctly without any notification.
    connect(popup, &QMenu::aboutToShow, this, [this, popup] { updateStates(popup); });
}

QAction* MainMenu::addItem(BaseMenu* popup, int stringId, int commandId) {
    QAction* item = popup->addAction(QString());
    item->setCheckable(isLanguageEntry(commandId));
    textIds_[item] = stringId;
    actions_[commandId] = item;
    connect(item, &QAction::triggered, this, [this, commandId] { command_(commandId); });
    return item;
}

void MainMenu::retranslate() {
    const auto& language = LanguageManager::instance();
    // Mnemonics are unique per level: the bar's titles and exit item, then each popup's items.
    std::vector<QList<QAction*>> levels{bar_->actions()};
    for (BaseMenu* popup : popups_) levels.push_back(popup->actions());
    for (const auto& level : levels) {
        std::vector<QAction*> entries;
        QStringList texts;
        for (QAction* action : level) {
            auto found = textIds_.find(action);
            // Separators have no text id; skipping them keeps entries and texts at matching
            // indexes, which the setText() loop relies on.
            if (found == textIds_.end()) continue;
            entries.push_back(action);
            texts << language.string(found->second);
        }
        QStringList marked = MenuMnemonics::assign(texts);
        for (size_t i = 0; i < entries.size(); ++i) entries[i]->setText(marked[static_cast<int>(i)]);
    }
    for (const auto& [commandId, tipId] : kToolTips)
        if (QAction* item = action(commandId)) item->setToolTip(language.string(tipId));
}

// Returns null for a command without an entry, such as ID_VEXAL_INTERFACE when enableVexal was
// false; the shortcut and tooltip loops depend on that.
QAction* MainMenu::action(int commandId) const {
    auto found = actions_.find(commandId);
    return found == actions_.end() ? nullptr : found->second;
}

void MainMenu::updateStates(BaseMenu* popup) {
    if (!popup || popup->actions().isEmpty()) return;
    const auto& language = LanguageManager::instance();
    int available = language.getAvailLanguages();
    for (QAction* entry : popup->actions()) {
        int commandId = 0;
        // Searches the map backwards from action to id; a separator keeps 0 and falls through to
        // the last branch.
        for (const auto& [id, action] : actions_)
            if (action == entry) commandId = id;
        if (isLanguageEntry(commandId)) {
            int code = languageCodeOf(commandId);
            // Qt toggles a checkable action when it is clicked, so the mark is set anew from the
            // current language, leaving at most one entry checked.
            entry->setChecked(language.getCurrentLanguage() == code);
            // The available languages are a bit mask: with 5, code 4 is enabled (5 & 4 = 4) and
            // code 2 is not (5 & 2 = 0).
            entry->setEnabled((available & code) != 0);
        } else if (commandId == ID_SENSOR_CMD_E || commandId == ID_SENSOR_CMD_Q) {
            entry->setEnabled(sensorType_() != 1);
        } else {
            entry->setEnabled(true);
        }
    }
}

}  // namespace veltrano
