// The results file of a run: rows and events to the bytes of the file, stamped by the program's clock,
// read back, and written whole next to a report (a folder that cannot take it loses nothing).
#include "model/results.h"

#include "platform/forms/clock.h"
#include "testbench/fixture/smallfolder.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QLocale>

#include <sys/stat.h>

#include <cmath>
#include <limits>

using namespace tarvo;
using namespace tarvo::model;

namespace {

const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

ResultTime at(int seconds, double elapsed) {
    return {QDateTime(QDate(2026, 10, 12), QTime(9, 5, 0)).addSecs(seconds), elapsed};
}

// The locale's decimal comma must not reach the file.
class GermanLocale {
public:
    GermanLocale() : old_(QLocale()) { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanLocale() { QLocale::setDefault(old_); }

private:
    QLocale old_;
};

}  // namespace

TEST(model_Results, RowsAndEventsToTheBytesOfTheFile) {
    GermanLocale german;
    RunResults r;
    // Added out of time order: the file is by time, a tie keeps the order of adding.
    r.addPoint({at(0, 0.5),
                80,
                -12.3f,
                {{"Forward", "dBm", 30.25f}, {"Field", "V/m", 10.0f}},
                LevellingOutcome::InTolerance,
                1,
                0});
    r.addEvent({at(9, 9.0), "Event log 1", 80.8f, -12.1f, "Note: cable \"B\", moved\r\nthen fixed"});
    r.addPoint({at(4, 4.0),
                80.8f,
                -12.1f,
                {{"Forward", "dBm", std::nullopt}, {"Reverse", "dBm", 20.5f}},
                LevellingOutcome::GeneratorLimit,
                2,
                3});
    r.addEvent({at(4, 4.0), "Pause", std::nullopt, std::nullopt, QString::fromUtf8("Temperatur 23 °C")});

    const QByteArray expected =
        kBom +
        "Time,Elapsed (s),Sweep,Row,Position,Frequency (MHz),Generator level (dBm),Forward (dBm),Field (V/m),"
        "Reverse (dBm),Levelling,Event,Note\r\n"
        "2026-10-12 09:05:00,0.500,,1,,80,-12.3,30.25,10,,in tolerance,,\r\n"
        "2026-10-12 09:05:04,4.000,,2,3,80.8,-12.1,,,20.5,generator limit,,\r\n"
        "2026-10-12 09:05:04,4.000,,,,,,,,,,Pause,Temperatur 23 \xC2\xB0"
        "C\r\n"
        "2026-10-12 09:05:09,9.000,,,,80.8,-12.1,,,,,Event log 1,\"Note: cable \"\"B\"\", moved\r\nthen fixed\"\r\n";
    EXPECT_EQ(resultsCsv(r), expected);

    // a run that did not watch the EUT: the file read back writes the same bytes
    RunResults back;
    ASSERT_TRUE(parseResultsCsv(expected, back));
    EXPECT_FALSE(back.eutColumns());
    EXPECT_EQ(resultsCsv(back), expected);
}

namespace {

// A run that watched the EUT: a GO point, a NOGO point with its threshold and the operator's comment,
// an event between them and a point the run did not watch.
RunResults watchedRun() {
    RunResults r;
    ResultPoint go{at(0, 0.5), 80, -12.5f, {{"Forward", "dBm", 30.25f}}};
    go.eut = EutResult{EutGo, {{"Supply", "V", 12.125f}, {"Display", "", std::nullopt}}};
    r.addPoint(go);
    r.addEvent({at(2, 2.0), "Pause", 80, -12.5f, "NOGO"});
    ResultPoint nogo{at(4, 4.0), 80.8f, -12.25f, {{"Forward", "dBm", 30.5f}}};
    nogo.eut = EutResult{EutNoGo,
                         {{"Supply", "V", 0.375f}, {"Display", "", std::nullopt}},
                         "display flickers, \"badly\"",
                         -18.75f,
                         6.5f,
                         ResultReading{"Threshold", "V/m", 4.75f}};
    r.addPoint(nogo);
    r.addPoint({at(6, 6.0), 81.6f, -12, {{"Forward", "dBm", 30}}});
    return r;
}

}  // namespace

TEST(model_Results, TheEutsColumnsComeBeforeTheLevellingAndReadBack) {
    const RunResults r = watchedRun();
    const QByteArray expected =
        kBom +
        "Time,Elapsed (s),Sweep,Row,Position,Frequency (MHz),Generator level (dBm),Forward (dBm),EUT,Supply "
        "(V),Display,"
        "Threshold (dBm),Threshold below (dB),Threshold (V/m),Comment,Levelling,Event,Note\r\n"
        "2026-10-12 09:05:00,0.500,,,,80,-12.5,30.25,GO,12.125,,,,,,,,\r\n"
        "2026-10-12 09:05:02,2.000,,,,80,-12.5,,,,,,,,,,Pause,NOGO\r\n"
        "2026-10-12 09:05:04,4.000,,,,80.8,-12.25,30.5,NOGO,0.375,,-18.75,6.5,4.75,\"display flickers, "
        "\"\"badly\"\"\",,,\r\n"
        "2026-10-12 09:05:06,6.000,,,,81.6,-12,30,,,,,,,,,,\r\n";
    EXPECT_EQ(resultsCsv(r), expected);

    RunResults back;
    QString why;
    ASSERT_TRUE(parseResultsCsv(expected, back, &why)) << why.toStdString();
    EXPECT_EQ(back, r);
    ASSERT_EQ(back.points().size(), 3u);
    EXPECT_EQ(back.points()[1].eut->comment, "display flickers, \"badly\"");
    EXPECT_EQ(back.points()[2].eut, std::nullopt) << "a point the run did not watch";
    EXPECT_EQ(back.readingColumns(), (std::vector<ReadingColumn>{{"Forward", "dBm"}}));
    EXPECT_EQ(resultsCsv(back), expected);

    // no threshold anywhere: the quantity's column has no unit, and reads back so
    RunResults plain;
    ResultPoint p{at(0, 0), 80, -10, {}};
    p.eut = EutResult{EutGo, {{"Heartbeat", "", 1}}};
    plain.addPoint(p);
    EXPECT_EQ(plain.eutColumns()->headings(),
              QStringList({"EUT", "Heartbeat", "Threshold (dBm)", "Threshold below (dB)", "Threshold", "Comment"}));
    ASSERT_TRUE(parseResultsCsv(resultsCsv(plain), back));
    EXPECT_EQ(back, plain);

    // a threshold's quantity scaled from the table's test level says so in its column, and reads back so
    const RunResults watched = watchedRun();
    RunResults fromTable;
    for (ResultPoint point : watched.points()) {
        if (point.eut && point.eut->thresholdQuantity) point.eut->thresholdQuantity->name = kThresholdScaled;
        fromTable.addPoint(point);
    }
    const QByteArray scaledCsv = resultsCsv(fromTable);
    EXPECT_TRUE(scaledCsv.contains(",Threshold scaled from the table (V/m),")) << scaledCsv.constData();
    ASSERT_TRUE(parseResultsCsv(scaledCsv, back, &why)) << why.toStdString();
    EXPECT_EQ(back, fromTable);
    EXPECT_EQ(back.points()[1].eut->thresholdQuantity->name, kThresholdScaled);

    // a search that reached its floor: the floor's figures as bounds and the operator's answer, read back so
    RunResults underFloor;
    for (ResultPoint point : watched.points()) {
        if (point.eut && point.eut->thresholdDbm) {
            point.eut->thresholdUnder = true;
            point.eut->comment = "Ignore at the search's floor";
        }
        underFloor.addPoint(point);
    }
    const QByteArray underCsv = resultsCsv(underFloor);
    EXPECT_TRUE(underCsv.contains(",NOGO,0.375,,under -18.75,over 6.5,under 4.75,Ignore at the search's floor,"))
        << underCsv.constData();
    ASSERT_TRUE(parseResultsCsv(underCsv, back, &why)) << why.toStdString();
    EXPECT_EQ(back, underFloor);

    // a reading that happens to be called "EUT", without the threshold columns after it, stays a reading
    const QByteArray reading =
        kBom +
        "Time,Elapsed (s),Sweep,Row,Position,Frequency (MHz),Generator level (dBm),EUT,Forward (dBm),"
        "Threshold (dBm),Field (V/m),Threshold,Comment,Levelling,Event,Note\r\n"
        "2026-10-12 09:05:00,0.500,,,,80,-12.5,3,,,,,4,,,\r\n";
    ASSERT_TRUE(parseResultsCsv(reading, back, &why)) << why.toStdString();
    EXPECT_FALSE(back.eutColumns());
    EXPECT_EQ(back.points()[0].readings, (std::vector<ResultReading>{{"EUT", "", 3.0f}, {"Comment", "", 4.0f}}));
}

// The journal of a watched run written entry by entry as the run adds them (a column that comes mid-run gets
// its header row again, a point learnt more of after it was written is written again as amending it) reads
// back as the run's results; a last row cut short by a power cut is left out, the rows before it kept.
TEST(model_Results, TheJournalWrittenEntryByEntryReadsBackAsTheResults) {
    const RunResults run = watchedRun();
    ResultsJournalRows rows;
    QByteArray journal;
    for (const RunResults::Entry& e : run.byTime()) {
        if (e.event) {
            journal += rows.event(*e.event);
            continue;
        }
        ResultPoint point = *e.point;
        if (point.eut && point.eut->verdict == EutNoGo) {
            // its verdict learnt after its row was written
            ResultPoint before = point;
            before.eut.reset();
            journal += rows.point(before);
            journal += rows.point(point, true);
        } else {
            journal += rows.point(point);
        }
    }
    EXPECT_EQ(journal.count("Time,Elapsed (s)"), 2) << "a header row again when the EUT's columns came";
    RunResults back;
    ASSERT_TRUE(parseResultsJournal(journal, back));
    EXPECT_EQ(back, run);
    EXPECT_EQ(resultsCsv(back), resultsCsv(run));

    // cut in a header row, mid-file, in a row's fields, in the text of the last event's note
    const QByteArray ended = journal + rows.event({at(8, 8.0), "End", 81.6f, -12, "Test finished"});
    for (const qsizetype cut : {qsizetype(7), qsizetype(journal.size() / 2), journal.size() - 3, ended.size() - 6}) {
        SCOPED_TRACE(cut);
        const QByteArray whole = ended.left(ended.lastIndexOf("\r\n", cut - 2) + 2);
        RunResults kept, wholeRows;
        ASSERT_EQ(parseResultsJournal(ended.left(cut), kept), parseResultsJournal(whole, wholeRows));
        EXPECT_EQ(kept, wholeRows);
    }
    EXPECT_FALSE(parseResultsJournal({}, back));
}

// A journal states the run's range before its first entry (what a start closing it says the run did not
// test) and, for a run that ended whose results could not be written, that it ended; read back beside the same
// entries. The results a run wrote hold every entry of its journal; the results of another run do not.
TEST(model_Results, AJournalStatesTheRunsRangeAndItsEnd) {
    const RunResults run = watchedRun();
    std::vector<TestSpan> spans{{80, 200, "row 1"}, {900, 900, "row 2"}};
    spans[0].row = 1;
    spans[1].row = 2;
    ResultsJournalRows rows;
    QByteArray journal = ResultsJournalRows::range(spans);
    for (const RunResults::Entry& e : run.byTime()) journal += e.event ? rows.event(*e.event) : rows.point(*e.point);
    RunResults back;
    JournalStatements said;
    ASSERT_TRUE(parseResultsJournal(journal, back, &said));
    EXPECT_EQ(back, run);
    EXPECT_EQ(said.range, spans);
    EXPECT_FALSE(said.runEnded);
    ASSERT_TRUE(parseResultsJournal(journal + ResultsJournalRows::runEnded(), back, &said));
    EXPECT_TRUE(said.runEnded);
    EXPECT_EQ(back, run);

    RunResults whole;
    ASSERT_TRUE(parseResultsCsv(resultsCsv(run), whole));
    whole.addEvent({at(9, 9.0), "End", 81.6f, -12, "Test finished"});
    EXPECT_TRUE(holdsEveryEntry(whole, back));
    RunResults later = back;
    later.addPoint({.at = at(10, 10.0), .freq = 82, .level = -12, .readings = {}});
    EXPECT_FALSE(holdsEveryEntry(whole, later)) << "a point the results do not hold";
}

TEST(model_Results, AnEmptyRunIsTheHeaderRowAlone) {
    EXPECT_EQ(
        resultsCsv(RunResults{}),
        kBom + "Time,Elapsed (s),Sweep,Row,Position,Frequency (MHz),Generator level (dBm),Levelling,Event,Note\r\n");
}

TEST(model_Results, EntriesAreStampedByTheProgramsClock) {
    FakeClock clock(50000);
    setClock(&clock);
    RunResults r;
    r.begin();
    const QDateTime start = QDateTime::currentDateTime();
    clock.advance(1500);
    r.addPoint({.at = {}, .freq = 150, .readings = {}});
    clock.advance(2000);
    r.addEvent({.at = {}, .kind = "Pause", .freq = {}, .level = {}, .text = {}});
    r.addPoint({.at = at(0, 0.25), .freq = 160, .readings = {}});  // a time given is kept
    setClock(nullptr);

    ASSERT_EQ(r.points().size(), 2u);
    EXPECT_DOUBLE_EQ(r.points()[0].at.elapsedS, 1.5);
    EXPECT_DOUBLE_EQ(r.events()[0].at.elapsedS, 3.5);
    EXPECT_NEAR(double(start.msecsTo(r.events()[0].at.time)), 3500.0, 1000.0);
    EXPECT_EQ(r.points()[1].at, at(0, 0.25));
    // begin starts anew
    r.begin();
    EXPECT_TRUE(r.empty());
}

TEST(model_Results, NumbersReadBackAsTheSameSingle) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {{40.1f, "40.1"},
                          {0.15f, "0.15"},
                          {-3.5f, "-3.5"},
                          {100.0f, "100"},
                          {1e-5f, "0.00001"},
                          {1234.567f, "1234.567"},
                          {0.0f, "0"},
                          {-0.0f, "-0"},
                          {1e20f, "100000000000000000000"},
                          {-123456789.0f, "-123456790"},
                          {3.4e38f, "340000000000000000000000000000000000000"},
                          {1.5e-7f, "0.00000015"},
                          {std::numeric_limits<float>::quiet_NaN(), ""},
                          {std::numeric_limits<float>::infinity(), ""}};
    GermanLocale german;
    for (const Case& c : cases) {
        EXPECT_EQ(resultNumber(c.value), QLatin1String(c.text)) << c.text;
        if (std::isfinite(c.value)) {
            EXPECT_EQ(resultNumber(c.value).toFloat(), c.value) << c.text;
        }
    }
}

