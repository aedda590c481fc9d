/*
 * Checks the log page: what each line is said to mean, the filters, saving, copying and finding.
 * Each test calls showLog() first, which leaves real exchanges with the sensor in the log, and
 * finds its rows by their text, since their positions depend on what was read at the start. Lines
 * a test adds to the log are brought into the view with getCurrentValues(). The model holds only
 * the rows that pass the filters, so row numbers are those of the current view.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <fstream>
#include <iterator>

#include "PageWindow.h"
#include "gui/window/CommandIds.h"
#include "gui/pages/CommLogModel.h"
#include "gui/pages/CommLogPage.h"

namespace veltrano {

namespace {

constexpr int kLogPage = 3;

class LogPageWindow : public PageWindow {
protected:
    // The program connected (it read V, then the information page's fields), its log page shown.
    void showLog() {
        start(1);
        frame->selectPage(kLogPage);
        // Ends only this helper when it fails, not the test that called it, which is why the tests
        // check their rows again.
        ASSERT_GT(model()->rowCount(), 2);
    }
    CommLogPage* logPage() { return static_cast<CommLogPage*>(frame->page(kLogPage)); }
    CommLogModel* model() { return logPage()->model(); }
    CommLog* log() { return app->sensorComm().getLog(); }
    QString cell(int row, int column) { return model()->index(row, column).data().toString(); }
    // Compares the whole line and returns the rows from top to bottom, which the find test relies
    // on.
    std::vector<int> rowsOf(const QString& line) {
        std::vector<int> rows;
        for (int row = 0; row < model()->rowCount(); ++row)
            if (cell(row, CommLogModel::LineColumn) == line) rows.push_back(row);
        return rows;
    }
    int rowOf(const QString& line) {
        std::vector<int> rows = rowsOf(line);
        // Gives -1 when no row matches, so callers must check the result before they use it or the
        // row after it.
        return rows.empty() ? -1 : rows.front();
    }
    void appendFrame(bool sent, const std::string& bytes) {
        // The length is passed along, so an empty string becomes a frame without bytes, which
        // stands for a reply that never came.
        log()->appendFrame(sent, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::vector<QString> column(int which) {
        std::vector<QString> cells;
        for (int row = 0; row < model()->rowCount(); ++row) cells.push_back(cell(row, which));
        return cells;
    }
};

}  // namespace

// The version read at the start, as the sensor holds it, named in the page's words.
TEST_F(LogPageWindow, EachFrameShowsWhatItMeansAndItsCharacters) {
    showLog();
    // The reply is taken to be the row right after its request, here and in the other tests that
    // use read + 1.
    int read = rowOf("TX: [56][Get][TERM]");
    ASSERT_GE(read, 0);
    std::string version = sensor->storedField('V');
    EXPECT_EQ(cell(read, CommLogModel::MeaningColumn), "V read");
    EXPECT_EQ(cell(read, CommLogModel::AsciiColumn), "VA.");
    EXPECT_EQ(cell(read + 1, CommLogModel::MeaningColumn), QString::fromStdString("V reply " + version));
    // The dot stands for the carriage return that ends the frame.
    EXPECT_EQ(cell(read + 1, CommLogModel::AsciiColumn), QString::fromStdString(version + "."));
    EXPECT_FALSE(logPage()->list()->isColumnHidden(CommLogModel::TimeColumn));
    appendFrame(true, "AN00000005\r");
    appendFrame(true, "CN\r");
    appendFrame(false, "0001F3A2\r");
    appendFrame(false, "");
    log()->append("Error in ReadFile. Error = 5");
    // Refills the view, so that the five lines just appended are its last five rows.
    logPage()->getCurrentValues();
    int rows = model()->rowCount();
    // The received frames carry no field letter, yet they are named samples after the C write. The
    // empty one has a name without a value, and the error line, which is no frame, has no meaning
    // at all.
    EXPECT_EQ((std::vector<QString>{cell(rows - 5, 1), cell(rows - 4, 1), cell(rows - 3, 1), cell(rows - 2, 1),
                                    cell(rows - 1, 1)}),
              (std::vector<QString>{"A write 00000005", "C write", "sample 0001F3A2", "sample", ""}));
    // The rows already shown must change their wording too, not only lines logged later.
    frame->onCommand(ID_LANGUAGE_2);
    EXPECT_EQ(cell(read, CommLogModel::MeaningColumn), "V lesen");
    EXPECT_EQ(model()->headerData(CommLogModel::MeaningColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
              "Bedeutung");
    frame->onCommand(ID_LANGUAGE_1);
}

TEST_F(LogPageWindow, FiltersNarrowTheLinesShownAndSaveSavesThose) {
    showLog();
    int all = model()->rowCount();
    size_t reads = rowsOf("TX: [56][Get][TERM]").size();  // at the connect and on the information page
    ASSERT_GT(reads, 0u);
    QComboBox* fields = logPage()->fieldBox();
    int v = fields->findText("V");
    // Entry 0 is the one that shows every field, so a real field has to come after it.
    ASSERT_GT(v, 0) << "the fields requested are offered";
    fields->setCurrentIndex(v);
    std::vector<QString> pairs;
    // The filter keeps a request together with its reply, although the reply's own bytes do not
    // name the field. Two reads therefore give four rows: read, reply, read, reply.
    for (size_t i = 0; i < reads; ++i)
        pairs.insert(pairs.end(), {"V read", QString::fromStdString("V reply " + sensor->storedField('V'))});
    EXPECT_EQ(column(CommLogModel::MeaningColumn), pairs);
    logPage()->directionBox()->setCurrentIndex(1);  // sent
    // Both filters apply at once: of each pair for V only the request is left.
    EXPECT_EQ(column(CommLogModel::LineColumn), std::vector<QString>(reads, "TX: [56][Get][TERM]"));
    // The field filter is lifted first, so the next check covers the received lines of all fields.
    fields->setCurrentIndex(0);
    logPage()->directionBox()->setCurrentIndex(2);  // received
    for (const QString& line : column(CommLogModel::LineColumn))
        EXPECT_TRUE(line.startsWith("RX: ")) << line.toStdString();
    logPage()->directionBox()->setCurrentIndex(0);
    // With both boxes back at their first entry, every line is shown again.
    EXPECT_EQ(model()->rowCount(), all);
    // A refill keeps the filter; the faults are the failures and the replies that went wrong.
    logPage()->faultsOnlyBox()->setChecked(true);
    // The exchanges so far all went well, so there is nothing to show.
    EXPECT_EQ(model()->rowCount(), 0);
    log()->append("Error in ReadFile. Error = 5");
    appendFrame(true, "DA\r");
    appendFrame(false, "");
    logPage()->getCurrentValues();
    // Three lines were added but two are shown: the request for D is no fault in itself, while the
    // empty reply to it is.
    EXPECT_EQ(column(CommLogModel::LineColumn), (std::vector<QString>{"Error in ReadFile. Error = 5", "RX: "}));
    QTemporaryDir folder;
    ASSERT_EQ(logPage()->saveTo(folder.filePath("faults.txt")), 0);
    std::ifstream saved(folder.filePath("faults.txt").toStdString(), std::ios::binary);
    // The file holds only the filtered lines, without times or meanings, and each ends in a
    // carriage return and line feed.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "Error in ReadFile. Error = 5\r\nRX: \r\n");
    logPage()->faultsOnlyBox()->setChecked(false);
    // The request hidden by the filter is counted as well, hence three more and not two.
    EXPECT_EQ(model()->rowCount(), all + 3);
}

TEST_F(LogPageWindow, CopyPutsTheSelectedLinesOnTheClipboard) {
    showLog();
    int read = rowOf("TX: [56][Get][TERM]");
    ASSERT_GE(read, 0);
    QTreeView* list = logPage()->list();
    list->setFocus();
    auto select = [&](int row) {
        // Select adds to the selection without clearing it, so two calls leave both rows selected;
        // Rows extends each to all columns.
        list->selectionModel()->select(model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    select(read + 1);  // selected last, copied in the list's order
    select(read);
    QString reply = QString::fromStdString("V reply " + sensor->storedField('V'));
    QString replyLine = cell(read + 1, CommLogModel::LineColumn);
    // One text line per row, with tabs between the time, the meaning, the line and its characters.
    QString expected = cell(read, 0) + "\tV read\tTX: [56][Get][TERM]\tVA.\n" + cell(read + 1, 0) + "\t" + reply +
                       "\t" + replyLine + "\t" + cell(read + 1, CommLogModel::AsciiColumn) + "\n";
    // Emptied first, so that text from an earlier copy cannot pass for this one.
    QApplication::clipboard()->clear();
    QKeyEvent copyKey(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    // Sent straight to the list, so the key arrives whether or not the window is active.
    QApplication::sendEvent(list, &copyKey);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    // Without the times' column the copy leaves them out; the context menu copies too.
    QList<QAction*> columns = list->header()->actions();
    // The header has one action per column, in column order, and its check mark shows or hides
    // that column.
    ASSERT_EQ(columns.size(), CommLogModel::ColumnCount);
    EXPECT_EQ(columns[0]->text(), "Time");
    columns[0]->setChecked(false);
    EXPECT_TRUE(list->isColumnHidden(CommLogModel::TimeColumn));
    QApplication::clipboard()->clear();
    ASSERT_TRUE(list->actions().contains(logPage()->copyAction()));
    EXPECT_EQ(logPage()->copyAction()->text(), "Copy");
    logPage()->copyAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "V read\tTX: [56][Get][TERM]\tVA.\n" + reply + "\t" + replyLine +
                                                     "\t" + cell(read + 1, CommLogModel::AsciiColumn) + "\n");
    columns[0]->setChecked(true);
}

TEST_F(LogPageWindow, FindSelectsTheNextLineThatHoldsTheTextAndGoesRound) {
    showLog();
    std::vector<int> reads = rowsOf("TX: [56][Get][TERM]");
    // With a single match, going on to the next and going round would end on the same row.
    ASSERT_GE(reads.size(), 2u);
    QLineEdit* find = logPage()->findBox();
    auto current = [&] { return logPage()->list()->currentIndex().row(); };
    find->setText("v REPLY");  // the meaning, case ignored
    // With reads in rows 0 and 6, the finds stop at rows 1 and 7, and the one after the loop
    // returns to row 1.
    for (int read : reads) {
        ASSERT_TRUE(logPage()->findNext());
        EXPECT_EQ(current(), read + 1);
    }
    EXPECT_TRUE(logPage()->findNext()) << "going round at the end";
    EXPECT_EQ(current(), reads.front() + 1);
    find->setText("[56][get]");  // the line itself, backwards, then round to the last
    // The search starts from the reply found last, so the nearest match above it is its own
    // request; from there the next step back goes round to the last read.
    ASSERT_TRUE(logPage()->findNext(false));
    EXPECT_EQ(current(), reads.front());
    ASSERT_TRUE(logPage()->findNext(false));
    EXPECT_EQ(current(), reads.back());
    find->setText("no line holds this");
    EXPECT_FALSE(logPage()->findNext());
    // A search without a match leaves the current row where it was.
    EXPECT_EQ(current(), reads.back());
    EXPECT_FALSE(find->styleSheet().isEmpty()) << "the find box says it found nothing";
    find->setText(QString::fromStdString(sensor->storedField('V')));  // a frame's characters
    ASSERT_TRUE(logPage()->findNext());
    // The search goes on from the last read, whose reply in the next row is the first to hold the
    // version.
    EXPECT_EQ(current(), reads.back() + 1);
}

}  // namespace veltrano
