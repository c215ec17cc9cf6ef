// The runs of a test's report: each run's lines and the files its points and facts are kept in (a run appended
// to a report kept has its own), the number the next appended run takes, and what a start keeps of a run stopped
// short beside an earlier run of its title: always by what the files hold, never by how many entries they have.
#include "model/reportruns.h"

#include "model/filestowrite.h"
#include "model/results.h"
#include "model/testending.h"
#include "platform/files/fileio.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace tarvo;
using namespace tarvo::model;

namespace {

const QString kReports = QStringLiteral("/lab/Reports/");
const QString kReport = kReports + QStringLiteral("COND1.txt");

// A run's lines as a report holds them: its header, an appended run's line after its date and time, its end.
QString runText(const RunFileNames& run = {}, const QString& howEnded = {}) {
    QStringList lines{QStringLiteral("IEC 61000-4-6") + kReportHeaderMark + QLatin1Char(' '), QString(),
                      QStringLiteral("Date: 16/12/2026"), QStringLiteral("Time: 10:42:05")};
    if (run.appended > 0) lines << appendedRunLine(run);
    lines << QString() << QStringLiteral("Company name:          not stated") << QString();
    const QDateTime end(QDate(2026, 12, 16), QTime(10, 45, 0));
    lines << reportEndBlock(end, 175, {howEnded}, false).split(QStringLiteral("\r\n"));
    return lines.join(QLatin1Char('\n'));
}

QString partialResultsEnd(const QString& keptAs) {
    return runEndLine({TestEndKind::ProgramEnded, 14.568f, programEndedReason(keptAs)}, QStringLiteral("Test"));
}

struct RunsCase {
    const char* name;
    QStringList runs;     // each run's lines
    QStringList results;  // each run's results file, in Reports ("": none kept)
    QStringList facts;    // each run's facts file
    QList<int> appended;  // each run's number
};

}  // namespace

TEST(model_ReportRuns, EachRunItsLinesAndTheFilesItsPointsAndFactsAreIn) {
    const RunFileNames second = runFilesOf(kReport, 2), third = runFilesOf(kReport, 3);
    const QString partial = QStringLiteral("COND1 run 2 partial results 2026-12-16 10-44-00.csv");
    const QString ownPartial = QStringLiteral("COND1 partial results 2026-12-16 10-40-00.csv");
    const RunsCase cases[] = {
        {"one run", {runText()}, {"COND1.csv"}, {"COND1.facts"}, {0}},
        {"a run appended",
         {runText(), runText(second)},
         {"COND1.csv", "COND1 run 2.csv"},
         {"COND1.facts", "COND1 run 2.facts"},
         {0, 2}},
        {"two appended, the report's own run stopped short and closed at a start",
         {runText({}, partialResultsEnd(ownPartial)), runText(second), runText(third)},
         {ownPartial, "COND1 run 2.csv", "COND1 run 3.csv"},
         {"COND1.facts", "COND1 run 2.facts", "COND1 run 3.facts"},
         {0, 2, 3}},
        {"an appended run stopped short and closed at a start",
         {runText(), runText(second, partialResultsEnd(partial))},
         {"COND1.csv", partial},
         {"COND1.facts", "COND1 run 2.facts"},
         {0, 2}},
        // an earlier program appended the second run and wrote its results and facts over the first's
        {"runs appended before runs had files of their own",
         {runText(), runText()},
         {"", "COND1.csv"},
         {"", "COND1.facts"},
         {0, 0}},
        {"a run appended after those",
         {runText(), runText(), runText(second)},
         {"", "COND1.csv", "COND1 run 2.csv"},
         {"", "COND1.facts", "COND1 run 2.facts"},
         {0, 0, 2}},
    };
    for (const RunsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ReportRun> runs = runsOfReport(kReport, c.runs.join(QLatin1Char('\n')));
        ASSERT_EQ(runs.size(), std::size_t(c.runs.size()));
        for (std::size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(runs[i].text, c.runs[qsizetype(i)]);
            EXPECT_EQ(runs[i].appended, c.appended[qsizetype(i)]);
            const auto inReports = [](const QString& name) { return name.isEmpty() ? name : kReports + name; };
            EXPECT_EQ(runs[i].results, inReports(c.results[qsizetype(i)]));
            EXPECT_EQ(runs[i].facts, inReports(c.facts[qsizetype(i)]));
        }
    }
}

