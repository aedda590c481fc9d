/*
 * Drives the temperature compensation page through a running application and checks its table
 * files byte for byte. Each test builds its own TableWindow, which starts the program, waits for
 * the connection and selects the page. Text goes into a cell's open editor and reaches the table
 * only when another click, a commit or a write stores it, so the order of these calls matters.
 * Before a read or write, the test puts the path that answers the file dialog into the prompter,
 * which also collects the messages shown.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <fstream>

#include "AppTestSupport.h"
#include "core/platform/SystemError.h"
#include "core/files/TempCompTable.h"
#include "gui/pages/TempCompDataPage.h"
#include "gui/pages/TempCompPage.h"
#include "support/SystemSays.h"

namespace veltrano {

using test::AppInstallation;

namespace {

// The members' order matters at the end of a test: they are destroyed in reverse, so the
// application goes before the installation it was made from, and the folder goes last. The frame
// and page pointers own nothing.
struct TableWindow {
    TableWindow() : installation(QStringLiteral("EnableTempComp=1\n")) {
        app = installation.makeApp({}, /*realPages=*/true);
        EXPECT_TRUE(app->initInstance());
        frame = app->mainFrame();
        EXPECT_TRUE(AppInstallation::waitFor([&] { return frame->commState() == 3; }));
        frame->selectPage(5);
        // The cast is unchecked: it holds only while index 5 is the temperature compensation page
        // and the application was made with real pages.
        page = static_cast<TempCompPage*>(frame->page(5))->dataPage();
    }
    // Leaves the editor open with the text in it, so the cell still holds its old text on return.
    // A failed assertion here ends only this helper, and the calling test runs on.
    void type(int row, int column, const QString& text) {
        page->clickCell(page->lookupList(), row, column);
        ASSERT_NE(page->openEditor(), nullptr);
        page->openEditor()->setText(text);
    }
    // Reads the stored text, not that of an editor still open over the cell.
    QString cell(int row, int column) { return page->lookupList()->item(row, column)->text(); }
    QString path(const char* name) { return folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir folder;
    AppInstallation installation;
    std::unique_ptr<VeltranoApp> app;
    MainFrame* frame = nullptr;
    TempCompDataPage* page = nullptr;
};

// Binary mode keeps the CR of each line end visible to the comparisons. A file that cannot be
// opened gives an empty string.
std::string contentOf(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(TempCompPage, ATypedTableSurvivesWriteAndRead) {
    TableWindow window;
    window.type(0, 1, "25.3");
    window.type(0, 2, "100");
    window.type(1, 1, "-10,7");
    window.type(1, 2, "-1");  // still open when Write To File is pressed: saved as typed
    window.installation.prompter.files = {window.path("table.csv")};
    window.page->writeToFile();
    std::string saved = contentOf(window.path("table.csv"));
    // Temperatures are stored as half degrees, cut toward zero: 25.3 gives 50.6, so 50 or 0032,
    // and -10.7 gives -21.4, so -21 or FFFFFFEB. Negative temperatures take eight digits, the
    // others four. The 84 characters are the header line (50) and two rows (15 and 19).
    EXPECT_EQ(saved.substr(0, 84),
              "~~~KARSHOLT_SSI_TEMP_COMPENSATION_LOOKUPTABLE~~~\r\n0032,00000064\r\nFFFFFFEB,FFFFFFFF\r\n");
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 11);  // the header and ten rows
    // Overwrites the temperatures so that the values checked below can only come from the file.
    for (int row = 0; row < 10; ++row) window.page->lookupList()->item(row, 1)->setText("x");
    window.installation.prompter.files = {window.path("table.csv")};
    window.page->readFromFile();
    // The half-degree step shows after reading: the typed 25.3 comes back as 25.0.
    EXPECT_EQ(window.cell(0, 1), "25.0");
    EXPECT_EQ(window.cell(0, 2), "100");
    EXPECT_EQ(window.cell(1, 1), "-10.5");
    EXPECT_EQ(window.cell(1, 2), "-1");
    EXPECT_EQ(window.cell(9, 1), "0.0");
    // What the program writes, it reads back unchanged.
    window.installation.prompter.files = {window.path("again.csv")};
    window.page->writeToFile();
    EXPECT_EQ(contentOf(window.path("again.csv")), saved);
}

TEST(TempCompPage, AShortFileFillsItsRowsAndAnOpenEditorCannotOverwriteThem) {
    TableWindow window;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // page reads it. Its bare LF line ends must be accepted as well as CRLF.
    std::ofstream(window.path("three.csv").toStdString(), std::ios::binary)
        << "~~~KARSHOLT_SSI_TEMP_COMPENSATION_LOOKUPTABLE~~~\n0002,00000001\n0004,00000002\n0006,00000003\n";
    // Stored by the click of the next call, which moves the editor to another cell.
    window.type(5, 2, "555");
    window.type(1, 1, "stale");  // left open across Read From File
    window.installation.prompter.files = {window.path("three.csv")};
    window.page->readFromFile();
    // No cell lies at -1, -1, so this click could only store an editor that had outlived the read.
    window.page->clickCell(window.page->lookupList(), -1, -1);  // the next click
    EXPECT_EQ(window.cell(0, 1), "1.0");
    EXPECT_EQ(window.cell(1, 1), "2.0");  // the loaded value, not the stale text
    EXPECT_EQ(window.cell(2, 2), "3");
    EXPECT_EQ(window.cell(5, 2), "555");  // rows without an entry keep their text
}

