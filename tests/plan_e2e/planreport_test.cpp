// The plan's report on its own (no bench): its summary's cells, however long what a step's retries or its
// failure say, stand on the cover's page within their column, read back with poppler; and a step's retry says
// what its earlier attempt did from what that attempt left on the disk (its results and its report kept aside,
// the state it left), naming its files by their names in Reports.
#include "shell/plan/planreport.h"
#include "model/results.h"
#include "model/testending.h"
#include "model/testplan.h"
#include "platform/files/fileio.h"
#include "shell/plan/planrunner.h"
#include "shell/tests/guitest.h"
#include "shell/tests/pdfreadback.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace tarvo::shell {
namespace {

using model::StepState;

class PlanReport : public testing::ShellGuiTest {
protected:
    void SetUp() override {
        ShellGuiTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Reports"))));
        plan.title = QStringLiteral("Two");
        plan.steps = {{model::App::Radiated,
                       model::PlanRun::Test,
                       QStringLiteral("Var/Front.tst"),
                       QStringLiteral("Cal 1.5 dB"),
                       QStringLiteral("one"),
                       {}},
                      {model::App::Radiated,
                       model::PlanRun::Test,
                       QStringLiteral("Var/Front.tst"),
                       QStringLiteral("Cal 1.5 dB"),
                       QStringLiteral("two"),
                       {}}};
    }
    QString report() const { return path(QStringLiteral("Reports/Two - one.txt")); }
    QString reports() const { return path(QStringLiteral("Reports")); }
    // Results of three points at 10, 20 and 30 MHz and, when `end` is given, the end event the run wrote
    // (after a "Not tested" for a test that stopped short).
    static model::RunResults results(const QString& end = {}, const QString& untested = {}) {
        model::RunResults r;
        for (const float mhz : {10.0f, 20.0f, 30.0f})
            r.addPoint({{}, mhz, -20.0f, {{"Field", "V/m", 10.0f}}, model::LevellingOutcome::InTolerance});
        if (!untested.isEmpty()) r.addEvent({{}, model::kNotTestedEvent, 30.0f, {}, untested});
        if (!end.isEmpty()) r.addEvent({{}, model::kEndEvent, 30.0f, {}, end});
        return r;
    }
    // A file of the attempt in Reports: its results, or its report's text; its path.
    QString laid(const QString& name, const model::RunResults& r) const {
        const QString file = path(QStringLiteral("Reports/") + name);
        EXPECT_TRUE(model::writeResultsCsv(r, file));
        return file;
    }
    QString laid(const QString& name, const QString& text) const {
        const QString file = path(QStringLiteral("Reports/") + name);
        EXPECT_TRUE(files::writeFileWhole(file, text.toLatin1()));
        return file;
    }