namespace {

class model_AppendedRuns : public model::testing::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("Reports")));
    }
    QString report() const { return path(QStringLiteral("Reports/COND1.txt")); }
    QStringList reportsFolder() const {
        return QDir(path(QStringLiteral("Reports"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// Results of `points` points measured from `began`, 1 s apart, from 10 MHz.
RunResults measured(const QDateTime& began, int points) {
    RunResults r;
    for (int i = 0; i < points; ++i)
        r.addPoint({.at = {began.addSecs(i), double(i)},
                    .freq = 10.0f + float(i),
                    .level = -20.0f,
                    .readings = {{QStringLiteral("Forward"), QStringLiteral("dBm"), 30.0f}}});
    return r;
}

// The journal a run leaves of those results, the range of its sweep first.
QByteArray journalOf(const RunResults& r) {
    ResultsJournalRows rows;
    QByteArray bytes = ResultsJournalRows::range({{10, 30, {}}});
    for (const ResultPoint& p : r.points()) bytes += rows.point(p);
    return bytes;
}

}  // namespace

// The next run appended to a report takes the first number from 2 none of whose files is there (its results,
// facts, journal, or a report of that name, whatever the case of its letters): nothing is written over.
TEST_F(model_AppendedRuns, TheNextTakesTheFirstNumberNoneOfWhoseFilesIsThere) {
    struct Case {
        const char* name;
        QStringList there;  // in Reports
        int number;
    };
    const Case cases[] = {
        {"none there", {}, 2},
        {"its results", {"COND1 run 2.csv"}, 3},
        {"its facts", {"COND1 run 2.facts"}, 3},
        {"its journal", {"COND1 run 2.journal"}, 3},
        {"a report of that title", {"COND1 run 2.txt"}, 3},
        {"its results in other letters", {"cond1 RUN 2.CSV"}, 3},
        {"two runs appended", {"COND1 run 2.csv", "COND1 run 2.facts", "COND1 run 3.facts"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : reportsFolder()) QFile::remove(path(QStringLiteral("Reports/") + name));
        for (const QString& name : c.there) putFile(QStringLiteral("Reports/") + name, "x");
        const RunFileNames run = nextAppendedRun(report());
        EXPECT_EQ(run.appended, c.number);
        EXPECT_EQ(run.results, path(QStringLiteral("Reports/COND1 run %1.csv").arg(c.number)));
        EXPECT_EQ(run.facts, path(QStringLiteral("Reports/COND1 run %1.facts").arg(c.number)));
        EXPECT_EQ(run.journal, path(QStringLiteral("Reports/COND1 run %1.journal").arg(c.number)));
    }
}

// The run above an appended one is named by the files it has there; a run that names its own is not named again.
TEST_F(model_AppendedRuns, TheRunAboveIsNamedByTheFilesItHas) {
    putFile(QStringLiteral("Reports/COND1.csv"), "x");
    EXPECT_EQ(runAboveLine(report(), runText()), "The run above: its results \"COND1.csv\", no facts file");
    putFile(QStringLiteral("Reports/COND1.facts"), "x");
    EXPECT_EQ(runAboveLine(report(), runText()), "The run above: its results \"COND1.csv\", its facts \"COND1.facts\"");
    EXPECT_EQ(runAboveLine(report(), runText() + '\n' + runText(runFilesOf(report(), 2))), QString());
}

// A start keeps a journal by what the results there hold, never by how many entries they have: whole results
// that a kill left as a temporary, of another run of the title with more points, keep none of the journal's
// points, which are kept as that run's partial results; the same run's whole results make its journal go.
TEST_F(model_AppendedRuns, AStartKeepsAJournalByWhatTheResultsThereHoldNotByHowMany) {
    const QDateTime earlier(QDate(2026, 12, 16), QTime(9, 0, 0)), later(QDate(2026, 12, 16), QTime(11, 0, 0));
    struct Case {
        const char* name;
        RunResults whole;    // left as the temporary of "COND1.csv"
        RunResults journal;  // "COND1.journal"
        bool keptAsPartial;
    };
    const Case cases[] = {
        {"another run's whole results, more points", measured(earlier, 21), measured(later, 3), true},
        {"another run's whole results, as many points", measured(earlier, 3), measured(later, 3), true},
        {"the run's own whole results", measured(later, 3), measured(later, 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : reportsFolder()) QFile::remove(path(QStringLiteral("Reports/") + name));
        putFile(QStringLiteral("Reports/.COND1.csv.tmp-Ab12Cd"), resultsCsv(c.whole));
        putFile(QStringLiteral("Reports/COND1.journal"), journalOf(c.journal));
        keepRunsStoppedShort(path(QStringLiteral("Reports")));
        EXPECT_EQ(fileBytes(QStringLiteral("Reports/COND1.csv")), resultsCsv(c.whole));
        EXPECT_FALSE(exists(QStringLiteral("Reports/COND1.journal")));
        const QStringList partial =
            QDir(path(QStringLiteral("Reports"))).entryList({QStringLiteral("COND1 partial results *.csv")});
        ASSERT_EQ(partial.size(), c.keptAsPartial ? 1 : 0) << reportsFolder().join(QLatin1Char(' ')).toStdString();
        if (!c.keptAsPartial) continue;
        RunResults kept;
        ASSERT_TRUE(readResultsFile(path(QStringLiteral("Reports/") + partial.first()), kept));
        EXPECT_TRUE(holdsEveryEntry(kept, c.journal));
        EXPECT_EQ(kept.points(), c.journal.points());
    }
}

// A run appended to a report and stopped short: a start keeps its journal as that run's partial results in the
// results file its header names (every file the report names is there), and closes the report its lines are in
// (its last run), the report's first run and its files as they were; a start killed after keeping them, before
// the report was closed, is followed by one that closes it and keeps nothing twice.
TEST_F(model_AppendedRuns, AStartKeepsAnAppendedRunsJournalAndClosesItsReport) {
    const RunFileNames second = runFilesOf(report(), 2);
    const QString firstRun = runText();
    QString text = firstRun + '\n' + runText(second);
    text = text.left(text.lastIndexOf(QStringLiteral("End Test - Time:")));  // the appended run has no end yet
    putFile(QStringLiteral("Reports/COND1.txt"), text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toLatin1());
    const RunResults first = measured(QDateTime(QDate(2026, 12, 16), QTime(9, 0, 0)), 21);
    putFile(QStringLiteral("Reports/COND1.csv"), resultsCsv(first));
    const RunResults killed = measured(QDateTime(QDate(2026, 12, 16), QTime(11, 0, 0)), 3);
    putFile(QStringLiteral("Reports/COND1 run 2.journal"), journalOf(killed));
    EXPECT_EQ(reportOfAppendedRun(second.journal), report());

    for (const bool killedBeforeClosing : {false, true}) {
        SCOPED_TRACE(killedBeforeClosing ? "the start before killed before it closed the report" : "");
        if (killedBeforeClosing) {  // the partial results kept, the report not closed, the journal still there
            putFile(QStringLiteral("Reports/COND1.txt"), text.toLatin1());
            putFile(QStringLiteral("Reports/COND1 run 2.journal"), journalOf(killed));
        }
        const QStringList told = keepRunsStoppedShort(path(QStringLiteral("Reports")));
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().contains(
            QStringLiteral("its report %1 ends saying so").arg(QDir::toNativeSeparators(report()))))
            << told.first().toStdString();
        EXPECT_EQ(reportsFolder().filter(QStringLiteral("partial results")), QStringList());
        EXPECT_FALSE(QFileInfo::exists(second.journal));
        RunResults kept;
        ASSERT_TRUE(readResultsFile(second.results, kept));
        EXPECT_EQ(kept.points(), killed.points());
        EXPECT_EQ(fileBytes(QStringLiteral("Reports/COND1.csv")), resultsCsv(first));
        const QString now = files::readTextLines(report()).join(QLatin1Char('\n'));
        const std::vector<ReportRun> runs = runsOfReport(report(), now);
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].text, firstRun);
        EXPECT_TRUE(
            reportEndOf(runs[1].text).how.startsWith(QStringLiteral("Test stopped before its end at 12.000 MHz")))
            << runs[1].text.toStdString();
        EXPECT_EQ(runs[1].results, second.results);
        // every results file the report names is there
        static const QRegularExpression named(QStringLiteral("its (?:partial )?results \"([^\"]+)\""));
        for (auto it = named.globalMatch(now); it.hasNext();) {
            const QString file = it.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Reports/") + file))) << file.toStdString();
        }
    }
}

// The report an appended run's file belongs to: the report beside it that holds the appended run of its number.
TEST_F(model_AppendedRuns, AnAppendedRunsFileBelongsToTheReportThatHoldsThatRun) {
    const QString journal = runFilesOf(report(), 2).journal;
    EXPECT_EQ(reportOfAppendedRun(journal), QString()) << "no report";
    putFile(QStringLiteral("Reports/COND1.txt"), runText().toLatin1());
    EXPECT_EQ(reportOfAppendedRun(journal), QString()) << "a report of one run";
    putFile(QStringLiteral("Reports/COND1.txt"), (runText() + '\n' + runText(runFilesOf(report(), 3))).toLatin1());
    EXPECT_EQ(reportOfAppendedRun(journal), QString()) << "a report whose run appended is the third";
    putFile(QStringLiteral("Reports/COND1.txt"), (runText() + '\n' + runText(runFilesOf(report(), 2))).toLatin1());
    EXPECT_EQ(reportOfAppendedRun(journal), report());
    EXPECT_EQ(reportOfAppendedRun(path(QStringLiteral("Reports/COND1.journal"))), QString()) << "the report's own";
}
