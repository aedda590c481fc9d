#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTableWidget>
#include <QTreeView>
#include <fstream>
#include <regex>
#include <sys/stat.h>

#include "DialogWatch.h"
#include "PageWindow.h"
#include "core/platform/SystemError.h"
#include "gui/window/CommandIds.h"
#include "core/files/BackupFile.h"
#include "core/report/SetupReport.h"
#include <ctime>
#include <optional>
#include "gui/dialogs/CommProgressDialog.h"
#include "gui/dialogs/CompareDialog.h"
#include "gui/pages/CommLogModel.h"
#include "gui/pages/CommLogPage.h"
#include "gui/dialogs/ManualCommDialog.h"
#include "support/SystemSays.h"

namespace veltrano {

namespace {

constexpr int kLogPage = 3;

std::string contentOf(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TransferWindow : public PageWindow {
protected:
    QString file(const char* name) { return folder.filePath(QString::fromLatin1(name)); }
    // Runs a menu command that opens a modal dialog and waits until its task has ended and the
    // busy state its dialog posted has been taken back.
    void runCommand(int command) {
        frame->onCommand(command);
        ASSERT_TRUE(AppInstallation::waitFor(
            [&] { return frame->tasksDone() && QApplication::activeModalWidget() == nullptr && !frame->busy(); }));
    }
    std::vector<std::string> written() {
        std::vector<std::string> lines;
        for (const auto& line : transmitted())
            if (line.find("[Set]") != std::string::npos) lines.push_back(line);
        return lines;
    }
    CommLogPage* logPage() { return static_cast<CommLogPage*>(frame->page(kLogPage)); }

    QTemporaryDir folder;
};

}  // namespace

TEST_F(TransferWindow, ABackupRestoresIntoABlankSensorWithEveryFieldEqual) {
    start(1);
    sensor->setStoredField('N', "000123");
    sensor->setStoredField('K', "010102");
    ASSERT_TRUE(runSequence([&] { frame->onCommand(ID_ESTABLISH_COMM); }));
    auto original = sensor->storedFields();
    installation->prompter.files = {file("sensor.dat")};
    runCommand(ID_BACKUP_PARAMS);
    std::map<unsigned char, std::string> saved;
    ASSERT_EQ(BackupFile::parse(contentOf(file("sensor.dat")), &saved), BackupFile::ReadResult::Ok);
    EXPECT_EQ(saved.size(), 12u);
    EXPECT_EQ(saved['N'], "000123");
    EXPECT_EQ(contentOf(file("sensor.dat")).substr(0, 28), "~~~VELTRANO_BACKUP_FILE~~~\r\n");
    // The page reads the sensor again afterwards; its last word keeps the file's name beside it.
    EXPECT_TRUE(waitForStatus("Done  \u2013  Saved to " + QDir::toNativeSeparators(file("sensor.dat"))))
        << status().toStdString();

    // A second, blank sensor of the same type on another program run.
    start(1);
    EXPECT_NE(sensor->storedFields(), original);
    installation->prompter.files = {file("sensor.dat")};
    runCommand(ID_RESTORE_PARAMS);
    ASSERT_TRUE(waitForStatus("Done"));  // re-established: the information page read the sensor again
    EXPECT_EQ(sensor->storedFields(), original);
    // The main window has the completions again.
    ASSERT_TRUE(runSequence([&] { frame->onCommand(ID_REFRESH); }));
}

// The dialogs that hold the link open without an event loop of their own: their task is not
// stuck inside one while the user works in the dialog, and nothing else can run inside it.
TEST_F(TransferWindow, TheDialogsHoldingTheLinkRunNoLoopOfTheirOwn) {
    start(1);
    installation->prompter.files = {file("sensor.dat")};
    runCommand(ID_BACKUP_PARAMS);
    ASSERT_TRUE(QFile::exists(file("sensor.dat")));
    struct Case {
        int command;
        const char* chosenFile;
    } cases[] = {{ID_BACKUP_PARAMS, "stopped.dat"}, {ID_RESTORE_PARAMS, "sensor.dat"}, {ID_COMPARE_FILE, "sensor.dat"},
                 {ID_SAVE_REPORT, nullptr},           {ID_MANUAL_COMM, nullptr}};
    for (const auto& c : cases) {
        if (c.chosenFile) installation->prompter.files = {file(c.chosenFile)};
        int loopLevel = -1;
        test::whenDialogShows<QDialog>([&](QDialog* dialog) {
            loopLevel = QThread::currentThread()->loopLevel();
            dialog->reject();
        });
        runCommand(c.command);
        EXPECT_EQ(loopLevel, 0) << "command " << c.command;
    }
}

TEST_F(TransferWindow, AFailedBackupLeavesTheExistingFileIntact) {
    start(1);
    std::ofstream(file("keep.dat").toStdString(), std::ios::binary) << "precious\r\n";
    sensor->setFault(SimFault::Silent);
    installation->prompter.files = {file("keep.dat")};
    runCommand(ID_BACKUP_PARAMS);
    EXPECT_EQ(installation->prompter.shown.last(),
              "Unable to read sensor field D.\nNo file was written; an existing file of that name is unchanged.");
    EXPECT_EQ(contentOf(file("keep.dat")), "precious\r\n");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"keep.dat"});  // no temporary left behind
    EXPECT_FALSE(frame->busy());
}

