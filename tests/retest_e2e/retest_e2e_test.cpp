// A test run again under its title with its report kept (the question "Would you like to cancel the old
// file?" answered No), through the real windows on the simulated bench: the report holds both runs' lines,
// each run's points are in a results file the report names where that run's lines are and its facts in a
// facts file of its own, the first run's files as the first run left them; and the PDF of that report states
// each run's own date and time, deviations, how it ended, results and statement, never one run's over both,
// the report editor's and the issued one too.
#include "model/results.h"
#include "model/testending.h"
#include "model/testfacts.h"
#include "platform/files/fileio.h"
#include "platform/forms/clock.h"
#include "shell/editor.h"
#include "shell/issue.h"
#include "shell/pdfjob.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "tests/retest_e2e/runparts.h"
#include "tests/runbenches/runbench.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextCursor>
#include <QTextEdit>

#include <map>

#include <gtest/gtest.h>

namespace tarvo::runbenches {
namespace {

using retest::holdsEventAt;
using retest::namedIn;
using retest::resultRowsIn;
using retest::runPartsOf;
using retest::runTextsOf;

const QString kOldFileQuestion = QStringLiteral("Would you like to cancel the old file?");

struct ReTestCase {
    App app;
    int runs;          // the runs under the title, each after the one before its end
    bool lastAborted;  // the last run aborted by the operator at its third point
    const char* name;
};

// What a run left: its points and events as the run held them (as its results file writes them), the facts
// typed for it.
struct RunLeft {
    model::RunResults results;
    QString deviation;  // typed in its test information
};

// The same points, each as its results file keeps it (its time, frequency, level and readings).
::testing::AssertionResult samePoints(const model::RunResults& read, const model::RunResults& measured) {
    if (read.points().size() != measured.points().size())
        return ::testing::AssertionFailure() << read.points().size() << " points of " << measured.points().size();
    for (std::size_t i = 0; i < read.points().size(); ++i)
        if (read.points()[i] != measured.points()[i])
            return ::testing::AssertionFailure() << "point " << i << " at " << read.points()[i].freq << " MHz differs";
    return ::testing::AssertionSuccess();
}

// The time of a run's "End" event, as the PDF's events give it (HH:mm:ss).
QString endTimeOf(const model::RunResults& r) {
    for (const model::ResultEvent& e : r.events())
        if (e.kind == model::kEndEvent) return e.at.time.toString(QStringLiteral("HH:mm:ss"));
    return {};
}

class ReTestUnderItsTitle : public WholeRunCases<ReTestCase> {
protected:
    QString told() const { return bench_->messages().join(QStringLiteral(" | ")); }
    // One run of the test under the bench's title, its deviation typed in its test information; what it left.
    RunLeft runOnce(int run, bool aborted) {
        RunBench& b = *bench_;
        const QString deviation = QStringLiteral("Run %1: the EUT cable re-routed along the ground plane").arg(run);
        b.whileInformationOpen = [this, deviation] {
            shown_ = shell::existingInfoUi()->textBox(QStringLiteral("tbDeviations"))->text();
            shell::existingInfoUi()->textBox(QStringLiteral("tbDeviations"))->setText(deviation);
        };
        EXPECT_TRUE(b.begin(RunKind::Test)) << told().toStdString();
        if (aborted) {
            EXPECT_TRUE(b.runUntil([this] { return retest::measuredSince(lastEnd_, 3); })) << told().toStdString();
            b.abortByOperator(RunKind::Test);
        }
        EXPECT_TRUE(b.runToRest() && b.idle()) << told().toStdString();
        lastEnd_ = model::theResults().events().back().at.time;
        Clock::instance().sleepMs(2000);  // the lab's pause before the next run
        model::RunResults asWritten;
        EXPECT_TRUE(model::parseResultsCsv(model::resultsCsv(model::theResults()), asWritten));
        return {asWritten, deviation};
    }
    QDateTime lastEnd_;  // the end of the run before
    QString shown_;      // the deviations the run's test information showed before they were typed
};

TEST_P(ReTestUnderItsTitle, KeepsEveryRunsPointsAndFactsAndThePdfStatesEachRunsOwn) {
    const ReTestCase& c = GetParam();
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(RunKind::Test));
    b.boxes().whenText(kOldFileQuestion).answer(vbNo);  // the old file kept: the new data appended
    std::vector<RunLeft> left{runOnce(1, false)};
    ASSERT_FALSE(HasFailure());
    const QString report = shell::lastRun().reportPath;
    ASSERT_FALSE(report.isEmpty());
    const QStringList firstFiles{model::fileBesideReport(report, QStringLiteral("csv")), model::testFactsPath(report)};
    std::vector<std::optional<QByteArray>> firstBytes;
    for (const QString& f : firstFiles) firstBytes.push_back(files::readFileWhole(f));
    for (int run = 2; run <= c.runs; ++run) {
        left.push_back(runOnce(run, c.lastAborted && run == c.runs));
        ASSERT_FALSE(HasFailure());
        // the test information starts from the facts of the title's last run
        EXPECT_EQ(shown_, left[std::size_t(run - 2)].deviation) << "run " << run;
    }
    EXPECT_EQ(b.messages().filter(kOldFileQuestion).size(), c.runs - 1) << told().toStdString();
    ASSERT_EQ(shell::lastRun().reportPath, report);

