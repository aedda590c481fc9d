/*
 * Checks that the communication log is written to a file while memory keeps only a limited number
 * of the newest lines. The tests start the program, which already logs its first exchange with the
 * sensor, and then compare three views of the log: the CommLog object, the rows and note of the
 * log page, and the file read back from disk. The folder comes from XDG_STATE_HOME, so that
 * variable has to be right before start() is called.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>
#include <fstream>

#include "PageWindow.h"
#include "gui/window/CommandIds.h"
#include "gui/window/MainMenu.h"
#include "core/comm/CommLog.h"
#include "core/comm/CommLogFile.h"
#include "gui/pages/CommLogModel.h"
#include "gui/pages/CommLogPage.h"

namespace veltrano {

namespace {

constexpr int kLogPage = 3;

// Takes the addresses the desktop would be asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Qt calls this slot by its name, given as text in setUrlHandler(), so renaming it breaks the
    // call without a compile error. It also needs the generated code included at the end.
    void open(const QUrl& url) { opened.push_back(url); }
};

// The lines of a log file without the time in front of each.
std::vector<std::string> fileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    // Reading in binary leaves the carriage return of each line in place, so it is taken off here.
    // Only the first tab is a divider: later ones belong to the line, and a line without a tab is
    // kept whole.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t tab = line.find('\t');
        lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return lines;
}

class LogFileWindow : public PageWindow {
protected:
    CommLogPage* logPage() { return static_cast<CommLogPage*>(frame->page(kLogPage)); }
    CommLog* log() { return app->sensorComm().getLog(); }
    // Goes through the model, so it gives the text as the page shows it and not as the log holds
    // it.
    QString lineShown(int row) { return logPage()->model()->index(row, CommLogModel::LineColumn).data().toString(); }
};

}  // namespace

TEST_F(LogFileWindow, EveryLineGoesToTheRunsFileWhileMemoryKeepsTheNewest) {
    start(1, QStringLiteral("LogLinesInMemory=20\n"));
    const CommLogFile* file = log()->file();
    ASSERT_TRUE(file);
    ASSERT_EQ(file->error(), 0);
    EXPECT_EQ(QString::fromStdString(file->folder()), qEnvironmentVariable("XDG_STATE_HOME") + "/veltrano");
    // Far more lines than the 20 allowed in memory, so the oldest ones, the start of the run among
    // them, must be dropped.
    for (int i = 0; i < 100; ++i) log()->append("RX: line " + std::to_string(i));
    frame->selectPage(kLogPage);
    size_t dropped = log()->droppedLines();
    size_t kept = log()->size();
    // The number kept may lie up to two lines above the limit, so the checks below use the actual
    // count.
    EXPECT_GE(kept, 20u);
    EXPECT_LE(kept, 22u);
    ASSERT_EQ(logPage()->model()->rowCount(), static_cast<int>(kept));
    EXPECT_EQ(lineShown(static_cast<int>(kept) - 1), "RX: line 99");
    EXPECT_EQ(
        logPage()->fileNote()->text(),
        QStringLiteral("This log is also written to %1 as it happens.\n%2 earlier lines are in the log file only.")
            .arg(QDir::toNativeSeparators(QString::fromStdString(file->path())))
            .arg(dropped));
    // The file holds them all, from the first frame of the run on.
    log()->flush();
    // Each line was either dropped from memory or is still there, so the file must hold the sum:
    // with 21 kept and 90 dropped, 111 lines. The flush comes first so that lines still waiting to
    // be written are counted.
    std::vector<std::string> written = fileLines(file->path());
    ASSERT_EQ(written.size(), dropped + kept);
    EXPECT_EQ(written.front(), "TX: [56][Get][TERM]");
    EXPECT_EQ(written.back(), "RX: line 99");
    // Save To Disk still saves what the page shows.
    QTemporaryDir folder;
    // The answer the file prompt will give, set before saveToDisk() asks for it.
    installation->prompter.files = {folder.filePath("log.txt")};
    logPage()->saveToDisk();
    std::ifstream saved(folder.filePath("log.txt").toStdString(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // One line end for each line in memory; the dropped lines are not part of what is saved.
    EXPECT_EQ(static_cast<size_t>(std::count(content.begin(), content.end(), '\n')), kept);
}

TEST_F(LogFileWindow, HelpOpensTheLogFolder) {
    start(1);
    QAction* entry = frame->menu()->action(ID_OPEN_LOG_FOLDER);
    ASSERT_TRUE(entry);
    // The text carries an '&' for its Alt letter, which is not part of the wording.
    EXPECT_EQ(entry->text().remove('&'), "Open Log Folder");
    UrlCatcher catcher;
    // Sends file addresses to the catcher, so that no file manager opens during the test.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    entry->trigger();
    // Comes before the assertions, so that it is done whether or not they hold.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.opened.size(), 1);
    // Compared as directories, so a closing slash makes no difference.
    EXPECT_EQ(QDir(catcher.opened[0].toLocalFile()), QDir(QString::fromStdString(log()->file()->folder())));
}

// Where no log folder can be made the program says so once and keeps the log in memory.
TEST_F(LogFileWindow, AStateFolderThatCannotBeMadeLeavesTheLogInMemory) {
    QTemporaryDir scratch;
    QString blocked = scratch.filePath("plain");
    // A plain file cannot contain a folder, so making "veltrano" below it has to fail.
    std::ofstream(blocked.toStdString()) << "a file where the folder would be\n";
    QByteArray stateHome = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", blocked.toLocal8Bit());
    start(1);
    // Put back right after the start, because the variable belongs to the whole process and other
    // tests read it.
    qputenv("XDG_STATE_HOME", stateHome);
    std::vector<std::string> lines = log()->lines();
    ASSERT_FALSE(lines.empty());
    // The error number follows this text and is left out of the comparison.
    std::string said = "The log is not written to a file: the folder " + blocked.toStdString() +
                       "/veltrano cannot be written. Error = ";
    EXPECT_EQ(lines.front().substr(0, said.size()), said);
    // rfind() with position 0 tests only the start of the line. A count of one shows that the
    // later lines did not repeat the message.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(said, 0) == 0; }),
        1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "TX: [56][Get][TERM]"), lines.end()) << "the link logs on";
    frame->selectPage(kLogPage);
    EXPECT_TRUE(
        logPage()->fileNote()->text().startsWith("This log is kept here only: it cannot be written to a file in " +
                                                 QDir::toNativeSeparators(blocked + "/veltrano")))
        << logPage()->fileNote()->text().toStdString();
}

}  // namespace veltrano

#include "LogFileTest.moc"