TEST(model_Results, CsvFieldsAndRows) {
    struct Case {
        const char* text;
        std::vector<QStringList> rows;  // empty with ok false: refused
        bool ok;
    };
    const Case cases[] = {
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, true},
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}, true},
        {"\"x,y\",\"say \"\"hi\"\"\"\r\n", {{"x,y", "say \"hi\""}}, true},
        {"\"two\r\nlines\",z\r\n", {{"two\r\nlines", "z"}}, true},
        {",,\r\n", {{"", "", ""}}, true},
        {"\"\"\r\n", {{""}}, true},
        {"a,\"never ends\r\n", {}, false},
    };
    for (const Case& c : cases) {
        std::vector<QStringList> rows;
        EXPECT_EQ(parseCsv(QString::fromUtf8(c.text), rows), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(rows, c.rows) << c.text;
        }
    }
    EXPECT_EQ(csvRow({"plain", "with,comma", "with \"quote\"", "", "line\nend"}),
              QByteArray("plain,\"with,comma\",\"with \"\"quote\"\"\",,\"line\nend\""));
}

TEST(model_Results, TheFileReadsBack) {
    RunResults r;
    r.addPoint(
        {at(1, 1.0), 80, -10, {{"Current", "mA", 42.5f}, {"Forward", "dBm", 33}}, LevellingOutcome::PowerLimit, 0, 0});
    r.addEvent({at(2, 2.0), "Break point 1", 81.6f, -10, "Check, \"the\" cable\r\nnow"});
    r.addPoint({at(3, 3.0), 81.6f, -9.5f, {{"Forward", "dBm", 34}, {"Net", "", 1.5f}}, LevellingOutcome::None, 2, 5});

    RunResults back;
    QString why;
    ASSERT_TRUE(parseResultsCsv(resultsCsv(r), back, &why)) << why.toStdString();
    EXPECT_EQ(back, r);
    EXPECT_EQ(resultsCsv(back), resultsCsv(r));

    const QByteArray notResults[] = {"", "a,b,c\r\n", kBom + "Time,Elapsed (s)\r\n",
                                     resultsCsv(r) + "2026-10-12 09:05:00,1.0\r\n"};
    for (const QByteArray& bytes : notResults) {
        RunResults untouched = r;
        EXPECT_FALSE(parseResultsCsv(bytes, untouched, &why)) << bytes.toStdString();
        EXPECT_EQ(untouched, r);
    }
}