    // the first run's files as it left them
    for (qsizetype i = 0; i < firstFiles.size(); ++i)
        EXPECT_EQ(files::readFileWhole(firstFiles[i]), firstBytes[std::size_t(i)]) << firstFiles[i].toStdString();

    // each run's lines in the report, in order, naming its results and facts; each file holding that run's own
    const QStringList runs = runTextsOf(files::readTextLines(report).join(QLatin1Char('\n')));
    ASSERT_EQ(runs.size(), c.runs);
    QSet<QString> named;
    for (int i = 0; i < c.runs; ++i) {
        SCOPED_TRACE(QStringLiteral("run %1").arg(i + 1).toStdString());
        const QString results = namedIn(runs[i], QStringLiteral("its results"), report);
        const QString facts = namedIn(runs[i], QStringLiteral("its facts"), report);
        ASSERT_FALSE(results.isEmpty()) << "its results are named nowhere in its lines:\n" << runs[i].toStdString();
        ASSERT_FALSE(facts.isEmpty()) << runs[i].toStdString();
        named << results << facts;
        model::RunResults read;
        ASSERT_TRUE(model::readResultsFile(results, read)) << results.toStdString();
        EXPECT_TRUE(samePoints(read, left[std::size_t(i)].results)) << results.toStdString();
        EXPECT_TRUE(model::holdsEveryEntry(read, left[std::size_t(i)].results)) << results.toStdString();
        const model::TestFactsRead f = model::readTestFacts(facts);
        ASSERT_TRUE(f.found && f.problem.isEmpty()) << facts.toStdString() << " " << f.problem.toStdString();
        EXPECT_EQ(f.facts.deviations, left[std::size_t(i)].deviation);
        EXPECT_TRUE(runs[i].contains(QStringLiteral("Time: ") + f.facts.testTime)) << "the facts of another run";
    }
    EXPECT_EQ(named.size(), 2 * c.runs) << "two runs name one file";
    EXPECT_EQ(model::readTestFacts(firstFiles[1]).facts.deviations, left.front().deviation);

