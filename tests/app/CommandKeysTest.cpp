#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include "PageWindow.h"
#include "gui/window/CommandIds.h"
#include "gui/window/MainMenu.h"
#include "gui/support/HelpBrowser.h"
#include "gui/support/LanguageManager.h"

namespace veltrano {

namespace {

constexpr int kLogPage = 3;
constexpr int kWaitText = 470;
constexpr int kPageWaitText = 363;

class CommandKeys : public PageWindow {
protected:
    // Keys reach the window's commands only while it is the active window.
    void activate() {
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(widget, key, modifiers);
        QCoreApplication::processEvents();
    }
    QString catalogue(int id) { return LanguageManager::instance().string(id); }
    int saveDialogs() { return static_cast<int>(installation->prompter.shown.count("<save dialog>")); }
};

}  // namespace

// Each key runs its command from wherever the focus is in the window; Ctrl+S only where a log is
// there to save.
TEST_F(CommandKeys, EachKeyReachesItsCommand) {
    QTemporaryDir folder;
    struct Case {
        const char* name;
        int page;  // shown before the key
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool()> done;  // what the command has done
    };
    const Case cases[] = {
        {"F5 reads the page anew", kOutputPage, Qt::Key_F5, Qt::NoModifier,
         [&] { return !transmitted().empty() && status() == "Done" && frame->idle(); }},
        {"F1 shows the guide", kInfoPage, Qt::Key_F1, Qt::NoModifier,
         [&] { return HelpBrowser::instance() && HelpBrowser::instance()->isVisible(); }},
        {"Ctrl+S saves the log", kLogPage, Qt::Key_S, Qt::ControlModifier,
         [&] { return saveDialogs() == 1 && QFile::exists(folder.filePath("log.txt")); }},
        {"Ctrl+O opens a backup file to restore", kInfoPage, Qt::Key_O, Qt::ControlModifier,
         [&] { return installation->prompter.shown.count("<open dialog>") == 1; }},
        {"Ctrl+Q ends the program", kInfoPage, Qt::Key_Q, Qt::ControlModifier, [&] { return frame->closed(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(1);
        installation->prompter.files.push_back(folder.filePath("log.txt"));
        frame->selectPage(c.page);
        ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->currentPage() == c.page && frame->idle() && !frame->busy(); }));
        app->sensorComm().getLog()->clear();
        activate();
        press(frame->navigationList(), c.key, c.modifiers);
        EXPECT_TRUE(AppInstallation::waitFor(c.done, 20000));
        if (HelpBrowser::instance()) HelpBrowser::instance()->close();
    }
}

TEST_F(CommandKeys, CtrlSSavesNothingOnPagesWithoutALog) {
    start(1);
    installation->prompter.files.push_back(QStringLiteral("/nonexistent/never.txt"));
    activate();
    for (int page : {kInfoPage, kOutputPage}) {
        ASSERT_TRUE(runSequence([&] { frame->selectPage(page); }));
        press(frame->navigationList(), Qt::Key_S, Qt::ControlModifier);
    }
    EXPECT_EQ(saveDialogs(), 0);
}

// The menu shows each command's keys and says what each command does.
TEST_F(CommandKeys, CommandsShowTheirKeysAndATooltip) {
    start(1, "EnableVexal=1\n");
    const std::pair<int, QKeySequence> keys[] = {{ID_REFRESH, QKeySequence(Qt::Key_F5)},
                                                 {ID_HELP_CONTENTS, QKeySequence(Qt::Key_F1)},
                                                 {ID_EXIT, QKeySequence(Qt::CTRL | Qt::Key_Q)}};
    for (const auto& [command, key] : keys) EXPECT_EQ(frame->menu()->action(command)->shortcut(), key) << command;
    for (int command : {ID_SELECT_PORT, ID_ESTABLISH_COMM, ID_REFRESH, ID_VEXAL_INTERFACE, ID_BACKUP_PARAMS,
                        ID_RESTORE_PARAMS, ID_SENSOR_CMD_E, ID_SENSOR_CMD_Q, ID_MANUAL_COMM, ID_HELP_CONTENTS, ID_ABOUT,
                        ID_EXIT}) {
        QAction* action = frame->menu()->action(command);
        QString plain = QString(action->text()).remove('&');
        EXPECT_FALSE(action->toolTip().isEmpty()) << command;
        EXPECT_NE(action->toolTip(), plain) << command;  // Qt's fallback is the item's own text
    }
    frame->onCommand(ID_LANGUAGE_2);
    EXPECT_EQ(frame->menu()->action(ID_HELP_CONTENTS)->toolTip(), catalogue(482));
    EXPECT_TRUE(catalogue(482).contains("Benutzerhandbuch"));
    frame->onCommand(ID_LANGUAGE_1);
}

// Every field, button, choice and list of the pages and the page list says what it is for, in the
// language in use; the temperature pages' inactive controls say that they are not available.
TEST_F(CommandKeys, ThePagesFieldsAndButtonsHaveATooltip) {
    start(1, QStringLiteral("EnableTempComp=1\n"));
    ASSERT_EQ(frame->pageCount(), 6);  // the temperature page too
    for (int language : {ID_LANGUAGE_2, ID_LANGUAGE_1}) {
        frame->onCommand(language);
        for (int index = 0; index < frame->pageCount(); ++index) {
            QWidget* page = frame->page(index);
            QList<QWidget*> fields;
            for (auto* combo : page->findChildren<QComboBox*>()) fields << combo;
            for (auto* button : page->findChildren<QAbstractButton*>()) {
                QWidget* owner = button->parentWidget();  // not a tab bar's arrows or a table's corner
                if (!qobject_cast<QTabBar*>(owner) && !qobject_cast<QAbstractItemView*>(owner)) fields << button;
            }
            for (auto* view : page->findChildren<QAbstractItemView*>())
                if (!qobject_cast<QHeaderView*>(view)) fields << view;
            for (auto* line : page->findChildren<QLineEdit*>())
                if (line->isEnabled() || line->validator()) fields << line;  // not a table's cell editor
            for (QWidget* field : fields)
                EXPECT_FALSE(field->toolTip().isEmpty())
                    << index << " " << field->metaObject()->className() << " " << field->property("controlId").toInt();
        }
        EXPECT_EQ(frame->refreshButton()->toolTip(), catalogue(475));
        EXPECT_EQ(frame->navigationList()->toolTip(), catalogue(382));
    }
}

// Both commands restart the sensor: they are sent only after the user has read that and agreed.
TEST_F(CommandKeys, TheSensorCommandsAskFirstAndCancelSendsNothing) {
    struct Case {
        int command;
        int question;
        char field;
        Prompter::Answer answer;
        bool sent;
    };
    const Case cases[] = {
        {ID_SENSOR_CMD_E, 471, 'E', Prompter::Cancel, false},
        {ID_SENSOR_CMD_E, 471, 'E', Prompter::Ok, true},
        {ID_SENSOR_CMD_Q, 472, 'Q', Prompter::Cancel, false},
        {ID_SENSOR_CMD_Q, 472, 'Q', Prompter::Ok, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.field) + (c.sent ? " OK" : " Cancel"));
        start(3);  // type 0: both commands are offered
        ASSERT_TRUE(frame->menu()->action(c.command)->isEnabled());
        ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->idle(); }));
        app->sensorComm().getLog()->clear();
        int frames = sensor->framesReceived();
        installation->prompter.answers.push_back(c.answer);
        frame->menu()->action(c.command)->trigger();
        EXPECT_EQ(installation->prompter.shown, QStringList{catalogue(c.question)});
        std::string command = std::string("TX: [") + QString::asprintf("%02X", c.field).toStdString() + "][Set][TERM]";
        if (c.sent) {
            // The sensor restarts and the window connects anew.
            ASSERT_TRUE(AppInstallation::waitFor([&] {
                auto sent = transmitted();
                return !sent.empty() && sent.front() == command && frame->commState() == 3 && frame->idle();
            }, 20000));
            EXPECT_EQ(frame->currentPage(), kInfoPage);
        } else {
            AppInstallation::waitFor([&] { return false; }, 300);  // time for anything queued to run
            EXPECT_TRUE(transmitted().empty());
            EXPECT_EQ(sensor->framesReceived(), frames);
        }
    }
}