// Each row says which sweep of a test that sweeps twice it was measured in, and reads back so; a file
// written before the sweep had its column reads as one of a single sweep, every row and event kept.
TEST(model_Results, EachRowSaysItsSweepAndAFileWithoutTheColumnReadsBack) {
    RunResults r;
    r.addPoint({.at = at(1, 1.0), .freq = 30, .level = -10, .readings = {{"Current", "mA", 62.5f}}, .sweep = 1});
    r.addEvent({at(2, 2.0), "Continue", 10, -11, ""});
    r.addPoint({.at = at(3, 3.0), .freq = 10, .level = -11, .readings = {{"Current", "mA", 60.25f}}, .sweep = 2});
    const QByteArray csv = resultsCsv(r);
    EXPECT_TRUE(csv.contains("\r\n2026-10-12 09:05:01,1.000,1,,,30,-10,62.5,,,\r\n")) << csv.constData();
    EXPECT_TRUE(csv.contains("\r\n2026-10-12 09:05:03,3.000,2,,,10,-11,60.25,,,\r\n")) << csv.constData();
    RunResults back;
    QString why;
    ASSERT_TRUE(parseResultsCsv(csv, back, &why)) << why.toStdString();
    EXPECT_EQ(back, r);

    const QByteArray withoutSweep =
        kBom +
        "Time,Elapsed (s),Row,Position,Frequency (MHz),Generator level (dBm),Forward (dBm),Levelling,Event,Note\r\n"
        "2026-10-12 09:05:00,0.500,1,,80,-12.3,30.25,in tolerance,,\r\n"
        "2026-10-12 09:05:04,4.000,2,3,80.8,-12.1,,generator limit,,\r\n"
        "2026-10-12 09:05:09,9.000,,,80.8,-12.1,,,End,Test finished\r\n";
    ASSERT_TRUE(parseResultsCsv(withoutSweep, back, &why)) << why.toStdString();
    ASSERT_EQ(back.points().size(), 2u);
    EXPECT_EQ(back.points()[0].row, 1);
    EXPECT_EQ(back.points()[1].position, 3);
    EXPECT_EQ(back.points()[1].freq, 80.8f);
    EXPECT_EQ(back.points()[0].readings, (std::vector<ResultReading>{{"Forward", "dBm", 30.25f}}));
    EXPECT_EQ(back.points()[1].levelling, LevellingOutcome::GeneratorLimit);
    for (const ResultPoint& p : back.points()) EXPECT_EQ(p.sweep, 0);
    ASSERT_EQ(back.events().size(), 1u);
    EXPECT_EQ(back.events()[0].kind, "End");
    EXPECT_EQ(back.events()[0].freq, 80.8f);
}