    // the PDF of the report: each run's part states its own facts and results
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
    const QString pdf = shell::savePdfReportOf(report);
    ASSERT_FALSE(pdf.isEmpty()) << told().toStdString();
    const QStringList words = runPartsOf(pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, "-"}), c.runs);
    const QStringList layout =
        runPartsOf(pdfreadback::tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, "-"}), c.runs);
    ASSERT_EQ(words.size(), c.runs);
    ASSERT_EQ(layout.size(), c.runs);
    for (int i = 0; i < c.runs; ++i) {
        SCOPED_TRACE(QStringLiteral("run %1").arg(i + 1).toStdString());
        const QString part = words[i].simplified();
        const RunLeft& run = left[std::size_t(i)];
        const model::TestFacts f = model::readTestFacts(namedIn(runs[i], QStringLiteral("its facts"), report)).facts;
        EXPECT_TRUE(part.contains(QStringLiteral("Date of test ") + f.testDate + QLatin1Char(' ') + f.testTime))
            << part.left(3000).toStdString();
        EXPECT_TRUE(part.contains(QStringLiteral("Deviations from the method ") + run.deviation))
            << part.left(3000).toStdString();
        const bool aborted = c.lastAborted && i + 1 == c.runs;
        EXPECT_EQ(part.contains(QStringLiteral("How the test ended Test aborted by the operator at ")), aborted);
        EXPECT_EQ(part.contains(QStringLiteral("No statement of conformity: the test did not run to its end")),
                  aborted);
        EXPECT_GE(run.results.points().size(), 3u);
        EXPECT_EQ(resultRowsIn(layout[i]), int(run.results.points().size()));
        EXPECT_TRUE(holdsEventAt(layout[i], endTimeOf(run.results))) << "its end";
        for (int j = 0; j < c.runs; ++j) {
            if (j == i) continue;
            EXPECT_FALSE(part.contains(left[std::size_t(j)].deviation)) << "run " << j + 1 << "'s deviation";
            EXPECT_FALSE(holdsEventAt(layout[i], endTimeOf(left[std::size_t(j)].results)))
                << "run " << j + 1 << "'s end";
        }
    }

    // the report editor's PDF of the report as edited: a line typed at its end is in the last run's part
    shell::EditorWindow editor;
    editor.ShowDataFile(report);
    QTextCursor end = editor.editor()->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("\nChecked by J. Smith."));
    ASSERT_TRUE(editor.SavePdfReport());
    shell::waitForPdfReport();
    const QStringList edited = runPartsOf(pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, "-"}), c.runs);
    ASSERT_EQ(edited.size(), c.runs);
    for (int i = 0; i < c.runs; ++i) {
        EXPECT_EQ(edited[i].contains(QStringLiteral("Checked by J. Smith.")), i + 1 == c.runs) << "run " << i + 1;
        EXPECT_TRUE(edited[i].simplified().contains(left[std::size_t(i)].deviation)) << "run " << i + 1;
    }
    editor.close();

    // issued, each run's items state the report's one number and that it is issued
    const shell::Issued issued = shell::issueReport(report);
    ASSERT_FALSE(issued.number.isEmpty()) << issued.problem.toStdString();
    const QStringList issuedParts =
        runPartsOf(pdfreadback::tool(QStringLiteral("pdftotext"), {issued.pdfPath, "-"}), c.runs);
    ASSERT_EQ(issuedParts.size(), c.runs);
    for (int i = 0; i < c.runs; ++i)
        EXPECT_TRUE(
            issuedParts[i].simplified().contains(QStringLiteral("Report number %1 Status issued").arg(issued.number)))
            << "run " << i + 1 << "\n"
            << issuedParts[i].left(1500).toStdString();
}

const ReTestCase kCases[] = {
    {App::Conducted, 2, false, "ConductedTwoRuns"},
    {App::Conducted, 3, true, "ConductedThreeRunsTheLastAborted"},
    {App::Radiated, 2, true, "RadiatedTwoRunsTheSecondAborted"},
};

INSTANTIATE_TEST_SUITE_P(Windows, ReTestUnderItsTitle, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The names around appended runs: a report started anew (the question answered Yes) keeps the files of the runs
// appended to it aside, so the run appended next to the new report is its run 2, named so in its file as in the
// report, every file the report names there; and a new test whose title names an appended run's files
// ("<title> run 2", a title a lab types for a second run) is refused before it writes anything.
struct AppendedNamesCase {
    App app;
    const char* name;
};

class AppendedRunNames : public WholeRunCases<AppendedNamesCase> {
protected:
    QString told() const { return bench_->messages().join(QStringLiteral(" | ")); }
    // One test to its end, the old file's question answered `answer`; the points it measured, as its results file
    // writes them.
    std::vector<model::ResultPoint> runOnce(int answer) {
        oldFile_->answer(answer);
        EXPECT_TRUE(bench_->begin(RunKind::Test)) << told().toStdString();
        EXPECT_TRUE(bench_->runToRest() && bench_->idle()) << told().toStdString();
        Clock::instance().sleepMs(2000);  // the lab's pause before the next run
        model::RunResults asWritten;
        EXPECT_TRUE(model::parseResultsCsv(model::resultsCsv(model::theResults()), asWritten));
        return asWritten.points();
    }
    // The files in `dir` and their bytes.
    static std::map<QString, QByteArray> filesIn(const QDir& dir) {
        std::map<QString, QByteArray> out;
        for (const QString& file : dir.entryList(QDir::Files)) out[file] = *files::readFileWhole(dir.filePath(file));
        return out;
    }
    // Every file the report's lines name ("its results "X"", "its facts "X"", "its partial results "X"").
    static QStringList filesNamedIn(const QString& report) {
        QStringList named;
        static const QRegularExpression file(QStringLiteral("its (?:partial )?(?:results|facts) \"([^\"]+)\""));
        const QString text = files::readTextLines(report).join(QLatin1Char('\n'));
        for (auto it = file.globalMatch(text); it.hasNext();)
            named << QFileInfo(report).absolutePath() + QLatin1Char('/') + it.next().captured(1);
        return named;
    }
    ScriptedDialogs::Rule* oldFile_ = nullptr;
};

TEST_P(AppendedRunNames, TheRunAppendedToAReportStartedAnewIsItsRunTwo) {
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(RunKind::Test));
    oldFile_ = &b.boxes().whenText(kOldFileQuestion);
    runOnce(vbNo);
    const QString report = shell::lastRun().reportPath;
    ASSERT_FALSE(report.isEmpty());
    const QString title = QFileInfo(report).completeBaseName();
    runOnce(vbNo);  // run 2 appended
    const QString run2 = QFileInfo(report).absolutePath() + QLatin1Char('/') + title + QStringLiteral(" run 2");
    const std::optional<QByteArray> oldRun2 = files::readFileWhole(run2 + QStringLiteral(".csv"));
    ASSERT_TRUE(oldRun2);
    runOnce(vbYes);  // the report started anew
    const std::vector<model::ResultPoint> appended = runOnce(vbNo);
    ASSERT_FALSE(HasFailure());

    const QString text = files::readTextLines(report).join(QLatin1Char('\n'));
    const QStringList runs = runTextsOf(text);
    ASSERT_EQ(runs.size(), 2) << text.toStdString();
    EXPECT_TRUE(runs[1].contains(QStringLiteral("Appended run 2: "))) << runs[1].toStdString();
    EXPECT_EQ(namedIn(runs[1], QStringLiteral("its results"), report), run2 + QStringLiteral(".csv"));
    model::RunResults read;
    ASSERT_TRUE(model::readResultsFile(run2 + QStringLiteral(".csv"), read));
    EXPECT_EQ(read.points(), appended);
    for (const QString& file : filesNamedIn(report)) EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    // the old report's run 2, kept aside as it was
    const QStringList aside =
        QDir(QFileInfo(report).absolutePath())
            .entryList({title + QStringLiteral(" run 2 of a report started anew *")}, QDir::Files);
    ASSERT_EQ(aside.size(), 2) << aside.join(QStringLiteral(", ")).toStdString();
    for (const QString& file : aside) {
        if (file.endsWith(QStringLiteral(".csv"))) {
            EXPECT_EQ(files::readFileWhole(QFileInfo(report).absolutePath() + QLatin1Char('/') + file), oldRun2);
        }
    }
}