TEST_F(TransferWindow, ABadRestoreFileSendsNothing) {
    start(2);  // type 1: nine fields
    std::string type0 = BackupFile::format({{'D', "020519"}, {'A', "00000010"}, {'L', "R20500"}, {'U', "283000"},
                                            {'S', "023600"}, {'P', "0000A3F2"}, {'Z', "068332"}, {'N', "000190"}});
    struct Case {
        std::string content;
        QString message;
    } cases[] = {
        {"", "The file is not a Veltrano parameter backup."},
        {"~~~VELTRANO_BACKUP_FILE~~~ \r\n44:000819\r\n", "The file is not a Veltrano parameter backup."},
        {type0, "The file holds no values for fields M of this sensor type: restoring it would empty them. "
                "Nothing was written to the sensor."},
        {"~~~VELTRANO_BACKUP_FILE~~~\n", "The file holds no values for fields D, A, L, U, S, P, Z, N, M of this sensor type: "
                                         "restoring it would empty them. Nothing was written to the sensor."},
        {type0 + "4D:06A90C\r\n50:123456789\r\n",
         "Line 11 of the file: the value \"123456789\" of field P is not six to eight printable characters. "
         "Nothing was written to the sensor."},
    };
    for (const auto& c : cases) {
        std::ofstream(file("bad.dat").toStdString(), std::ios::binary) << c.content;
        app->sensorComm().getLog()->clear();
        installation->prompter.files = {file("bad.dat")};
        runCommand(ID_RESTORE_PARAMS);
        EXPECT_EQ(installation->prompter.shown.last(), c.message);
        EXPECT_TRUE(written().empty());
    }
    installation->prompter.files = {file("missing.dat")};
    runCommand(ID_RESTORE_PARAMS);
    EXPECT_EQ(installation->prompter.shown.last(), "The file " + file("missing.dat") + " cannot be opened (error 2).\n" + QString::fromStdString(test::systemSays(ENOENT)));
    // A pipe nobody writes to is refused at once instead of blocking the window; Windows has no
    // named pipes in the file system, so there a folder stands in for it.
#ifdef _WIN32
    ASSERT_TRUE(QDir(folder.path()).mkdir("pipe.dat"));
#else
    ASSERT_EQ(::mkfifo(file("pipe.dat").toLocal8Bit().constData(), 0644), 0);
#endif
    installation->prompter.files = {file("pipe.dat")};
    runCommand(ID_RESTORE_PARAMS);
    EXPECT_EQ(installation->prompter.shown.last(), file("pipe.dat") + " is not a regular file: it is a folder, a device or a pipe. Choose a file.");
}

