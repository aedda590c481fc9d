/*
 * Drives the magnet page of the running program against the simulated sensor on COM1 and checks
 * what it shows against the CSV files it writes. A test starts the program, selects the page, lets
 * samples come, clicks the page's buttons and reads the file back, so that screen, statistics and
 * file have to agree. File names reach the page through the prompter, which has to be loaded
 * before the click that asks for one. Counts are compared between two waits, where no new samples
 * are let in.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "PageWindow.h"
#include "core/text/CNumberFormat.h"
#include "gui/pages/MagnetPositionPage.h"
#include "gui/pages/PositionStatisticsPanel.h"
#include "gui/pages/PositionTrend.h"
#include "gui/pages/PositionTrendControls.h"

namespace veltrano {

namespace {

// Index of the magnet page in the main frame. The cast in page() rests on it, so it has to follow
// any change in the order of the pages.
constexpr int kMagnetPage = 1;
using Row = PositionStatisticsPanel::Row;

// One row of a position CSV file, read in the C number form.
struct CsvRow {
    double seconds = 0;
    // Empty when the cell is empty, which keeps an invalid sample apart from a true position of 0
    // mm.
    std::optional<double> millimetres;
    std::string raw;
    std::string flags;
};

struct CsvFile {
    std::string header;
    std::vector<CsvRow> rows;
};

// A file that cannot be opened gives an empty header and no rows, so the header check reports it.
// A row whose first cell is no number makes stod throw, which ends the test.
CsvFile readCsv(const QString& path) {
    // Binary mode leaves the line ends as written: a carriage return would stay in the header and
    // the flags and fail their comparisons.
    std::ifstream in(path.toStdString(), std::ios::binary);
    CNumberFormat pointAsSeparator;  // the numbers are read as they must be written, whatever the locale
    CsvFile file;
    std::getline(in, file.header);
    for (std::string line; std::getline(in, line);) {
        std::istringstream cells(line);
        std::string seconds, millimetres;
        CsvRow row;
        std::getline(cells, seconds, ',');
        std::getline(cells, millimetres, ',');
        std::getline(cells, row.raw, ',');
        // Without a separator, the flags take the rest of the line, commas included.
        std::getline(cells, row.flags);
        row.seconds = std::stod(seconds);
        if (!millimetres.empty()) row.millimetres = std::stod(millimetres);
        file.rows.push_back(row);
    }
    return file;
}

// The COM1 sensor (type 2) sends 25-bit words, left-aligned, at 2 um a count.
double positionOfWord(const std::string& raw) {
    // The signed cast lets the shift carry the sign down while it drops the 32 - 25 = 7 unused low
    // bits. 04B78500 gives 618250 counts, which is 1236.5 mm; FFFFFF80 gives -1 count, which is
    // -0.002 mm.
    int32_t word = static_cast<int32_t>(std::stoul(raw, nullptr, 16));
    return (word >> 7) * 0.002;
}

QString mm(double millimetres) { return QString::asprintf("%.3f mm", millimetres); }

class MagnetMeasurement : public PageWindow {
protected:
    MagnetPositionPage* page() { return static_cast<MagnetPositionPage*>(frame->page(kMagnetPage)); }
    PositionTrendControls* controls() { return page()->trendControls(); }
    QString shown(Row row) { return page()->statisticsPanel()->valueText(row); }
    // Selecting the page is what starts the stream. This waits until the page is streaming and
    // idle, not for a first sample, which is left to samplesCome. A failed assertion leaves only
    // this helper, not the calling test.
    void startStreaming() {
        frame->selectPage(kMagnetPage);
        ASSERT_TRUE(AppInstallation::waitFor([&] { return page()->streaming() && !frame->busy(); }, 10000));
    }
    // The goal is counted from the samples present at the call, so it also holds after a reset:
    // with 12 counted, samplesCome(3) waits for 15. More may have come by then, so callers compare
    // with "at least".
    bool samplesCome(long count) {
        long until = page()->statistics().samples() + count;
        return AppInstallation::waitFor([&] { return page()->statistics().samples() >= until; }, 10000);
    }
    QString path(const char* name) { return folder.filePath(QString::fromLatin1(name)); }
    // Replaces the whole list, so a name left from an earlier choice cannot be taken instead.
    void chooseFile(const QString& file) { installation->prompter.files = {file}; }

    // One folder for each test, not for each start(): a program started anew in the same test
    // finds the earlier files.
    QTemporaryDir folder;
};

}  // namespace

// The statistics shown are those of the samples recorded, worked out here again from the file,
// for a magnet held still and one that sweeps the measuring length.
TEST_F(MagnetMeasurement, TheStatisticsShownAreThoseOfTheSamplesRecorded) {
    struct Case {
        const char* stream;
        std::optional<double> magnet;
    } cases[] = {{"held at 1234.5 mm", 1234.5}, {"sweeping", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        // Each case gets a new program and sensor, but the folder stays, so the second case
        // records over the first one's run.csv.
        start(1);
        // Needs the sensor that start() has set, and comes before the stream so that no sample
        // shows the magnet elsewhere.
        if (c.magnet) sensor->holdMagnetAt(*c.magnet);
        startStreaming();
        // Gives the reset below something to clear; samples left over would make the statistics
        // count more than the file holds.
        ASSERT_TRUE(samplesCome(3));
        QString file = path("run.csv");
        chooseFile(file);
        // In one go, so that no sample falls between them.
        QTest::mouseClick(page()->statisticsPanel()->resetButton(), Qt::LeftButton);
        QTest::mouseClick(controls()->recordButton(), Qt::LeftButton);
        ASSERT_TRUE(page()->recording());
        ASSERT_TRUE(samplesCome(40));
        QTest::mouseClick(controls()->recordButton(), Qt::LeftButton);
        EXPECT_FALSE(page()->recording());

        CsvFile csv = readCsv(file);
        EXPECT_EQ(csv.header, "seconds,position_mm,raw,flags");
        std::vector<double> positions;
        long invalid = 0;
        // Below zero, so that a first row at 0 seconds passes the strict comparison.
        double lastSecond = -1;
        for (const CsvRow& row : csv.rows) {
            EXPECT_GT(row.seconds, lastSecond);
            lastSecond = row.seconds;
            // An invalid sample keeps its row and its time but has no position. It is counted for
            // the panel's own row and left out of the figures.
            if (!row.millimetres) {
                EXPECT_EQ(row.flags, "invalid");
                ++invalid;
                continue;
            }
            EXPECT_EQ(row.flags, "");
            ASSERT_EQ(row.raw.size(), 8u);
            EXPECT_NEAR(*row.millimetres, positionOfWord(row.raw), 1e-9) << row.raw;
            // Less the stored offset of -1000 counts at 2 um: the word the sensor sends for it.
            if (c.magnet) {
                EXPECT_EQ(row.raw, "04B78500");
            }
            positions.push_back(*row.millimetres);
        }
        // Also guards what follows: the division by the size less one, and the first and last
        // rows.
        ASSERT_GE(positions.size(), 40u);
        // Nothing has waited since the click that stopped the recording, so the statistics have
        // not run past the last row written.
        EXPECT_EQ(page()->statistics().samples(), static_cast<long>(positions.size()));
        double mean = 0, squares = 0;
        for (double p : positions) mean += p / positions.size();
        // A second pass, because the squares need the finished mean. They are divided by n - 1
        // below, as for a sample's deviation.
        for (double p : positions) squares += (p - mean) * (p - mean);
        auto [low, high] = std::minmax_element(positions.begin(), positions.end());
        EXPECT_EQ(shown(Row::Minimum), mm(*low));
        EXPECT_EQ(shown(Row::Maximum), mm(*high));
        // Worked out another way, the last digit shown could round the other way: the figures first.
        const PositionStatistics& statistics = page()->statistics();
        double deviation = std::sqrt(squares / (positions.size() - 1));
        EXPECT_NEAR(statistics.mean(), mean, 1e-9);
        EXPECT_NEAR(statistics.standardDeviation(), deviation, 1e-9);
        EXPECT_EQ(shown(Row::Mean), mm(statistics.mean()));
        // The panel shows the deviation in micrometres while the statistics hold millimetres:
        // 0.0123 mm would read 12.3.
        EXPECT_EQ(shown(Row::Deviation), QString::asprintf("%.1f", statistics.standardDeviation() * 1000.0));
        EXPECT_EQ(shown(Row::Invalid), QString::number(invalid));
        // n samples span n - 1 intervals: 41 samples over 0.4 s make 40 / 0.4 = 100 a second.
        // Invalid rows take up time but are not in the positions, so the rate is compared only
        // when there are none.
        double rate = (positions.size() - 1) / (csv.rows.back().seconds - csv.rows.front().seconds);
        if (invalid == 0) {
            EXPECT_NEAR(shown(Row::Rate).toDouble(), rate, 0.02 * rate);
        }
        // 1234.5 - (-1000 * 0.002) = 1236.5 mm in each sample, so minimum and mean are the same
        // and nothing is spread.
        if (c.magnet) {
            EXPECT_EQ(shown(Row::Minimum), "1236.500 mm");
            EXPECT_EQ(shown(Row::Mean), "1236.500 mm");
            EXPECT_EQ(shown(Row::Deviation), "0.0");
        }
    }
}

// The trend stands still and is exported as shown while the samples go on into the
// statistics; resumed, it shows what came meanwhile.
TEST_F(MagnetMeasurement, APausedTrendIsExportedAsShownWhileTheStatisticsGoOn) {
    start(1);
    startStreaming();
    ASSERT_TRUE(samplesCome(5));
    QTest::mouseClick(controls()->pauseButton(), Qt::LeftButton);
    EXPECT_EQ(controls()->pauseButton()->text(), "Resume trend");
    // A copy of its own, to compare with after more samples have come.
    std::vector<PositionSample> frozen = page()->trend()->shownSamples();
    long counted = page()->statistics().samples();
    ASSERT_TRUE(samplesCome(10));
    EXPECT_GE(page()->statistics().samples(), counted + 10);
    EXPECT_EQ(shown(Row::Maximum), mm(page()->statistics().maximum()));
    ASSERT_EQ(page()->trend()->shownSamples().size(), frozen.size());

    QString file = path("trend.csv");
    chooseFile(file);
    QTest::mouseClick(controls()->exportButton(), Qt::LeftButton);
    CsvFile csv = readCsv(file);
    EXPECT_EQ(csv.header, "seconds,position_mm,raw,flags");
    ASSERT_EQ(csv.rows.size(), frozen.size());
    for (size_t i = 0; i < frozen.size(); ++i) {
        EXPECT_NEAR(csv.rows[i].seconds, frozen[i].seconds, 1e-6);
        // Half of the third decimal and a quarter of a count, so a position one count (0.002 mm)
        // off would fail.
        EXPECT_NEAR(csv.rows[i].millimetres.value_or(-1e9), frozen[i].millimetres, 0.0005);
        EXPECT_NEAR(*csv.rows[i].millimetres, positionOfWord(csv.rows[i].raw), 1e-9);
    }

    QTest::mouseClick(controls()->pauseButton(), Qt::LeftButton);
    EXPECT_EQ(controls()->pauseButton()->text(), "Pause trend");
    // The samples that came during the pause were kept for the trend, not dropped: at least the
    // ten waited for are added.
    EXPECT_GE(page()->trend()->shownSamples().size(), frozen.size() + 10);
}

TEST_F(MagnetMeasurement, TheTimeAxisFollowsTheSpanChosen) {
    start(1);
    startStreaming();
    // The span first grows and then shrinks. Step and unit change with it: 600 s is labelled in
    // minutes, two at a time, which makes 6 labels, and 60 s in steps of ten seconds, which makes
    // 7.
    struct Case {
        int seconds;
        QStringList labels;
    } cases[] = {
        {60, {"-60 s", "-50 s", "-40 s", "-30 s", "-20 s", "-10 s", "0 s"}},
        {600, {"-10 min", "-8 min", "-6 min", "-4 min", "-2 min", "0 min"}},
        {10, {"-10 s", "-8 s", "-6 s", "-4 s", "-2 s", "0 s"}},
    };
    for (const Case& c : cases) {
        controls()->selectSpan(c.seconds);
        EXPECT_EQ(page()->trend()->spanSeconds(), c.seconds);
        EXPECT_EQ(page()->trend()->timeAxisLabels(), c.labels);
    }
}

// A file that cannot be written is said, and nothing is recorded; leaving the page ends a recording.
TEST_F(MagnetMeasurement, RecordingEndsWithThePageAndAFileThatCannotBeWrittenIsSaid) {
    start(1);
    startStreaming();
    // Only the temporary folder itself exists, not this folder inside it, so the file cannot be
    // created.
    QString missing = path("no-such-folder/run.csv");
    chooseFile(missing);
    QTest::mouseClick(controls()->recordButton(), Qt::LeftButton);
    EXPECT_FALSE(page()->recording());
    // Stops here when nothing was said, since last() may not be called on an empty list.
    ASSERT_FALSE(installation->prompter.shown.isEmpty());
    EXPECT_TRUE(installation->prompter.shown.last().startsWith("The file " + missing + " cannot be written (error 2)."))
        << installation->prompter.shown.last().toStdString();

    chooseFile(path("run.csv"));
    QTest::mouseClick(controls()->recordButton(), Qt::LeftButton);
    ASSERT_TRUE(page()->recording());
    EXPECT_EQ(controls()->recordButton()->text(), "Stop recording");
    ASSERT_TRUE(samplesCome(3));
    // No click on the button this time: changing the page has to end the recording. "Done" comes
    // from the information page's reads, so the magnet page has given up the sensor by the time
    // the file is read.
    ASSERT_TRUE(runSequence([&] { frame->selectPage(kInfoPage); }));
    EXPECT_FALSE(page()->recording());
    size_t rows = readCsv(path("run.csv")).rows.size();
    EXPECT_GE(rows, 3u);
    EXPECT_EQ(controls()->recordButton()->text(), "Record to CSV...");
}

// The page says why no samples come, and stops saying it when they come again.
TEST_F(MagnetMeasurement, AStreamWithoutSamplesIsSaidWithItsLikelyCause) {
    start(1);
    startStreaming();
    ASSERT_TRUE(samplesCome(3));
    EXPECT_EQ(page()->healthText(), "");
    sensor->setRtsAsserted(true);  // the sensor loses its power
    ASSERT_TRUE(AppInstallation::waitFor([&] { return !page()->healthText().isEmpty(); }));
    EXPECT_TRUE(page()->healthText().contains("the stream has stopped")) << page()->healthText().toStdString();
    sensor->setRtsAsserted(false);  // back, and streaming as its stored word says
    ASSERT_TRUE(AppInstallation::waitFor([&] { return page()->healthText().isEmpty(); }, 10000));
    ASSERT_TRUE(samplesCome(3));

    // A sensor that takes the continuous-output flag in but does not keep it never streams.
    ASSERT_TRUE(runSequence([&] { frame->selectPage(kInfoPage); }));
    // Set only after the page was left, so that whatever leaving writes still reaches the sensor.
    sensor->setFault(SimFault::IgnoreWrites);
    // Passes although no sample will come: streaming() tells that the page takes the stream as
    // switched on, not that data arrives.
    startStreaming();
    ASSERT_TRUE(AppInstallation::waitFor([&] { return !page()->healthText().isEmpty(); }));
    EXPECT_TRUE(page()->healthText().contains("a cable without RTS")) << page()->healthText().toStdString();
    // At least six samples were counted before, so selecting the page again has started the
    // statistics anew.
    EXPECT_EQ(page()->statistics().samples(), 0);
    sensor->setFault(SimFault::None);
    ASSERT_TRUE(runSequence([&] { frame->selectPage(kInfoPage); }));
    EXPECT_EQ(page()->healthText(), "");
}

}  // namespace veltrano