TEST(model_Results, TheFileBesideAReport) {
    const char* cases[][2] = {
        {"/p/Reports/RAD1.txt", "/p/Reports/RAD1.csv"},
        {"/p/Reports/RAD1.TXT", "/p/Reports/RAD1.csv"},
        {"/p/Reports/tab 12_10_2026 09_05_07.WHL", "/p/Reports/tab 12_10_2026 09_05_07.csv"},
        {"/p/Reports/run.txt.old", "/p/Reports/run.txt.old.csv"},
        {"/p/Reports/A.B", "/p/Reports/A.B.csv"},
    };
    for (const auto& c : cases) EXPECT_EQ(fileBesideReport(c[0], "csv"), QLatin1String(c[1]));
}

TEST(model_Results, UniformityOfACalibration) {
    LevelTable t;
    t.points = {{80, -10, {}, 3.2f, 16, 16, true}, {81, -9, {}, 5.9f, 12, 16, true}, {82, -8, {}, 7.5f, 11, 16, false}};
    EXPECT_EQ(uniformitySummary(t), "2 of 3 frequencies uniform within 6 dB (at least 11 of 16 positions)");
    LevelTable single;
    single.points = {{80, -10, {{"Forward", "dBm", 30}}, std::nullopt}};
    EXPECT_EQ(uniformitySummary(single), "");
}