TEST_F(TransferWindow, ARestoreEndsWithTheStoreCommandAndChecksIt) {
    start(2);
    std::ofstream(file("good.dat").toStdString(), std::ios::binary)
        << BackupFile::format({{'D', "000A18"}, {'A', "00000005"}, {'L', "R21000"}, {'U', "283000"}, {'S', "046C00"},
                               {'P', "0000B410"}, {'Z', "06A932"}, {'N', "0007D0"}, {'M', "06A90F"}});
    app->sensorComm().getLog()->clear();
    installation->prompter.files = {file("good.dat")};
    runCommand(ID_RESTORE_PARAMS);
    std::vector<std::string> sent = transmitted();
    ASSERT_GE(sent.size(), 10u);
    const char* order = "DALUSPZNM";
    for (int i = 0; i < 9; ++i) EXPECT_EQ(sent[static_cast<size_t>(i)].substr(0, 14), "TX: [" + QString::asprintf("%02X", order[i]).toStdString() + "][Set][");
    EXPECT_EQ(sent[9], "TX: [45][Set][TERM]");
    EXPECT_EQ(sensor->storedField('M'), "06A90F");

    // The cable comes out as the store command goes: the restore is a failure, not a success.
    sensor->setFault(SimFault::UnplugOnStore);
    installation->prompter.files = {file("good.dat")};
    runCommand(ID_RESTORE_PARAMS);
    EXPECT_TRUE(installation->prompter.shown.last().startsWith(
        "Unable to write sensor field E.\nFields written to the sensor: D, A, L, U, S, P, Z, N, M. None of them was stored."))
        << installation->prompter.shown.last().toStdString();
}