// While a page reads, clicks and keys on the window are dropped: the status line says why, and
// gives the page's own word back when the work is done. A page clicked in the list is not lost:
// it shows once the window is free, the last click counting.
TEST_F(CommandKeys, ABusyWindowSaysItWaitsForTheWorkUnderWay) {
    auto clickPage = [&](int row) {
        QListWidget* list = frame->navigationList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    };
    struct Case {
        const char* name;
        std::function<void()> input;
        int waitText;
        int pageAfter;
    };
    const Case cases[] = {
        {"Exit clicked",
         [&] {
             QMenuBar* bar = frame->menuBar();
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(frame->menu()->action(ID_EXIT)).center());
         },
         kWaitText, kOutputPage},
        {"Ctrl+Q", [&] { press(frame->navigationList(), Qt::Key_Q, Qt::ControlModifier); }, kWaitText, kOutputPage},
        {"another page clicked", [&] { clickPage(kLogPage); }, kPageWaitText, kLogPage},
        {"two pages clicked", [&] { clickPage(kLogPage); clickPage(kInfoPage); }, kPageWaitText, kInfoPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(1);
        activate();
        frame->selectPage(kOutputPage);
        ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->busy(); }));
        c.input();
        EXPECT_EQ(status(), catalogue(c.waitText));
        ASSERT_TRUE(AppInstallation::waitFor([&] {
            return !frame->busy() && frame->currentPage() == c.pageAfter && !frame->page(c.pageAfter)->sequenceRunning();
        }));
        EXPECT_NE(status(), catalogue(c.waitText));
        EXPECT_FALSE(frame->closed());
    }
}

}  // namespace veltrano