class model_ResultsFile : public model::testing::ProgramFolderTest {
protected:
    RunResults someResults() const {
        RunResults r;
        r.addPoint({at(1, 1.0), 80, -10, {{"Field", "V/m", 3.0f}}});
        return r;
    }
};

TEST_F(model_ResultsFile, IsWrittenWholeBesideTheReport) {
    QDir(dir_.path()).mkpath("Reports");
    const QString file = fileBesideReport(path("Reports/RAD1.txt"), "csv");
    ASSERT_TRUE(saveResultsCsv(someResults(), file));
    EXPECT_EQ(fileBytes("Reports/RAD1.csv"), resultsCsv(someResults()));
    EXPECT_EQ(QDir(path("Reports")).entryList(QDir::Files | QDir::Hidden), QStringList{"RAD1.csv"});
    EXPECT_TRUE(boxes.records().isEmpty());
}

// A test's title names its report's files in "Reports": the report, its PDF, results and facts, and the
// results and facts of the runs appended to the report ("<title> run 999.facts" the longest), each written
// whole under a temporary name 12 bytes longer. The title is taken exactly when every one of those names
// leaves its temporary's whole name one the file system takes (255 bytes, a letter with an accent 2 of
// them), as every earlier version's titles did: the longest title taken writes all of them in a real
// folder, the shortest refused leaves one no room, and the refusal names the most. (A longer title an
// earlier version took is written all the same, through temporaries of shorter names.)
TEST_F(model_ResultsFile, ATitleIsTakenExactlyWhenItsFilesLeaveRoomForTheirTemporaries) {
    QDir(dir_.path()).mkpath("Reports");
    struct Case {
        const char* name;
        QString title;
        qsizetype mostBytes;  // the most the refusal names
    };
    const QString e = QString::fromUtf8("\xC3\xA9");  // a letter with an accent: 2 bytes
    const Case cases[] = {
        {"letters", QString(229, QLatin1Char('a')), 229},
        {"accented letters", e.repeated(114) + QLatin1Char('a'), 229},
        {"a title holding .txt", QString(229, QLatin1Char('a')) + QStringLiteral(".txt"), 233},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString longest = c.title;
        const QString tooLong = c.title.left(c.title.size() - (c.title.endsWith(".txt") ? 4 : 0)) + QLatin1Char('b') +
                                (c.title.endsWith(".txt") ? QStringLiteral(".txt") : QString());
        EXPECT_FALSE(reportTitleProblem(longest)) << reportTitleProblem(longest)->toStdString();
        for (const QString& name : reportFileNames(longest) + appendedRunFileNames(longest, kMostAppendedRuns)) {
            files::FileError err;
            EXPECT_TRUE(files::writeFileWhole(path("Reports/") + name, "x", &err)) << err.text().toStdString();
        }
        const std::optional<QString> why = reportTitleProblem(tooLong);
        ASSERT_TRUE(why);
        EXPECT_TRUE(why->contains(QStringLiteral("at most %1 bytes").arg(c.mostBytes))) << why->toStdString();
        EXPECT_TRUE(why->contains(QStringLiteral("takes %1 bytes").arg(QFile::encodeName(tooLong).size())))
            << why->toStdString();
        bool oneLeavesNoRoom = false;
        for (const QString& name : reportFileNames(tooLong) + appendedRunFileNames(tooLong, kMostAppendedRuns))
            oneLeavesNoRoom = oneLeavesNoRoom || !files::nameFitsWholeWrite(name);
        EXPECT_TRUE(oneLeavesNoRoom) << "every file of a refused title leaves room for its temporary";
    }
}

