/*
 * Checks that the program can be worked from the keyboard: the navigation list, the menus' Alt
 * letters, the value editors of two tables and the manual dialog. One plain test covers how the
 * letters are assigned; the others start the window through the fixture, send keys and then look
 * at the page, the editor, the focus or the texts. Where a key or command starts work that goes on
 * afterwards, the test waits for a state to be reached before it goes on.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "DialogWatch.h"
#include "PageWindow.h"
#include "gui/window/CommandIds.h"
#include "gui/window/MainMenu.h"
#include "gui/support/MenuMnemonics.h"
#include "gui/support/BaseMenu.h"
#include "gui/support/LanguageManager.h"
#include "gui/pages/FactoryParamsPage.h"
#include "gui/dialogs/ManualCommDialog.h"
#include "gui/pages/TempCompDataPage.h"
#include "gui/pages/TempCompPage.h"

namespace veltrano {

namespace {

constexpr int kFactoryPage = 4;
constexpr int kTempCompPage = 5;

// Presses `key` on `widget` and lets queued work run.
void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(widget, static_cast<Qt::Key>(key), modifiers);
    // The second pass gives work that was queued during the first one its turn.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The letter after the single '&' of a menu text, or 0.
QChar mnemonicOf(const QString& text) {
    // Stops one short of the end, so an '&' in the last place marks nothing. A doubled '&' is a
    // plain character and both halves are skipped: in "A && &B" the result is 'b'. Lower case
    // makes "&Exit" and "&edit" count as the same letter.
    for (int at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != '&') continue;
        if (text[at + 1] != '&') return text[at + 1].toLower();
        ++at;
    }
    return QChar();
}

class KeyboardWindow : public PageWindow {
protected:
    // The casts are unchecked, so the page numbers above must stay in step with the order of the
    // window's pages.
    FactoryParamsPage* factoryPage() { return static_cast<FactoryParamsPage*>(frame->page(kFactoryPage)); }
    TempCompDataPage* tablePage() { return static_cast<TempCompPage*>(frame->page(kTempCompPage))->dataPage(); }
};

}  // namespace

TEST(MenuMnemonics, EachEntryOfALevelGetsItsOwnLetter) {
    struct Case {
        QStringList texts;
        QStringList expected;
    };
    // Earlier entries choose first. "Exit" takes E, so "Edit" falls back to d and "Extra" to x,
    // the first letters in them that are still free.
    const Case cases[] = {
        {{"Exit", "Edit", "Extra"}, {"&Exit", "E&dit", "E&xtra"}},
        {{"Select Port", "Sensor"}, {"&Select Port", "S&ensor"}},  // a word start first, then any free letter
        {{"Back & Forth", "Bye"}, {"&Back && Forth", "B&ye"}},     // the text's own '&' stays plain
        {{"...", "?"}, {"...", "?"}},                              // nothing to mark
    };
    for (const Case& c : cases) EXPECT_EQ(MenuMnemonics::assign(c.texts), c.expected) << c.texts.join('|').toStdString();
}

TEST_F(KeyboardWindow, ArrowKeysInTheNavigationListShowTheirPage) {
    start(1);
    QListWidget* list = frame->navigationList();
    list->setFocus();
    // Waits up to ten seconds for both conditions, so that the next key is not sent while the
    // window is still busy with the switch.
    auto shows = [&](int page) {
        return AppInstallation::waitFor([&] { return frame->currentPage() == page && !frame->busy(); }, 10000);
    };
    press(list, Qt::Key_Down);
    ASSERT_TRUE(shows(1));  // the magnet page, streaming
    EXPECT_EQ(list->currentRow(), 1);
    press(list, Qt::Key_Down);
    ASSERT_TRUE(shows(2));
    ASSERT_TRUE(waitForStatus("Done"));
    press(list, Qt::Key_Home);
    ASSERT_TRUE(shows(0));
    EXPECT_EQ(list->currentRow(), 0);
}

TEST_F(KeyboardWindow, MenusHaveUniqueMnemonicsInEveryLanguageAndAltOpensThem) {
    start(1, "EnableVexal=1\n");
    // Language 1 comes last, so the Alt check below runs with its texts.
    for (int code : {2, 1}) {
        frame->onCommand(code == 1 ? ID_LANGUAGE_1 : ID_LANGUAGE_2);
        std::vector<QList<QAction*>> levels{frame->menuBar()->actions()};
        for (BaseMenu* popup : frame->menu()->popups()) levels.push_back(popup->actions());
        for (const auto& level : levels) {
            // The set starts empty for each level: letters must differ within one menu or the menu
            // bar, while two menus may use the same one.
            QSet<QChar> letters;
            for (QAction* action : level) {
                if (action->isSeparator()) continue;
                QChar letter = mnemonicOf(action->text());
                EXPECT_FALSE(letter.isNull()) << action->text().toStdString();
                EXPECT_FALSE(letters.contains(letter)) << action->text().toStdString();
                letters.insert(letter);
            }
        }
    }
    // The last popup has to be the one opened by the menu bar's fifth entry, whose letter is
    // pressed below. A menu added to the bar would shift these positions.
    BaseMenu* help = frame->menu()->popups().back();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QChar letter = mnemonicOf(frame->menuBar()->actions().at(4)->text());
    // Qt's key codes for Latin letters are those of the capitals, hence toUpper() on the
    // lower-case letter that mnemonicOf() returns.
    QTest::keyClick(frame, static_cast<Qt::Key>(letter.toUpper().unicode()), Qt::AltModifier);
    ASSERT_TRUE(AppInstallation::waitFor([&] { return help->isVisible(); }));
    help->close();
}

TEST_F(KeyboardWindow, EnterCommitsTabMovesAndEscapeDropsAFactoryValueEdit) {
    start(3);  // type 0: seven rows
    ASSERT_TRUE(runSequence([&] { frame->selectPage(kFactoryPage); }));
    QTableWidget* table = factoryPage()->table();
    table->setFocus();
    // Row 5 is the last but one of the seven, so Tab has exactly one row left to move to.
    table->setCurrentCell(5, 1);
    press(table, Qt::Key_F2);
    ASSERT_NE(factoryPage()->editor(), nullptr);
    QTest::keyClicks(factoryPage()->editor(), "1.5");
    press(factoryPage()->editor(), Qt::Key_Tab);
    EXPECT_EQ(factoryPage()->value(5), "1.5");
    ASSERT_NE(factoryPage()->editor(), nullptr);  // on the next row's value
    QString before = factoryPage()->value(6);
    // Typed but not committed: after Escape, row 6 must hold the value noted before, and the row
    // stays current so that Return can open it again.
    QTest::keyClicks(factoryPage()->editor(), "999");
    press(factoryPage()->editor(), Qt::Key_Escape);
    EXPECT_EQ(factoryPage()->editor(), nullptr);
    EXPECT_EQ(factoryPage()->value(6), before);
    EXPECT_EQ(table->currentRow(), 6);
    press(table, Qt::Key_Return);  // Enter on a row edits its value
    ASSERT_NE(factoryPage()->editor(), nullptr);
    // The value is expected to be exactly "12", so typing has to replace what the editor opened
    // with and not add to it.
    QTest::keyClicks(factoryPage()->editor(), "12");
    press(factoryPage()->editor(), Qt::Key_Return);
    EXPECT_EQ(factoryPage()->editor(), nullptr);
    EXPECT_EQ(factoryPage()->value(6), "12");
    EXPECT_TRUE(hasFocus(table));
    // Row 6 is still current, and with no row after it Tab closes the editor and hands the focus
    // on.
    press(table, Qt::Key_Return);
    press(factoryPage()->editor(), Qt::Key_Tab);  // past the type's last row: on to Apply
    EXPECT_EQ(factoryPage()->editor(), nullptr);
    EXPECT_TRUE(hasFocus(factoryPage()->applyButton()));
    press(factoryPage()->applyButton(), Qt::Key_Backtab);
    EXPECT_TRUE(hasFocus(table));
}

TEST_F(KeyboardWindow, TabRunsAlongTheTableCellsRowByRow) {
    start(1, "EnableTempComp=1\n");
    frame->selectPage(kTempCompPage);
    TempCompDataPage* page = tablePage();
    // Clicking the cell opens its editor. Column 2 is the last one, so the following Tab has to
    // change rows.
    page->clickCell(page->lookupList(), 0, 2);
    QTest::keyClicks(page->openEditor(), "100");
    press(page->openEditor(), Qt::Key_Tab);  // from the last column to the next row's first value
    EXPECT_EQ(page->lookupList()->item(0, 2)->text(), "100");
    ASSERT_NE(page->openEditor(), nullptr);
    QTest::keyClicks(page->openEditor(), "25.5");
    // Backwards from row 1, column 1 leads to row 0, column 2. The value typed is committed on the
    // way, just as with Tab.
    press(page->openEditor(), Qt::Key_Backtab);
    EXPECT_EQ(page->lookupList()->item(1, 1)->text(), "25.5");
    ASSERT_NE(page->openEditor(), nullptr);
    EXPECT_EQ(page->openEditor()->text(), "100");  // back on row 0's last value
    // Key_Enter is the keypad's key, which Qt tells apart from Key_Return; it has to end the edit
    // too.
    press(page->openEditor(), Qt::Key_Enter);
    EXPECT_EQ(page->openEditor(), nullptr);
}

TEST_F(KeyboardWindow, EnterInTheManualDialogExecutesAndEscapeCloses) {
    start(2);  // type 1, version 0A1819
    QString reply, ascii, hint;
    bool stillOpen = false;
    // Set up before the command that opens the dialog. The results go into the outer variables
    // because the dialog is closed by the time they are checked.
    test::whenDialogShows<ManualCommDialog>([&](ManualCommDialog* manual) {
        hint = manual->sendHint()->text();
        QTest::keyClicks(manual->sendBox(), "56,41,0D");
        press(manual->sendBox(), Qt::Key_Return);
        ASSERT_TRUE(AppInstallation::waitFor([&] { return !manual->receiveBox()->text().isEmpty(); }));
        reply = manual->receiveBox()->text();
        ascii = manual->asciiBox()->text();
        // Read before Escape is pressed, so it shows that Return executed the command without
        // closing the dialog.
        stillOpen = manual->isVisible();
        press(manual->sendBox(), Qt::Key_Escape);
    });
    frame->onCommand(ID_MANUAL_COMM);  // the dialog opens without a loop of its own
    // The callback writes to this test's local variables, so the test must not go on to read them
    // before the dialog has closed and the window's tasks are done.
    ASSERT_TRUE(AppInstallation::waitFor([&] { return frame->tasksDone() && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(stillOpen);
    // The sensor's version as hexadecimal characters: 30 is '0', 41 is 'A', and so on to the
    // closing carriage return 0D, which the character box shows as a dot.
    EXPECT_EQ(reply, "30,41,31,38,31,39,0D");
    EXPECT_EQ(ascii, "0A1819.");
    EXPECT_TRUE(hint.contains("56,41,0D")) << hint.toStdString();
}

}  // namespace veltrano