// After the store the restore is proven: the sensor switched off and on and read back whole.
// A sensor that forgets the last field written is caught and the field named with both values.
TEST_F(TransferWindow, ARestoreIsProvenAfterThePowerCycle) {
    struct Case {
        SimFault fault;
        const char* told;
    } cases[] = {
        {SimFault::None, "Restored and proven: after it was switched off and on, the sensor holds all 9 fields of the file."},
        {SimFault::ForgetWrite, "The sensor does not hold what was written (field: written / held): M: 06A90F / 06A90C."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(simFaultName(c.fault));
        start(2);
        std::ofstream(file("good.dat").toStdString(), std::ios::binary)
            << BackupFile::format({{'D', "000A18"}, {'A', "00000005"}, {'L', "R21000"}, {'U', "283000"}, {'S', "046C00"},
                                   {'P', "0000B410"}, {'Z', "06A932"}, {'N', "0007D0"}, {'M', "06A90F"}});
        sensor->setFault(c.fault);
        installation->prompter.files = {file("good.dat")};
        runCommand(ID_RESTORE_PARAMS);
        ASSERT_TRUE(waitForStatus("Done"));
        sensor->setFault(SimFault::None);
        EXPECT_TRUE(installation->prompter.shown.filter(c.told).size() == 1) << installation->prompter.shown.join(" | ").toStdString();
        // Said without a loop of its own inside the dialog's task.
        EXPECT_EQ(installation->prompter.askedLater.filter(c.told).size(), 1);
        EXPECT_EQ(sensor->storedField('M'), c.fault == SimFault::None ? "06A90F" : "06A90C");
    }
}

// Sensor -> Compare with File: the differing rows marked, saved as HTML, and written: only the
// differing fields, then the proof; the sensor then holds the file.
TEST_F(TransferWindow, CompareShowsTheDifferingFieldsAndWritesOnlyThose) {  // type 1: stored with E
    start(2);
    auto factory = sensor->storedFields();
    BackupFile::Values values;
    for (const auto& [field, value] : factory)
        if (field != 'F' && field != 'V') values[static_cast<unsigned char>(field)] = value;
    values['D'] = "020A18";
    values['N'] = "0007D1";
    std::ofstream(file("other.dat").toStdString(), std::ios::binary) << BackupFile::format(values);
    installation->prompter.files = {file("other.dat"), file("compare.html")};
    QStringList marked;
    bool proven = false;
    test::whenDialogShows<CompareDialog>([&](CompareDialog* compare) {
        ASSERT_TRUE(AppInstallation::waitFor([&] { return compare->idle(); }));
        for (int row = 0; row < compare->table()->rowCount(); ++row)
            if (compare->table()->item(row, 0)->font().bold()) marked << compare->table()->item(row, 0)->text();
        compare->saveReport();
        ASSERT_TRUE(AppInstallation::waitFor([&] { return compare->idle(); }));  // the file dialog answered
        app->sensorComm().getLog()->clear();
        compare->writeDifferingFields();
        proven = AppInstallation::waitFor([&] { return compare->idle(); }, 10000);
        compare->reject();
    });
    runCommand(ID_COMPARE_FILE);
    EXPECT_EQ(marked, (QStringList{"D", "N"}));
    std::string html = contentOf(file("compare.html"));
    EXPECT_NE(html.find("<tr class=\"differs\"><td>D</td>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<tr class=\"differs\"><td>A</td>"), std::string::npos);
    ASSERT_TRUE(proven);
    EXPECT_TRUE(installation->prompter.shown.filter("Written, stored and proven").size() == 1)
        << installation->prompter.shown.join(" | ").toStdString();
    // The question and the outcome were asked without a loop of their own inside the dialog's task.
    EXPECT_EQ(installation->prompter.askedLater.filter("Written, stored and proven").size(), 1);
    EXPECT_EQ(installation->prompter.askedLater.filter("Write the 2 differing fields").size(), 1)
        << installation->prompter.askedLater.join(" | ").toStdString();
    auto expected = factory;
    expected['D'] = "020A18";
    expected['N'] = "0007D1";
    EXPECT_EQ(sensor->storedFields(), expected);
    std::vector<std::string> sets;
    for (const auto& line : written()) sets.push_back(line.substr(0, 14));
    EXPECT_EQ(sets, (std::vector<std::string>{"TX: [44][Set][", "TX: [4E][Set][", "TX: [45][Set]["}));
}

// The cable comes out as the differing fields are written: nothing is stored, the user reads which
// fields reached the sensor (a write the sensor took in as the cable came out is not confirmed),
// and the dialog still closes.
TEST_F(TransferWindow, CompareWritesCutByTheCableStoreNothing) {
    start(2);
    auto before = sensor->storedFields();
    BackupFile::Values values;
    for (const auto& [field, value] : before)
        if (field != 'F' && field != 'V') values[static_cast<unsigned char>(field)] = value;
    values['D'] = "020A18";
    values['N'] = "0007D1";
    std::ofstream(file("other.dat").toStdString(), std::ios::binary) << BackupFile::format(values);
    installation->prompter.files = {file("other.dat")};
    struct Case {
        int frames;
        const char* told;
    } cases[] = {{1, "Unable to write sensor field D.\nNo field was written: the sensor is unchanged."},
                 {2, "Unable to write sensor field N.\nFields written to the sensor: D. None of them was stored"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        start(2);
        installation->prompter.files = {file("other.dat")};
        test::whenDialogShows<CompareDialog>([&](CompareDialog* compare) {
            ASSERT_TRUE(AppInstallation::waitFor([&] { return compare->idle(); }));
            sensor->setFault(SimFault::UnplugAfterFrames, c.frames);
            compare->writeDifferingFields();
            AppInstallation::waitFor([&] { return compare->idle(); }, 10000);
            compare->reject();
        });
        runCommand(ID_COMPARE_FILE);
        sensor->setFault(SimFault::None);
        EXPECT_EQ(installation->prompter.shown.filter(c.told).size(), 1) << installation->prompter.shown.join(" | ").toStdString();
        EXPECT_EQ(sensor->storedFields(), before);
    }
}

// Wherever the cable comes out, the sensor keeps its stored values and the message names the
// fields that reached it. The cable goes right after the sensor took in the write of frame N.
TEST_F(TransferWindow, ARestoreCutAnywhereNamesWhatReachedTheSensorAndStoresNothing) {
    struct Case {
        int frames;
        const char* message;
    } cases[] = {
        {1, "Unable to write sensor field D.\nNo field was written: the sensor is unchanged."},
        {5, "Unable to write sensor field S.\nFields written to the sensor: D, A, L, U. None of them was stored."},
        {10, "Unable to write sensor field E.\nFields written to the sensor: D, A, L, U, S, P, Z, N, M. None of them was stored."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        start(2);
        std::ofstream(file("changed.dat").toStdString(), std::ios::binary)
            << BackupFile::format({{'D', "000A19"}, {'A', "00000004"}, {'L', "R22000"}, {'U', "283100"}, {'S', "046C01"},
                                   {'P', "0000B411"}, {'Z', "06A933"}, {'N', "0007D1"}, {'M', "06A911"}});
        auto before = sensor->storedFields();
        sensor->setFault(SimFault::UnplugAfterFrames, c.frames);
        installation->prompter.files = {file("changed.dat")};
        runCommand(ID_RESTORE_PARAMS);
        EXPECT_TRUE(installation->prompter.shown.last().startsWith(c.message)) << installation->prompter.shown.last().toStdString();
        EXPECT_EQ(sensor->storedFields(), before);
    }
}

TEST_F(TransferWindow, AnUnknownTypeIsRefusedAtOnce) {
    start(1);
    app->sensorComm().setVersion("FF0000");
    app->sensorComm().detectSensorType();
    app->sensorComm().getLog()->clear();
    installation->prompter.files = {file("unknown.dat")};
    runCommand(ID_BACKUP_PARAMS);
    EXPECT_EQ(installation->prompter.shown.last(),
              "A sensor of unknown type cannot be backed up or restored: its fields are not known.");
    EXPECT_TRUE(written().empty());
    EXPECT_FALSE(QFile::exists(file("unknown.dat")));
}

TEST_F(TransferWindow, EscapeEndsABackupAfterTheOutstandingRequestAndKeepsTheFile) {
    start(1);
    std::ofstream(file("keep.dat").toStdString(), std::ios::binary) << "precious\r\n";
    installation->prompter.files = {file("keep.dat")};
    int progress = -1;
    int steps = 0;
    bool finished = false;
    test::whenDialogShows<CommProgressDialog>([&](CommProgressDialog* transfer) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(transfer, &escape);
        QObject::connect(transfer, &QDialog::finished, [&, transfer] {
            finished = true;
            progress = transfer->progressBar()->value();
            steps = transfer->stepCount();
        });
    });
    runCommand(ID_BACKUP_PARAMS);
    ASSERT_TRUE(finished);
    EXPECT_GE(progress, 0);
    EXPECT_LT(progress, steps);
    EXPECT_EQ(contentOf(file("keep.dat")), "precious\r\n");
    // The page on show has the link again and reads anew.
    EXPECT_TRUE(waitForStatus("Done"));
}

TEST_F(TransferWindow, TheLogPageRefillsClearsAndSavesWithCrLf) {
    start(1);
    frame->selectPage(kLogPage);  // the log page makes no requests
    size_t lines = app->sensorComm().getLog()->size();
    EXPECT_EQ(logPage()->model()->rowCount(), static_cast<int>(lines));
    auto shown = [&](int row, int column) { return logPage()->model()->index(row, column).data().toString(); };
    EXPECT_EQ(shown(0, CommLogModel::LineColumn), "TX: [56][Get][TERM]");
    EXPECT_TRUE(QRegularExpression(R"(^\d\d:\d\d:\d\d\.\d{3}$)").match(shown(0, CommLogModel::TimeColumn)).hasMatch())
        << shown(0, CommLogModel::TimeColumn).toStdString();
    installation->prompter.files = {file("log.txt")};
    logPage()->saveToDisk();
    std::string saved = contentOf(file("log.txt"));
    EXPECT_EQ(saved.substr(0, 21), "TX: [56][Get][TERM]\r\n");
    EXPECT_EQ(static_cast<size_t>(std::count(saved.begin(), saved.end(), '\n')), lines);
    // Asked for, the times go into the file too, each line otherwise as before.
    logPage()->saveTimesBox()->setChecked(true);
    installation->prompter.files = {file("timed.txt")};
    logPage()->saveToDisk();
    std::string timed = contentOf(file("timed.txt"));
    EXPECT_TRUE(std::regex_search(timed, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\tTX: \[56\]\[Get\]\[TERM\]\r\n)")))
        << timed.substr(0, 60);
    EXPECT_EQ(static_cast<size_t>(std::count(timed.begin(), timed.end(), '\n')), lines);
    logPage()->saveTimesBox()->setChecked(false);
    // A long line is shown whole: its column is as wide as its text, with a scroll bar if need be.
    std::string longLine = "RX: " + std::string(300, 'W');
    app->sensorComm().getLog()->append(longLine);
    logPage()->getCurrentValues();
    EXPECT_GE(logPage()->list()->columnWidth(CommLogModel::LineColumn),
              logPage()->list()->fontMetrics().horizontalAdvance(QString::fromStdString(longLine)));
    EXPECT_EQ(logPage()->list()->textElideMode(), Qt::ElideNone);
    app->sensorComm().getLog()->append("after the refill");
    logPage()->clearLog();
    EXPECT_EQ(logPage()->model()->rowCount(), 0);
    EXPECT_EQ(app->sensorComm().getLog()->size(), 0u);
    installation->prompter.files = {file("log.txt")};
    logPage()->saveToDisk();  // an empty list makes an empty file
    EXPECT_EQ(contentOf(file("log.txt")), "");
    installation->prompter.files = {"/nonexistent-folder/log.txt"};
    logPage()->saveToDisk();
    EXPECT_TRUE(installation->prompter.shown.last().startsWith("The file /nonexistent-folder/log.txt cannot be opened"));
}

TEST_F(TransferWindow, TheManualDialogExchangesRawBytesWithoutLogging) {
    start(2);  // type 1, version 0A1819
    app->sensorComm().getLog()->clear();
    QString reply, single;
    std::vector<std::string> logWhileOpen{"not read"};
    test::whenDialogShows<ManualCommDialog>([&](ManualCommDialog* manual) {
        manual->sendBox()->setText("56,41,0D");
        manual->execute();
        // The reply shows at once; the end of the busy state reaches the window as a posted event.
        ASSERT_TRUE(AppInstallation::waitFor([&] { return !manual->receiveBox()->text().isEmpty() && !frame->busy(); }));
        reply = manual->receiveBox()->text();
        manual->sendBox()->clear();
        manual->execute();  // an empty text sends nothing
        EXPECT_TRUE(manual->receiveBox()->text().isEmpty());
        // A token that is no byte is named, and nothing at all goes out.
        int frames = sensor->framesReceived();
        for (const char* typed : {"VA", "56,,0D", "56,141,0D"}) {
            manual->sendBox()->setText(typed);
            manual->execute();
        }
        QCoreApplication::processEvents();  // a busy state a refused send posted would arrive now
        EXPECT_FALSE(frame->busy());
        EXPECT_EQ(sensor->framesReceived(), frames);
        logWhileOpen = app->sensorComm().getLog()->lines();
        manual->accept();
    });
    runCommand(ID_MANUAL_COMM);
    EXPECT_EQ(reply, "30,41,31,38,31,39,0D");
    EXPECT_TRUE(logWhileOpen.empty());
    QStringList refusals = installation->prompter.shown.mid(installation->prompter.shown.size() - 3);
    EXPECT_EQ(refusals, (QStringList{"\"VA\" is not a byte in hexadecimal (one or two of the digits 0-9 and A-F). Nothing was sent.",
                                     "There is an empty byte between two commas. Nothing was sent.",
                                     "\"141\" is not a byte in hexadecimal (one or two of the digits 0-9 and A-F). Nothing was sent."}));
    // The completions belong to the main window again.
    ASSERT_TRUE(runSequence([&] { frame->onCommand(ID_REFRESH); }));
}

}  // namespace veltrano

namespace veltrano {

namespace {
// What a program of the tests' tools prints, or nothing when it cannot run.
std::optional<QString> outputOf(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString today() { return QString::fromStdString(SetupReport::localDate(std::time(nullptr))); }
}  // namespace

// The report reads the sensor, offers its factory text and the date as the file's name, and
// saves a PDF that renders and reads back with the sensor's identity and decoded fields, or the
// HTML page when the name says so. Read with the tests' tools (scripts/install-deps.sh --tests).
TEST_F(TransferWindow, TheReportSavesAsPdfOrHtmlUnderTheSensorsName) {
    start(1);
    sensor->setStoredField('F', "KS<&>03");
    ASSERT_TRUE(runSequence([&] { frame->onCommand(ID_ESTABLISH_COMM); }));
    std::string factory = sensor->storedField('F');
    ASSERT_EQ(sensor->storedField('D'), "000819");  // 25 bits, binary
    installation->prompter.files = {file("report.pdf")};
    runCommand(ID_SAVE_REPORT);
    EXPECT_EQ(installation->prompter.proposedNames.last(), "KS_&_03-" + today() + ".pdf");
    EXPECT_TRUE(waitForStatus("Done  \u2013  Report saved to " + QDir::toNativeSeparators(file("report.pdf"))))
        << status().toStdString();

    auto pages = outputOf("pdftoppm", {"-r", "50", "-png", file("report.pdf"), file("page")});
    ASSERT_TRUE(pages) << "pdftoppm (poppler-utils) could not render the report";
    EXPECT_TRUE(QFileInfo(file("page-1.png")).size() > 0);
    auto text = outputOf("pdftotext", {"-layout", file("report.pdf"), "-"});
    ASSERT_TRUE(text) << "pdftotext (poppler-utils) could not read the report";
    for (const QString& shown : {QString::fromStdString(factory), QStringLiteral("25 Bit, Binary Code"),
                                 QStringLiteral("Clocks per Word"), QStringLiteral("0.002"), QStringLiteral("COM1")})
        EXPECT_TRUE(text->contains(shown)) << shown.toStdString() << "\n" << text->toStdString();

    installation->prompter.files = {file("report.html")};
    runCommand(ID_SAVE_REPORT);
    std::string page = contentOf(file("report.html"));
    EXPECT_NE(page.find("KS&lt;&amp;&gt;03"), std::string::npos);
    EXPECT_EQ(page.find(factory), std::string::npos);
    EXPECT_NE(page.find("<td>Clocks per Word</td><td>25</td>"), std::string::npos);
    EXPECT_EQ(page.find("Last Check"), std::string::npos);

    // Cancel in the file dialog saves nothing and leaves the sensor's fields as they were.
    auto before = sensor->storedFields();
    runCommand(ID_SAVE_REPORT);
    EXPECT_EQ(sensor->storedFields(), before);
}

// A backup is offered under the factory text the information page read; a report carries the
// last comparison, or the last restore's proof.
TEST_F(TransferWindow, BackupsAreOfferedUnderTheSensorsNameAndReportsCarryTheLastCompare) {
    start(2);
    installation->prompter.files = {file("sensor.dat")};
    runCommand(ID_BACKUP_PARAMS);
    EXPECT_EQ(installation->prompter.proposedNames.last(),
              QString::fromStdString(sensor->storedField('F')) + "-" + today() + ".dat");

    installation->prompter.files = {file("sensor.dat")};
    test::whenDialogShows<CompareDialog>([&](CompareDialog* compare) {
        ASSERT_TRUE(AppInstallation::waitFor([&] { return compare->idle(); }));
        compare->reject();
    });
    runCommand(ID_COMPARE_FILE);
    installation->prompter.files = {file("report.html")};
    runCommand(ID_SAVE_REPORT);
    std::string page = contentOf(file("report.html"));
    EXPECT_NE(page.find("Compared with sensor.dat"), std::string::npos) << page;
    EXPECT_NE(page.find("Every field is equal."), std::string::npos) << page;

    // A restore's proof is the last check after it.
    installation->prompter.files = {file("sensor.dat")};
    runCommand(ID_RESTORE_PARAMS);
    ASSERT_TRUE(waitForStatus("Done"));
    installation->prompter.files = {file("report.html")};
    runCommand(ID_SAVE_REPORT);
    page = contentOf(file("report.html"));
    EXPECT_NE(page.find("Proof of what the sensor holds"), std::string::npos) << page;
    EXPECT_NE(page.find("Restored and proven"), std::string::npos) << page;
}

}  // namespace veltrano