// A folder that cannot take the new results (read-only, or full) keeps the older file byte for byte: it is
// checked on the small folder itself while it is still read-only or full, where a file written in place of
// its temporary file would already have been cut.
TEST_F(model_ResultsFile, AFolderThatCannotTakeItLosesNothingAndSaysWhichFile) {
    using Kind = testbench::SmallFolder::Kind;
    const QByteArray earlier("the results of an earlier run\r\n");
    for (const Kind kind : {Kind::ReadOnly, Kind::Full}) {
        SCOPED_TRACE(kind == Kind::ReadOnly ? "read-only" : "full");
        boxes.clearRecords();
        QDir(dir_.path()).mkpath("Reports");
        putFile("Reports/RAD1.csv", earlier);
        QString whyNot;
        auto small = testbench::SmallFolder::over(path("Reports"), kind, &whyNot);
        if (!small) GTEST_SKIP() << whyNot.toStdString();

        const RunResults r = someResults();
        const QString file = path("Reports/RAD1.csv");
        files::FileError err;
        EXPECT_FALSE(writeResultsCsv(r, file, &err));
        EXPECT_NE(err.number, 0);
        EXPECT_FALSE(saveResultsCsv(r, file));
        ASSERT_EQ(boxes.records().size(), 1);
        EXPECT_TRUE(boxes.records()[0].text.contains(file)) << boxes.records()[0].text.toStdString();
        EXPECT_TRUE(boxes.records()[0].text.contains("could not be written"));
        EXPECT_EQ(r, someResults());
        EXPECT_EQ(fileBytes("Reports/RAD1.csv"), earlier) << "the older file, on the folder that refused";
        const QStringList left = QDir(path("Reports")).entryList(QDir::Files | QDir::Hidden);
        EXPECT_FALSE(left.join(' ').contains(".tmp")) << left.join(' ').toStdString();
        small.reset();
        EXPECT_EQ(fileBytes("Reports/RAD1.csv"), earlier);
    }
}