TEST_P(AppendedRunNames, ATitleNamingAnAppendedRunsFilesWritesNothing) {
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(RunKind::Test));
    oldFile_ = &b.boxes().whenText(kOldFileQuestion);
    runOnce(vbNo);
    const QString report = shell::lastRun().reportPath;
    ASSERT_FALSE(report.isEmpty());
    runOnce(vbNo);  // run 2 appended
    ASSERT_FALSE(HasFailure());
    const QDir dir(QFileInfo(report).absolutePath());
    const QString secondRun = QFileInfo(report).completeBaseName() + QStringLiteral(" run 2");
    const std::map<QString, QByteArray> before = filesIn(dir);

    // the operator types the title of the second run, then, refused, the test's own
    b.whileInformationOpen = [&] {
        shell::InfoDialog* info = shell::existingInfoUi();
        info->textBox(QStringLiteral("tbTitle"))->setText(secondRun);
        info->textBox(QStringLiteral("tbEUT"))->setText(QStringLiteral("EUT 1"));
        info->textBox(QStringLiteral("tbOperator"))->setText(QStringLiteral("Lab"));
        info->find(QStringLiteral("cmdDone"))->fire(Event::Click);
        EXPECT_EQ(shell::existingInfoUi(), info) << "the test started";
        EXPECT_TRUE(told().contains(
            QStringLiteral("The title \"%1\" names the files of a run appended to the report").arg(secondRun)))
            << told().toStdString();
        EXPECT_TRUE(filesIn(dir) == before) << "a file written";
    };
    runOnce(vbNo);  // under its own title: run 3 appended
    b.whileInformationOpen = nullptr;
    const std::map<QString, QByteArray> after = filesIn(dir);
    for (const char* ext : {".csv", ".facts"}) {
        const QString file = secondRun + QLatin1String(ext);
        ASSERT_TRUE(before.count(file) && after.count(file)) << file.toStdString();
        EXPECT_TRUE(after.at(file) == before.at(file)) << file.toStdString() << " written over";
    }
    EXPECT_FALSE(after.count(secondRun + QStringLiteral(".txt")));
}

const AppendedNamesCase kNamesCases[] = {{App::Conducted, "Conducted"}};

INSTANTIATE_TEST_SUITE_P(Windows, AppendedRunNames, ::testing::ValuesIn(kNamesCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::runbenches