TEST(TempCompPage, BadFilesAreReportedAndChangeNothing) {
    TableWindow window;
    window.type(0, 1, "12.5");
    // Puts 12.5 into the cell itself, so the last check compares stored text and not an open edit.
    window.page->commitCellEdit();
    std::ofstream(window.path("other.csv").toStdString(), std::ios::binary) << "some,other,file\n";
    window.installation.prompter.files = {window.path("other.csv")};
    window.page->readFromFile();
    EXPECT_EQ(window.installation.prompter.shown.last(), "The file is not a temperature compensation table.");
    window.installation.prompter.files = {window.path("missing.csv")};
    window.page->readFromFile();
    EXPECT_EQ(window.installation.prompter.shown.last(), "The file " + window.path("missing.csv") + " cannot be opened (error 2).\n" + QString::fromStdString(test::systemSays(ENOENT)));
    EXPECT_EQ(window.cell(0, 1), "12.5");
}

TEST(TempCompPage, EntriesTheTableCannotHoldAreRefusedWithTheCellNamed) {
    TableWindow window;
    // The row is counted from 0 both in the table and in the message. The four entries are a
    // temperature beyond the range, one with trailing text, a value above 2147483647 and a value
    // that is not whole.
    struct Case {
        int row;
        int column;
        QString typed;
        QString message;
    } cases[] = {
        {2, 1, "99999999999", "Row 2, Temperature (°C): \"99999999999\" is not a temperature the table can hold "
                              "(a number from -16384 to 16383.5). Nothing was written."},
        {3, 1, "25 C", "Row 3, Temperature (°C): \"25 C\" is not a temperature the table can hold "
                       "(a number from -16384 to 16383.5). Nothing was written."},
        {4, 2, "3000000000", "Row 4, Value: \"3000000000\" is not a value the table can hold "
                             "(a whole number from -2147483648 to 2147483647). Nothing was written."},
        {5, 2, "1.5", "Row 5, Value: \"1.5\" is not a value the table can hold "
                      "(a whole number from -2147483648 to 2147483647). Nothing was written."},
    };
    EXPECT_EQ(window.page->lookupList()->horizontalHeaderItem(1)->text(), "Temperature (°C)");
    for (const auto& c : cases) {
        window.type(c.row, c.column, c.typed);
        window.installation.prompter.files = {window.path("table.csv")};
        // The bad entry is still in its open editor here, so the write has to take it in before it
        // can refuse it.
        window.page->writeToFile();
        EXPECT_EQ(window.installation.prompter.shown.last(), c.message);
        EXPECT_EQ(window.page->lookupList()->currentRow(), c.row);
        EXPECT_FALSE(QFile::exists(window.path("table.csv")));
        // Empties the cell again, since a bad entry left behind would be reported in the next
        // case. The next click stores the empty text.
        window.type(c.row, c.column, "");
    }
    // The ends of the ranges are taken exactly.
    window.type(0, 1, "-16384");
    window.type(0, 2, "-2147483648");
    window.type(1, 1, "16383,5");
    window.type(1, 2, "2147483647");
    window.installation.prompter.files = {window.path("table.csv")};
    window.page->writeToFile();
    // Skips the 50 characters of the header line. Doubled, -16384 is -32768 (FFFF8000) and 16383.5
    // is 32767 (7FFF), the limits of 16 bits. Row 2, emptied in the loop, is written as zero.
    EXPECT_EQ(contentOf(window.path("table.csv")).substr(50, 42), "FFFF8000,80000000\r\n7FFF,7FFFFFFF\r\n0000,000");
}

TEST(TempCompPage, OnlyValueCellsOpenAnEditorAndInactiveControlsShowIt) {
    TableWindow window;
    window.page->clickCell(window.page->lookupList(), 3, 0);
    EXPECT_EQ(window.page->openEditor(), nullptr);
    // The editor is shared by both tables: the click in the lookup table below stores what was
    // typed in this one.
    window.page->clickCell(window.page->compensationList(), 3, 10);
    ASSERT_NE(window.page->openEditor(), nullptr);
    window.page->openEditor()->setText("42");
    window.page->clickCell(window.page->lookupList(), 2, 0);  // stores the open editor, opens none
    EXPECT_EQ(window.page->compensationList()->item(3, 10)->text(), "42");
    EXPECT_EQ(window.page->openEditor(), nullptr);
    for (int id : {1056, 1059, 1067, 1068, 1069}) EXPECT_FALSE(window.page->getControl(id)->isEnabled()) << id;
    for (int id : {1060, 1061}) EXPECT_TRUE(window.page->getControl(id)->isEnabled()) << id;
}

}  // namespace veltrano