TEST_F(model_ResultsFile, AMissingFolderIsNamedToo) {
    const QString file = path("Reports/RAD1.csv");
    EXPECT_FALSE(saveResultsCsv(someResults(), file));
    ASSERT_EQ(boxes.records().size(), 1);
    EXPECT_TRUE(boxes.records()[0].text.contains(file));
    EXPECT_FALSE(exists("Reports"));
}

// The results file read back for a PDF is read as every whole-file reader reads: a regular file of at
// most 64 MiB; a folder, a pipe (that would block the reader), a link to a device (/dev/zero never ends)
// and a larger file are refused at once with the reason, and nothing of `out` changes.
TEST_F(model_ResultsFile, IsReadBackOnlyFromARegularFileOfAtMost64MiB) {
    QDir(dir_.path()).mkpath("Reports");
    putFile("Reports/good.csv", resultsCsv(someResults()));
    putFile("Reports/other.csv", "Name,Value\r\nx,1\r\n");
    QDir(dir_.path()).mkpath("Reports/folder.csv");
    ASSERT_EQ(::mkfifo(path("Reports/pipe.csv").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", path("Reports/zero.csv")));
    QFile large(path("Reports/large.csv"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(qint64(100) << 20));  // sparse: no disk taken
    large.close();

    struct Case {
        const char* file;
        bool read;
        const char* why;  // empty: no reason (there is no such file)
    };
    const Case cases[] = {
        {"good.csv", true, ""},
        {"missing.csv", false, ""},
        {"NoFolder/missing.csv", false, ""},
        {"other.csv", false, "it does not read as a results file (its header row is not the header of a results file)"},
        {"folder.csv", false, "it is not a regular file (a folder, a pipe or a device)"},
        {"pipe.csv", false, "it is not a regular file (a folder, a pipe or a device)"},
        {"zero.csv", false, "it is not a regular file (a folder, a pipe or a device)"},
        {"large.csv", false, "it is larger than 64 MiB"},
    };
    for (const Case& c : cases) {
        RunResults out;
        out.addPoint({.at = at(9, 9.0), .freq = 1, .level = 2, .readings = {}});
        const RunResults before = out;
        QString why = "untouched";
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(readResultsFile(path("Reports/") + c.file, out, &why), c.read) << c.file;
        EXPECT_LT(clock.elapsed(), 2000) << c.file;
        EXPECT_EQ(out, c.read ? someResults() : before) << c.file;
        if (!c.read) {
            EXPECT_EQ(why, QString(c.why)) << c.file;
        }
    }
}