    model::TestPlan plan;
};

const QString kStamp = QStringLiteral("2026-12-16 18-37-24");

// The journal of a run over 10 to 40 MHz that recorded these results, as it stands on the disk.
QByteArray journalOf(const model::RunResults& r) {
    model::ResultsJournalRows rows;
    QByteArray bytes = model::ResultsJournalRows::range({{10, 40, {}}});
    for (const model::ResultPoint& p : r.points()) bytes += rows.point(p);
    return bytes;
}
QString kept(const QString& extension) { return QStringLiteral("Two - one earlier attempt ") + kStamp + extension; }

// A test's report of one run: its header, a line, and the end block the run (or the start after its program
// ended mid-run) wrote, when `how` is given: "" for a run that finished.
QString reportText(const std::optional<QStringList>& how) {
    const QString run = QStringLiteral("IEC 61000-4-3") + model::kReportHeaderMark + QStringLiteral(" \r\n") +
                        QStringLiteral("  10.000 MHz  -20.00 dBm  10.00 V/m\r\n");
    return how ? run + model::reportEndBlock(QDateTime::currentDateTime(), 125, *how, false) + QStringLiteral("\r\n")
               : run;
}

// What the retry of a step says its earlier attempt did, by what it left kept aside: its results (whole, or
// stopped short by how they end), else its report (closed by the start after a program that ended mid-run,
// by the run that ended, or never), nothing that says; a failed attempt by what ended it. Its files are
// named by their names in Reports, never by the folder.
TEST_F(PlanReport, ARetrySaysWhatTheEarlierAttemptDidByWhatItLeft) {
    const QString finished = model::kTestFinished;
    const QString aborted = QStringLiteral("Test aborted by the operator at 14.568 MHz");
    const QString killed =
        model::runEndLine({model::TestEndKind::ProgramEnded, 14.568f,
                           model::programEndedReason(QStringLiteral("Two - one partial results ") + kStamp + ".csv")},
                          QStringLiteral("Test"));
    const QString untested = QStringLiteral("14.568 MHz to 30.000 MHz");
    const QString beforeFirstPoint = QStringLiteral(
        "Test stopped before its end at 10.000 MHz: the program ended before its first point (killed, crashed or "
        "its power cut)");
    struct Case {
        const char* name;
        StepState state;
        std::optional<model::RunResults> keptResults;  // the attempt's results, kept aside whole
        std::optional<QString> keptReport;             // its report, kept aside
        QString said;                                  // the retry, before the files it names
        // the partial results the start after the attempt kept beside the step's report, written after the
        // attempt began (or, `keptBefore`, before: an earlier attempt's)
        std::optional<model::RunResults> partialResults{};
        bool keptBefore = false;
        QByteArray keptJournal{};  // its results journal, kept aside (no start has kept it yet)
    };
    const QString markedDone = QStringLiteral(
        "its sweep ended whole, but the program stopped before the step was "
        "marked done");
    const Case cases[] = {
        {"killed while marked done", StepState::Running, results(finished), reportText(QStringList{}), markedDone},
        {"an earlier run of the plan, or a test of its title", StepState::Waiting, results(finished),
         reportText(QStringList{}), QStringLiteral("its sweep ended whole")},
        {"aborted by hand", StepState::Waiting, results(aborted, untested), reportText(QStringList{aborted}),
         QStringLiteral("it stopped short: Test aborted by the operator at 14.568 MHz. Not tested: 14.568 MHz to "
                        "30.000 MHz.")},
        {"killed mid-sweep, its report closed by the next start", StepState::Running, std::nullopt,
         reportText(QStringList{killed, model::kNotTestedEvent + QStringLiteral(": ") + untested}),
         QStringLiteral("it stopped short: ") + killed + QStringLiteral(". Not tested: ") + untested +
             QStringLiteral(".")},
        {"killed after its report's end, before its results", StepState::Running, std::nullopt,
         reportText(QStringList{}), markedDone},
        {"killed mid-sweep, its report never closed", StepState::Running, std::nullopt, reportText(std::nullopt),
         QStringLiteral("it stopped short: Test stopped before its end: its report has no end, the program ended "
                        "during the test (killed, crashed or its power cut).")},
        {"killed before its report's header reached the disk", StepState::Running, std::nullopt, QString(),
         QStringLiteral("it stopped short; nothing it left says where")},
        {"failed", StepState::Failed, results(aborted), reportText(QStringList{aborted}),
         QStringLiteral("The run did not start.")},
        {"killed mid-sweep, its report cut, its points kept by the next start", StepState::Running, std::nullopt,
         reportText(std::nullopt).left(12),
         QStringLiteral("it stopped short: ") + killed + QStringLiteral(". Not tested: ") + untested +
             QStringLiteral("."),
         results(killed, untested)},
        {"killed mid-sweep, its report cut, the partial results an earlier attempt's", StepState::Running, std::nullopt,
         reportText(std::nullopt).left(12), QStringLiteral("it stopped short; nothing it left says where"),
         results(killed, untested), true},
        {"killed before its first point, its report closed by the next start", StepState::Running, std::nullopt,
         reportText(
             QStringList{beforeFirstPoint, model::kNotTestedEvent + QStringLiteral(": 10.000 MHz to 30.000 MHz")}),
         QStringLiteral("it stopped short: ") + beforeFirstPoint +
             QStringLiteral(". Not tested: 10.000 MHz to 30.000 MHz.")},
        {"killed mid-sweep, its report cut, its journal no start kept", StepState::Running, std::nullopt,
         reportText(std::nullopt).left(12),
         QStringLiteral("it stopped short: Test stopped before its end at 30.000 MHz: the program ended after the "
                        "last point measured (killed, crashed or its power cut); its points are kept in its "
                        "results journal \"") +
             kept(".journal") + QStringLiteral("\". Not tested: above 30.000 MHz to 40.000 MHz."),
         std::nullopt, false, journalOf(results())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : QDir(reports()).entryList(QDir::Files)) QFile::remove(reports() + '/' + name);
        QStringList left;
        QStringList names;
        if (c.keptReport) {
            left << laid(kept(".txt"), *c.keptReport);
            names << kept(".txt");
        }
        if (c.keptResults) {
            left << laid(kept(".csv"), *c.keptResults);
            names << kept(".csv");
        }
        if (!c.keptJournal.isEmpty()) {
            left << laid(kept(".journal"), QString::fromLatin1(c.keptJournal));
            names << kept(".journal");
        }
        model::StepProgress before;
        before.state = c.state;
        before.started = QDateTime::currentDateTime().addSecs(c.keptBefore ? 3600 : -3600);
        if (c.partialResults) laid(QStringLiteral("Two - one partial results ") + kStamp + ".csv", *c.partialResults);
        if (c.state == StepState::Failed) before.why = QStringLiteral("The run did not start.");
        const QString said = earlierAttemptText(before, left, report());
        const QString expected =
            QStringLiteral("%1 (its files kept aside as %2)").arg(c.said, names.join(QStringLiteral(", ")));
        EXPECT_EQ(said, expected) << said.toStdString();
        EXPECT_FALSE(said.contains(reports())) << said.toStdString();
    }
}

// A step retried after a kill and one failed with a long fault: the summary's cells are broken into lines
// within their columns on the cover's page (portrait), every word of the retry there, both files kept aside
// named whole, no word past the page's edge, the table set whole (never in parts).
TEST_F(PlanReport, TheSummarysCellsStandWithinTheCoversPageWhateverTheRetriesSay) {
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "pdftotext is not installed";
    model::PlanState state = model::freshState(plan);
    state.steps[0].state = StepState::Done;
    state.steps[0].verdict = model::StepNotMonitored;
    state.steps[0].started = QDateTime::currentDateTime();
    state.steps[0].ended = state.steps[0].started.addSecs(60);
    state.steps[0].retried = {
        QStringLiteral("its sweep ended whole, but the program stopped before the step was marked done (its files "
                       "kept aside as %1, %2, %3)")
            .arg(kept(".txt"), kept(".csv"), kept(".facts")),
        QStringLiteral("The run did not start: The test does not start: its report \"/lab/Reports/Two - one.txt\" "
                       "cannot be written in the folder \"/lab/Reports\": Disk full - 61.")};
    state.steps[1].state = StepState::Failed;
    state.steps[1].why = QStringLiteral(
        "The run did not write all its files: the results \"/lab/Reports/Two - two.csv\" were not written: No space "
        "left on device; the report \"/lab/Reports/Two - two.txt\" lost its lines");
    const QString pdf = writePlanReport(plan, state);
    ASSERT_FALSE(pdf.isEmpty());

    // the cover's pages: those before the closing page, each a portrait page, no word past its edge
    std::vector<pdfreadback::Page> pages = pdfreadback::pages(pdf);
    ASSERT_GE(pages.size(), 2u);
    pages.pop_back();
    auto onTheCover = [&pages](const QString& word) {
        return std::any_of(pages.begin(), pages.end(), [&word](const pdfreadback::Page& p) { return p.has(word); });
    };
    ASSERT_TRUE(onTheCover(QStringLiteral("Summary")));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_LT(pages[i].size.width(), pages[i].size.height()) << "page " << i + 1 << " is no portrait page";
        EXPECT_TRUE(pages[i].outside().isEmpty()) << pages[i].outside().join(" ").toStdString() << " on page " << i + 1;
    }
    const QList<QStringList> rows = planSummaryRows(plan, state);
    for (const QString& cell : {rows[0].last(), rows[1][2]})
        for (const QString& word : cell.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            EXPECT_TRUE(onTheCover(word)) << word.toStdString() << " is not on the cover";
    // each file kept aside named whole: its name's last word with its extension (and what the cell says after it)
    for (const char* word : {"18-37-24.txt,", "18-37-24.csv,", "18-37-24.facts);"})
        EXPECT_TRUE(onTheCover(QLatin1String(word))) << word;
    const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_FALSE(text.contains(QStringLiteral("Columns, part"))) << text.left(3000).toStdString();
}

// The facts of a step's run: a radiated closed loop of the older procedure, or a test from a level table made
// by a calibration of that date.
model::TestFacts closedLoopFacts() {
    model::TestFacts f;
    f.application = QStringLiteral("radiated");
    f.standard = QStringLiteral("801-03-84");
    f.method = QStringLiteral("IEC 61000-4-3 radiated field");
    f.levelling = model::kLevelledInClosedLoop;
    return f;
}
model::TestFacts tableFacts(const QString& table, const QString& made,
                            const QString& standard = QStringLiteral("IEC 61000-4-6")) {
    model::TestFacts f;
    f.application = QStringLiteral("conducted");
    f.standard = standard;
    f.method = QStringLiteral("IEC 61000-4-6 conducted test level");
    f.levelling = model::kLevelledFromTables;
    f.calibrationTable = table;
    f.calibrationMade = made;
    return f;
}

// What the first page's items table states of an item: the words of the "Stated" column from its row to the next
// item's, in reading order.
QString itemStated(const pdfreadback::Page& page, const QString& item, const QString& nextItem) {
    auto top = [&](const QString& words) -> std::optional<double> {
        const QStringList w = words.split(QLatin1Char(' '));
        for (std::size_t i = 0; i + w.size() <= page.words.size(); ++i) {
            bool all = true;
            for (qsizetype j = 0; j < w.size() && all; ++j) all = page.words[i + std::size_t(j)].text == w[j];
            if (all) return page.words[i].box.top();
        }
        return std::nullopt;
    };
    const auto stated = std::find_if(page.words.begin(), page.words.end(),
                                     [](const pdfreadback::Word& w) { return w.text == QLatin1String("Stated"); });
    const std::optional<double> from = top(item), to = top(nextItem);
    if (stated == page.words.end() || !from || !to) return {};
    std::vector<pdfreadback::Word> cell;
    for (const pdfreadback::Word& w : page.words)
        if (w.box.left() >= stated->box.left() - 1 && w.box.top() >= *from - 1 && w.box.top() < *to - 1)
            cell.push_back(w);
    std::stable_sort(cell.begin(), cell.end(), [](const pdfreadback::Word& a, const pdfreadback::Word& b) {
        return std::abs(a.box.top() - b.box.top()) > 1 ? a.box.top() < b.box.top() : a.box.left() < b.box.left();
    });
    QStringList text;
    for (const pdfreadback::Word& w : cell) text << w.text;
    return text.join(QLatin1Char(' '));
}

// The plan's first page states each step's method and calibration where its steps differ ("step 1: ..."), with
// each table's date, and once where every step's is the same: a closed loop beside a table in either order, two
// tables, one table twice; a step the operator skipped states nothing, and each step that ran is named by its own
// number in the plan. The plan's facts keep the standard and the calibration only where every step's is the same.
TEST_F(PlanReport, TheFirstPageStatesEachStepsMethodAndCalibrationOrWhatHoldsForEvery) {
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "pdftotext is not installed";
    const model::TestFacts loop = closedLoopFacts();
    const model::TestFacts table10 = tableFacts(QStringLiteral("tabc_10.FCT"), QStringLiteral("2026-12-01 10:00"));
    const model::TestFacts tableB = tableFacts(QStringLiteral("tabc_B.FCT"), QStringLiteral("2026-12-02 11:30"));
    const model::TestFacts tableB2 =
        tableFacts(QStringLiteral("tabc_B.FCT"), QStringLiteral("2026-12-02 11:30"), QStringLiteral("ISO 11452-4"));
    struct Case {
        const char* name;
        std::vector<std::optional<model::TestFacts>> steps;  // none: a step the operator skipped
        const char* method;
        const char* calibration;
    };
    const Case cases[] = {
        {"a closed loop, then a table",
         {loop, table10},
         "step 1: (settings: 801-03-84) step 2: (settings: IEC 61000-4-6)",
         "step 1: none (levelled in closed loop) step 2: tabc_10.FCT of 2026-12-01 10:00"},
        {"a table, then a closed loop",
         {table10, loop},
         "step 1: (settings: IEC 61000-4-6) step 2: (settings: 801-03-84)",
         "step 1: tabc_10.FCT of 2026-12-01 10:00 step 2: none (levelled in closed loop)"},
        {"two tables",
         {table10, tableB},
         "(settings: IEC 61000-4-6)",
         "step 1: tabc_10.FCT of 2026-12-01 10:00 step 2: tabc_B.FCT of 2026-12-02 11:30"},
        {"one table twice", {table10, table10}, "(settings: IEC 61000-4-6)", "tabc_10.FCT of 2026-12-01 10:00"},
        {"step 1 skipped, then two tables by two standards",
         {std::nullopt, table10, tableB2},
         "step 2: (settings: IEC 61000-4-6) step 3: (settings: ISO 11452-4)",
         "step 2: tabc_10.FCT of 2026-12-01 10:00 step 3: tabc_B.FCT of 2026-12-02 11:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : QDir(reports()).entryList(QDir::Files)) QFile::remove(reports() + '/' + name);
        model::TestPlan p = plan;
        p.steps.resize(c.steps.size(), plan.steps.back());
        for (std::size_t i = 0; i < p.steps.size(); ++i) p.steps[i].title = QStringLiteral("step %1").arg(i + 1);
        model::PlanState state = model::freshState(p);
        for (std::size_t i = 0; i < state.steps.size(); ++i) {
            model::StepProgress& progress = state.steps[i];
            if (!c.steps[i]) {
                progress.state = StepState::Skipped;
                continue;
            }
            progress.state = StepState::Done;
            progress.verdict = model::StepNotMonitored;
            progress.started = QDateTime::currentDateTime();
            progress.ended = progress.started.addSecs(60);
            progress.report = path(QStringLiteral("Reports/Two - %1.txt").arg(p.steps[i].title));
            ASSERT_TRUE(files::writeFileWhole(progress.report, reportText(QStringList{}).toLatin1()));
            ASSERT_TRUE(model::writeTestFacts(*c.steps[i], model::testFactsPath(progress.report)));
        }
        const QString pdf = writePlanReport(p, state);
        ASSERT_FALSE(pdf.isEmpty());
        const std::vector<pdfreadback::Page> pages = pdfreadback::pages(pdf);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(itemStated(pages[0], QStringLiteral("Method"), QStringLiteral("Item tested")).toStdString(),
                  c.method);
        EXPECT_EQ(itemStated(pages[0], QStringLiteral("Calibration used"), QStringLiteral("Operator")).toStdString(),
                  c.calibration);

        const model::TestFactsRead kept = model::readTestFacts(path(QStringLiteral("Reports/Two.facts")));
        ASSERT_TRUE(kept.found && kept.problem.isEmpty()) << kept.problem.toStdString();
        std::vector<model::TestFacts> ran;
        for (const std::optional<model::TestFacts>& f : c.steps)
            if (f) ran.push_back(*f);
        const bool sameCalibration = !QLatin1String(c.calibration).startsWith(QLatin1String("step"));
        const bool sameStandard = !QLatin1String(c.method).startsWith(QLatin1String("step"));
        EXPECT_EQ(kept.facts.calibrationTable, sameCalibration ? ran.front().calibrationTable : QString());
        EXPECT_EQ(kept.facts.levelling, sameCalibration ? ran.front().levelling : QString());
        EXPECT_EQ(kept.facts.standard, sameStandard ? ran.front().standard : QString());
    }
}

}  // namespace
}  // namespace tarvo::shell
