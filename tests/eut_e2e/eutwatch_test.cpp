// The EUT watched through the tests of the three applications, end to end on the simulated bench, the
// EUT itself in the test process (fakeeut.h) behind the run's channel:
// - a threshold search finds, at each weak frequency and only there, the last level at which the EUT works
//   within one fine step under its threshold; the row records NOGO with the threshold, the report one
//   line, and the run goes on at the next point's own level;
// - an EUT that does not work before any disturbance stops the start, RF never on;
// - a channel that fails mid-run stops the run as a meter's fault does, the rows so far kept;
// - at the floor, Retry (the EUT reset) searches again from the point's level and Ignore skips the
//   frequency with the field at the least level: the field there never goes back above what the search
//   left, the next point's level goes out at the next frequency, the row keeps its own level and readings;
//   the Ignore and the floor, under which the threshold lies, are in the row, the report, the results file
//   and the PDF;
// - the operator's Pause during a search is taken before its next step, RF off first, at the level held,
//   which its event log shows with no reading (the point's readings were taken at the point's level); the
//   continue sends the search's next level, then RF on (the level held, which failed, never comes back),
//   and the search goes on from where it was;
// - the operator's Abort during a search is heard at once, not once the step's recovery time is over: RF
//   off before the question; declined, the step is taken again at its own level and the search goes on
//   (pressed as a step begins, that step's level comes back, never the step before's, which failed);
// - "pause" pauses the run with RF off and one box naming the channel; the continue goes on; the field
//   goes off before any other command, the pause and the end name where the EUT failed and who ended it;
//   at the sweep's last point the continue (of a NOGO's pause or the operator's) ends the test with RF off;
// - the operator's "EUT fault" (F9, the run panel's button) marks the point held NOGO with the comment typed;
// - checks during the dwell catch an EUT that fails for a moment and works again by the dwell's end.
#include "runcore/eutwatch.h"
#include "charts/chartlegend.h"
#include "charts/eutmarks.h"
#include "driverlink/driverlink.h"
#include "driverlink/replies.h"
#include "fakeeut.h"
#include "fieldatfrequency.h"
#include "model/results.h"
#include "model/textfiles.h"
#include "platform/files/vbnum.h"
#include "platform/forms/control.h"
#include "platform/forms/units.h"
#include "shell/infodialog.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "store/store.h"
#include "tests/levellings_e2e/levellingbench.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <string>

namespace tarvo::eut {
namespace {

using levellings::Kind;
using model::App;
using runcore::RunPhase;

struct RunCase {
    const char* name;
    App app;
    Kind kind;
};

const RunCase kRuns[] = {
    {"RadiatedTable", App::Radiated, Kind::TableTest},
    {"RadiatedClosedLoop", App::Radiated, Kind::ClosedLoop},
    {"ConductedTable", App::Conducted, Kind::TableTest},
    {"AutomotiveBciTable", App::Automotive, Kind::TableTest},
    {"AutomotiveBciClosedLoop", App::Automotive, Kind::ClosedLoop},
};

class EutWatched : public WithFakeEut<RunCase> {
protected:
    // The rows of the test, each with its EUT result.
    std::vector<model::ResultPoint> rows() const { return model::theResults().points(); }
    // The row of the point at a frequency the generator held (none: no such row).
    std::optional<model::ResultPoint> rowAt(float mhz) const {
        for (const model::ResultPoint& row : rows())
            if (sameFrequencyAsSent(mhz, row.freq)) return row;
        return std::nullopt;
    }
    // The results columns of the run's rows and the meter readings they show.
    std::vector<testsupport::RowColumn> rowColumns() const {
        return GetParam().kind == Kind::ClosedLoop ? bench->closedLoopColumns() : bench->tableTestColumns();
    }

    // The EUT fails at every level of its weak frequency until the operator resets it: the search reaches
    // the floor, and the box there is answered `answer` with the EUT reset while it is open. The run goes to
    // its end; the rows it added agree with the readings the bench made.
    void answerAtTheFloor(int answer) {
        eut->weak = {2};
        eut->deadUntilReset = true;
        bench->monitoring = supplyWatched(model::OnNogo::ThresholdSearch);
        testsupport::RowWatch watched(bench->testBench());
        bench->boxes()
            .whenText(QStringLiteral("The EUT still fails at"))
            .whileOpen([this] { eut->reset(); })
            .answer(answer)
            .times(1);
        ASSERT_TRUE(bench->start(GetParam().kind, {})) << boxes();
        ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
        ASSERT_EQ(bench->messages().filter(QStringLiteral("The EUT still fails at")).size(), 1) << boxes();
        // each row at its own level beside the readings made at it, the skipped or searched one too
        EXPECT_TRUE(watched.agree(rowColumns()));
    }
    // The test paused at its sweep's last point, by a NOGO there or by the operator's Pause pressed as the
    // generator comes to it (no EUT watched), then continued: the run ends with RF off, RF never on again,
    // and no row after the last point's.
    enum class PausedBy { Nogo, Operator };
    void continueAtTheLastPointEndsTheTest(PausedBy by) {
        if (by == PausedBy::Nogo) bench->monitoring = supplyWatched(model::OnNogo::Pause);
        bench->boxes().whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
        ASSERT_TRUE(bench->start(GetParam().kind, {})) << boxes();
        const float last = shell::settingsOf(GetParam().app).StopFreq;
        const auto atLast = [&] { return sameFrequencyAsSent(bench->testBench().generatorState()->freqMhz, last); };
        if (by == PausedBy::Nogo) {
            eut->weakFromMhz = last;
        } else {
            ASSERT_TRUE(bench->runUntil([&] { return atLast() || bench->phase() == RunPhase::Idle; })) << boxes();
            ASSERT_TRUE(atLast()) << boxes();
            bench->form().find(QStringLiteral("cmdPause"))->fire(Event::Click);
        }
        ASSERT_TRUE(bench->runUntil([&] { return atRest(); })) << boxes();
        ASSERT_EQ(bench->phase(), RunPhase::Paused) << boxes();
        ASSERT_TRUE(atLast()) << "paused elsewhere: " << boxes();
        ASSERT_FALSE(bench->testBench().generatorState()->rfOn);
        ASSERT_TRUE(rowAt(last)) << "the last point not recorded before the pause";
        if (by == PausedBy::Nogo) {
            ASSERT_EQ(rowAt(last)->eut->verdict, model::EutNoGo);
        }
        const qsizetype continuedAt = bench->testBench().simulatorCommands().size();
        const std::size_t rowsAtPause = rows().size();

        bench->continueRun();
        ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
        const QStringList sinceContinue = bench->testBench().simulatorCommands().mid(continuedAt);
        EXPECT_TRUE(sinceContinue.filter(QRegularExpression(QStringLiteral("^#SRFO ON"))).isEmpty())
            << "RF on after the continue: " << sinceContinue.join(QStringLiteral(", ")).toStdString();
        EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
        EXPECT_EQ(rows().size(), rowsAtPause) << "a row after the continue";
        EXPECT_EQ(shell::lastRun().endLine, QString()) << "not the end of a whole sweep";
    }
    // The EUT weak at the third frequency, a NOGO pausing the run: the run started and at rest, paused.
    void pausedAtANogo() {
        eut->weak = {2};
        bench->monitoring = supplyWatched(model::OnNogo::Pause);
        ASSERT_TRUE(bench->start(GetParam().kind, {})) << boxes();
        ASSERT_TRUE(bench->runUntil([&] { return atRest(); })) << boxes();
        ASSERT_EQ(bench->phase(), RunPhase::Paused) << boxes();
    }
};

TEST_P(EutWatched, ASearchFindsTheThresholdAtEachWeakFrequencyAndOnlyThere) {
    const RunCase& c = GetParam();
    eut->weak = {2, 5};
    bench->monitoring = supplyWatched(model::OnNogo::ThresholdSearch);
    ASSERT_TRUE(bench->start(c.kind, {})) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    EXPECT_TRUE(bench->messages().filter(QStringLiteral("comunication error")).isEmpty()) << boxes();

    ASSERT_EQ(eut->thresholds().size(), 2u);
    int nogo = 0;
    for (const model::ResultPoint& row : rows()) {
        ASSERT_TRUE(row.eut) << row.freq << " MHz: a row without the EUT's verdict";
        // the generator holds the frequency as its command writes it (kHz)
        const auto weak = std::find_if(eut->thresholds().begin(), eut->thresholds().end(), [&](const auto& t) {
            return std::abs(t.first - row.freq) < 0.0006f * std::max(1.0f, row.freq);
        });
        if (weak == eut->thresholds().end()) {
            EXPECT_EQ(row.eut->verdict, QStringLiteral("GO")) << row.freq << " MHz";
            EXPECT_FALSE(row.eut->thresholdDbm) << row.freq << " MHz";
            continue;
        }
        ++nogo;
        EXPECT_EQ(row.eut->verdict, QStringLiteral("NOGO")) << row.freq << " MHz";
        ASSERT_TRUE(row.eut->thresholdDbm) << row.freq << " MHz";
        // the last level the EUT works at, within one fine step under where it starts to fail
        EXPECT_LE(*row.eut->thresholdDbm, weak->second + 0.06) << row.freq << " MHz";
        EXPECT_GE(*row.eut->thresholdDbm, weak->second - 0.5 - 0.06) << row.freq << " MHz";
        ASSERT_TRUE(row.eut->thresholdBelowDb);
        EXPECT_NEAR(*row.eut->thresholdBelowDb, row.level - *row.eut->thresholdDbm, 0.06);
        ASSERT_EQ(row.eut->channels.size(), 1u);
        EXPECT_EQ(row.eut->channels[0].value, 0.4f);
        ASSERT_TRUE(row.eut->thresholdQuantity);
        EXPECT_GT(*row.eut->thresholdQuantity->value, 0);
    }
    EXPECT_EQ(nogo, 2);
    EXPECT_EQ(int(eut->failedAt.size()), 2) << "the EUT failed elsewhere: the level after a search stayed low?";
    // the chart: the two thresholds, points that passed between them, two dots of 5 x 5 pixels with no line
    // across (the legend's sample line aside)
    const QImage chart = charts::chartPicture(bench->form());
    forms::Control* graph = bench->form().find(QStringLiteral("pctGraph"));
    forms::Control* legend = bench->form().find(QStringLiteral("pctLegend"));
    ASSERT_TRUE(graph && legend);
    const QRect legendArea(legend->widget()->mapTo(graph->widget(), QPoint(0, 0)), legend->widget()->size());
    int onTheGrid = 0;
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x)
            onTheGrid +=
                !legendArea.contains(x, y) && chart.pixelColor(x, y) == vbColorToQColor(charts::kEutThresholdColor);
    EXPECT_LE(onTheGrid, 2 * 25) << "a threshold line across the points that passed";
    EXPECT_EQ(report().count(QStringLiteral("EUT NOGO at ")), 2) << report().right(600).toStdString();
}

// Retry after the EUT was reset: the search again from the point's level, down and up in fine steps,
// finds its threshold (not the floor); the field at that frequency is left there, never back above it.
TEST_P(EutWatched, RetryAtTheFloorSearchesAgainFromThePointsLevel) {
    answerAtTheFloor(vbRetry);
    if (HasFatalFailure()) return;
    ASSERT_EQ(eut->thresholds().size(), 1u);
    const auto [freq, threshold] = *eut->thresholds().begin();
    const std::optional<model::ResultPoint> row = rowAt(freq);
    ASSERT_TRUE(row && row->eut) << freq << " MHz: no row with the EUT's verdict";
    EXPECT_EQ(row->eut->verdict, QStringLiteral("NOGO"));
    ASSERT_TRUE(row->eut->thresholdDbm) << freq << " MHz";
    EXPECT_LE(*row->eut->thresholdDbm, threshold + 0.06) << freq << " MHz";
    EXPECT_GE(*row->eut->thresholdDbm, threshold - 0.5 - 0.06) << freq << " MHz: the floor taken for the threshold?";
    const std::optional<double> left = lastLevelAt(bench->testBench().simulatorCommands(), freq);
    ASSERT_TRUE(left) << freq << " MHz";
    EXPECT_LE(*left, *row->eut->thresholdDbm + 0.05) << freq << " MHz: the field went back above the threshold";
    EXPECT_EQ(eut->failedAt.size(), 1u) << "the EUT failed elsewhere";
}

// Ignore: the frequency skipped with the field at the generator's least level, which it keeps there; the
// next point's level goes out only at the next frequency, and the EUT fails nowhere else. The skip leaves its
// trace: the row's threshold lies under the floor's level (over its dB below the test level, under the test
// level's quantity scaled there where a table gives it), with the operator's Ignore; the report's line, the
// results file read back and the PDF say the same.
TEST_P(EutWatched, IgnoreAtTheFloorSkipsTheFrequencyAtTheLeastLevelAndRecordsTheFloor) {
    answerAtTheFloor(vbIgnore);
    if (HasFatalFailure()) return;
    ASSERT_EQ(eut->thresholds().size(), 1u);
    const float freq = eut->thresholds().begin()->first;
    const std::optional<model::ResultPoint> row = rowAt(freq);
    ASSERT_TRUE(row && row->eut) << freq << " MHz: no row with the EUT's verdict";
    EXPECT_EQ(row->eut->verdict, QStringLiteral("NOGO"));
    const std::optional<double> left = lastLevelAt(bench->testBench().simulatorCommands(), freq);
    ASSERT_TRUE(left) << freq << " MHz";
    EXPECT_LE(*left, bench->generatorMinimum() + 0.05)
        << freq << " MHz: the field went back up at the skipped frequency";
    EXPECT_EQ(eut->failedAt.size(), 1u) << "the EUT failed elsewhere";

    const model::EutResult& eutThere = *row->eut;
    const double floorDb = bench->monitoring.floorDb;
    ASSERT_TRUE(eutThere.thresholdDbm && eutThere.thresholdBelowDb) << "no trace of the search at " << freq << " MHz";
    EXPECT_TRUE(eutThere.thresholdUnder);
    EXPECT_NEAR(*eutThere.thresholdDbm, row->level - floorDb, 0.05);
    EXPECT_NEAR(*eutThere.thresholdBelowDb, floorDb, 0.05);
    const QString answer = QStringLiteral("Ignore at the search's floor (the frequency skipped)");
    EXPECT_EQ(eutThere.comment, answer);
    if (GetParam().kind == Kind::TableTest) {
        ASSERT_TRUE(eutThere.thresholdQuantity && eutThere.thresholdQuantity->value);
        EXPECT_EQ(eutThere.thresholdQuantity->name, model::kThresholdScaled);
    }
    const QString floorText = QString::number(*eutThere.thresholdDbm, 'f', 1);
    EXPECT_TRUE(report().contains(QStringLiteral("; threshold under ") + floorText + QStringLiteral(" dBm (over ") +
                                  QString::number(floorDb, 'f', 1) + QStringLiteral(" dB below")))
        << report().right(600).toStdString();
    EXPECT_TRUE(report().contains(QStringLiteral("; ") + answer)) << report().right(600).toStdString();

    // the results file read back: the same result at that row
    const QString reportPath = shell::lastRun().reportPath;
    ASSERT_FALSE(reportPath.isEmpty()) << boxes();
    model::RunResults read;
    ASSERT_TRUE(model::readResultsFile(model::fileBesideReport(reportPath, QStringLiteral("csv")), read));
    const auto readRow = std::find_if(read.points().begin(), read.points().end(),
                                      [&](const model::ResultPoint& p) { return sameFrequencyAsSent(p.freq, freq); });
    ASSERT_NE(readRow, read.points().end());
    EXPECT_EQ(readRow->eut, row->eut);

    // the PDF's table of the NOGO points (after the report's lines it also gives)
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
    const QString pdf = shell::savePdfReportOf(reportPath);
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    const QString nogoTable = text.mid(text.lastIndexOf(QStringLiteral("NOGO points")));
    EXPECT_TRUE(nogoTable.contains(QStringLiteral("under ") + model::resultNumber(*eutThere.thresholdDbm) +
                                   QStringLiteral(" over ") + model::resultNumber(*eutThere.thresholdBelowDb)))
        << nogoTable.toStdString();
    EXPECT_TRUE(nogoTable.contains(QStringLiteral("Ignore at the search"))) << nogoTable.toStdString();
}

// A pause for a NOGO: the generator's first command after the failing check is RF off; the pause is at the
// frequency where the EUT failed; with no operator there the unattended plan ends the test, and the
// report's end line and the end event say so, at that frequency.
TEST_P(EutWatched, APauseForANogoTakesTheFieldOffFirstAndNamesWhereTheEutFailed) {
    pausedAtANogo();
    if (HasFatalFailure()) return;
    ASSERT_EQ(eut->thresholds().size(), 1u);
    const float failedAt = eut->thresholds().begin()->first;
    const QStringList commands = bench->testBench().simulatorCommands();
    const int checked = eut->commandsAtFirstFailure.at(failedAt);
    ASSERT_GT(commands.size(), checked);
    EXPECT_TRUE(commands[checked].startsWith(QLatin1String("#SRFO OFF")))
        << "after the failing check: " << commands.mid(checked, 4).join(QStringLiteral(", ")).toStdString();
    const auto eventAt = [](const QString& kind) -> std::optional<float> {
        for (const model::ResultEvent& e : model::theResults().events())
            if (e.kind == kind && e.freq) return e.freq;
        return std::nullopt;
    };
    ASSERT_TRUE(eventAt(QStringLiteral("Pause")));
    EXPECT_TRUE(sameFrequencyAsSent(failedAt, *eventAt(QStringLiteral("Pause"))))
        << "paused at " << *eventAt(QStringLiteral("Pause")) << " MHz";

    driverlink::driverLink(GetParam().app).endRunUnattended(QStringLiteral("no operator to continue"));
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    const QString endLine = QStringLiteral("Test ended by the unattended plan at ") +
                            driverlink::frequencyText(failedAt) + QStringLiteral(": no operator to continue");
    EXPECT_EQ(shell::lastRun().endLine, endLine);
    EXPECT_TRUE(report().contains(endLine)) << report().right(400).toStdString();
    ASSERT_TRUE(eventAt(QStringLiteral("End")));
    EXPECT_TRUE(sameFrequencyAsSent(failedAt, *eventAt(QStringLiteral("End"))));
}

// The operator's Pause pressed while the search's first step is checked: RF goes off before the search's
// next step, and the run pauses at the level held (its Pause row there, its event log showing that level
// and no reading). The operator steps the frequency and the level by hand; the Continue sends the search's
// frequency and its next step's level, then RF on (the level held, at which the EUT failed, never comes
// back), and the search goes on from where it was, to the threshold it finds without a pause.
TEST_P(EutWatched, APauseDuringASearchIsTakenBeforeItsNextStepAndTheSearchGoesOnFromThere) {
    const RunCase& c = GetParam();
    eut->weak = {2};
    eut->belowDb = 6.3;  // four steps down and three fine steps up
    bench->monitoring = supplyWatched(model::OnNogo::ThresholdSearch);
    const double stepDb = bench->monitoring.searchStepDb;
    // the operator: Pause during the search's first step; in the pause, what the bench holds, then Continue
    std::optional<testbench::GeneratorState> inPause;
    std::optional<model::ResultEvent> pauseRow;
    std::optional<shell::EventReadings> logged;  // what the pause's event log shows
    int continuedAt = -1;                        // the generator's commands then
    QTimer hand;
    hand.setInterval(0);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        // the pause taken whole: its row written
        if (bench->phase() != RunPhase::Paused || !isSet(store().TestPaused)) return;
        hand.stop();
        inPause = bench->testBench().generatorState();
        for (const model::ResultEvent& e : model::theResults().events())
            if (e.kind == QLatin1String("Pause")) pauseRow = e;
        if (shell::EventLogWindow* log = shell::existingLogUi()) logged = log->readings();
        // the operator steps the frequency and the level by hand, then continues
        bench->form().find(QStringLiteral("cmdFreqSpinUp"))->fire(Event::Click);
        bench->form().find(QStringLiteral("cmdLevelSpinUp"))->fire(Event::Click);
        continuedAt = int(bench->testBench().simulatorCommands().size());
        bench->continueRun();
    });
    int weakChecks = 0;
    int pressedAt = -1;  // the generator's commands then
    eut->afterCheck = [&] {
        if (eut->thresholds().empty() || ++weakChecks != 2) return;
        pressedAt = int(bench->testBench().simulatorCommands().size());
        bench->form().find(QStringLiteral("cmdPause"))->fire(Event::Click);
        hand.start();
    };
    ASSERT_TRUE(bench->start(c.kind, {})) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    ASSERT_EQ(eut->thresholds().size(), 1u);
    const auto [freq, threshold] = *eut->thresholds().begin();
    const double held = threshold + eut->belowDb - stepDb;  // the search's first step
    ASSERT_GE(pressedAt, 0) << "no search";
    ASSERT_TRUE(inPause) << "no pause: " << boxes();

    // RF off before the search's next step
    const QStringList commands = bench->testBench().simulatorCommands();
    ASSERT_GT(commands.size(), pressedAt);
    EXPECT_TRUE(commands[pressedAt].startsWith(QLatin1String("#SRFO OFF")))
        << "after the press: " << commands.mid(pressedAt, 4).join(QStringLiteral(", ")).toStdString();
    // the pause at the level held, its row there
    EXPECT_FALSE(inPause->rfOn);
    EXPECT_TRUE(sameFrequencyAsSent(inPause->freqMhz, freq)) << inPause->freqMhz << " MHz";
    EXPECT_NEAR(inPause->levelDbm, held, 0.05);
    ASSERT_TRUE(pauseRow && pauseRow->freq && pauseRow->level);
    EXPECT_TRUE(sameFrequencyAsSent(*pauseRow->freq, freq)) << *pauseRow->freq << " MHz";
    EXPECT_NEAR(*pauseRow->level, held, 0.05);
    // the event log: the level the generator holds, no reading (the point's were taken at its own level)
    ASSERT_TRUE(logged) << "no event log in the pause";
    EXPECT_NEAR(logged->level.section(QLatin1Char(' '), 0, 0).toDouble(), held, 0.05) << logged->level.toStdString();
    for (const QString& reading : {logged->forward, logged->reverse, logged->field})
        EXPECT_EQ(reading, QStringLiteral("-----")) << "a reading not taken at the level held";
    // the continue: the frequency held and the search's next step (the operator's steps undone), then RF on;
    // the level held, which failed, never again with RF on
    qsizetype rfOn = -1;
    for (qsizetype i = continuedAt; i < commands.size() && rfOn < 0; ++i)
        if (commands[i].startsWith(QLatin1String("#SRFO ON"))) rfOn = i;
    ASSERT_GT(rfOn, continuedAt) << "RF never on again";
    std::optional<double> freqBefore, before, after;
    for (qsizetype i = 0; i < rfOn; ++i) {
        if (commands[i].startsWith(QLatin1String("#SCFR"))) freqBefore = commandNumber(commands[i]);
        if (commands[i].startsWith(QLatin1String("#SCLV"))) before = commandNumber(commands[i]);
    }
    for (qsizetype i = rfOn; i < commands.size() && !after; ++i)
        if (commands[i].startsWith(QLatin1String("#SCLV"))) after = commandNumber(commands[i]);
    ASSERT_TRUE(freqBefore && before);
    EXPECT_TRUE(sameFrequencyAsSent(*freqBefore, freq)) << "RF came on at " << *freqBefore << " MHz";
    EXPECT_NEAR(*before, held - stepDb, 0.05) << "the level RF came on at: not the search's next step";
    if (after) {
        EXPECT_LE(*after, held - stepDb + 0.05) << "a level over the search's next step after the continue";
    }
    const HeldThere sinceContinue = heldThere(commands.mid(continuedAt), freq);
    ASSERT_TRUE(sinceContinue.highest);
    EXPECT_LT(*sinceContinue.highest, held - 0.05) << "the level that failed with RF on again after the continue";
    // its threshold, as a search without a pause finds it
    const std::optional<model::ResultPoint> row = rowAt(freq);
    ASSERT_TRUE(row && row->eut && row->eut->thresholdDbm) << freq << " MHz";
    EXPECT_LE(*row->eut->thresholdDbm, threshold + 0.06);
    EXPECT_GE(*row->eut->thresholdDbm, threshold - 0.5 - 0.06);
    EXPECT_EQ(eut->failedAt.size(), 1u) << "the EUT failed elsewhere";
}

// The operator's Abort Test pressed while a step of the search waits the EUT's recovery time at its level
// (its level sent, 100 ms of the run's clock on): heard then, RF off before anything else and the
// question asked with RF off, not once that recovery time is over.
struct AbortInSearch {
    qint64 pressedAtMs = -1;  // the run's clock when the operator pressed
    qint64 heardAtMs = -1;    // ... when the program heard it
    std::optional<testbench::GeneratorState> atQuestion;
    int commandsAtPress = -1;
};
constexpr int kSearchRecoveryMs = 3000;
constexpr qint64 kPressIntoTheWaitMs = 100;
// When the operator presses: into the recovery wait of the search's second step, or as that step begins,
// the first step's level (which failed) held and the second's not sent yet.
enum class Press { IntoTheWait, BeforeTheStepsLevel };

class AbortDuringSearch : public EutWatched {
protected:
    // The EUT weak at the third frequency, its search under way, the Abort answered `answer`; the run ends.
    AbortInSearch abortWhileSearching(int answer, Press when = Press::IntoTheWait) {
        eut->weak = {2};
        eut->belowDb = 6.3;  // four steps down and three fine steps up
        bench->monitoring = supplyWatched(model::OnNogo::ThresholdSearch);
        bench->monitoring.recoveryMs = kSearchRecoveryMs;
        AbortInSearch seen;
        bench->boxes()
            .whenText(QStringLiteral("Sure you want "))
            .whileOpen([&] { seen.atQuestion = bench->testBench().generatorState(); })
            .answer(answer)
            .times(1);
        bench->boxes().whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
        // the operator's hand, wherever the program lets events run: once the search's next step has sent
        // its level it presses kPressIntoTheWaitMs later, heard as soon as the program lets it be
        int levelsAtCheck = -1;
        std::optional<qint64> levelSentAt;
        QTimer hand;
        hand.setInterval(0);
        QObject::connect(&hand, &QTimer::timeout, [&] {
            const QStringList commands = bench->testBench().simulatorCommands();
            if (!levelSentAt && commands.filter(QStringLiteral("#SCLV")).size() > levelsAtCheck)
                levelSentAt = bench->nowMs();
            if (!levelSentAt || bench->nowMs() < *levelSentAt + kPressIntoTheWaitMs) return;
            hand.stop();
            seen.pressedAtMs = *levelSentAt + kPressIntoTheWaitMs;
            seen.heardAtMs = bench->nowMs();
            seen.commandsAtPress = int(commands.size());
            bench->form().find(QStringLiteral("cmdExec"))->fire(Event::Click);
        });
        const auto pressNow = [&] {
            seen.pressedAtMs = seen.heardAtMs = bench->nowMs();
            seen.commandsAtPress = int(bench->testBench().simulatorCommands().size());
            bench->form().find(QStringLiteral("cmdExec"))->fire(Event::Click);
        };
        int weakChecks = 0;
        eut->afterCheck = [&] {
            if (eut->thresholds().empty() || ++weakChecks != 2) return;
            levelsAtCheck = int(bench->testBench().simulatorCommands().filter(QStringLiteral("#SCLV")).size());
            if (when == Press::IntoTheWait)
                hand.start();
            else
                QTimer::singleShot(0, pressNow);  // heard where the program next lets events run
        };
        EXPECT_TRUE(bench->start(GetParam().kind, {})) << boxes();
        EXPECT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
        eut->afterCheck = nullptr;
        return seen;
    }
    // The press heard within a pass of the program's waits, RF off before anything else, the question
    // asked with RF off.
    ::testing::AssertionResult heardAtOnce(const AbortInSearch& seen) const {
        if (seen.pressedAtMs < 0) return ::testing::AssertionFailure() << "no search";
        if (seen.heardAtMs - seen.pressedAtMs >= kSearchRecoveryMs / 10)
            return ::testing::AssertionFailure()
                   << "heard " << seen.heardAtMs - seen.pressedAtMs << " ms after the press (the step's recovery is "
                   << kSearchRecoveryMs << " ms)";
        if (!seen.atQuestion) return ::testing::AssertionFailure() << "no question: " << boxes();
        if (seen.atQuestion->rfOn) return ::testing::AssertionFailure() << "RF on while the question waits";
        const QStringList after = bench->testBench().simulatorCommands().mid(seen.commandsAtPress);
        const QStringList sent = after.filter(QRegularExpression(QStringLiteral("^#S")));  // settings, not queries
        if (sent.isEmpty() || !sent.first().startsWith(QLatin1String("#SRFO OFF")))
            return ::testing::AssertionFailure()
                   << "after the press: " << sent.mid(0, 4).join(QStringLiteral(", ")).toStdString();
        return ::testing::AssertionSuccess();
    }
};

TEST_P(AbortDuringSearch, FinishedTheTestEndsThereRfOffFirst) {
    const AbortInSearch seen = abortWhileSearching(vbOK);
    ASSERT_TRUE(heardAtOnce(seen));
    ASSERT_EQ(eut->thresholds().size(), 1u);
    const float freq = eut->thresholds().begin()->first;
    EXPECT_EQ(shell::lastRun().endLine,
              QStringLiteral("Test aborted by the operator at ") + driverlink::frequencyText(freq));
    // after the press RF never came on again
    const QStringList after = bench->testBench().simulatorCommands().mid(seen.commandsAtPress);
    EXPECT_TRUE(after.filter(QRegularExpression(QStringLiteral("^#SRFO ON"))).isEmpty())
        << after.join(QStringLiteral(", ")).toStdString();
}

// Declined, the search takes that step again at its own level (RF on) and finds the threshold it finds
// without an Abort; the EUT fails nowhere else.
TEST_P(AbortDuringSearch, DeclinedTheSearchTakesItsStepAgainAndFindsItsThreshold) {
    const AbortInSearch seen = abortWhileSearching(vbCancel);
    ASSERT_TRUE(heardAtOnce(seen));
    ASSERT_EQ(eut->thresholds().size(), 1u);
    const auto [freq, threshold] = *eut->thresholds().begin();
    const std::optional<model::ResultPoint> row = rowAt(freq);
    ASSERT_TRUE(row && row->eut && row->eut->thresholdDbm) << freq << " MHz: " << boxes();
    EXPECT_LE(*row->eut->thresholdDbm, threshold + 0.06);
    EXPECT_GE(*row->eut->thresholdDbm, threshold - 0.5 - 0.06);
    EXPECT_EQ(eut->failedAt.size(), 1u) << "the EUT failed elsewhere";
    EXPECT_FALSE(shell::lastRun().endLine.startsWith(QStringLiteral("Test aborted")))
        << shell::lastRun().endLine.toStdString();
}

// Declined where the search's next step begins (the step before's level held, at which the EUT failed): the
// continue gives that next step's own level back before RF on, never the level of the step before.
TEST_P(AbortDuringSearch, DeclinedAsAStepBeginsTheContinueGivesThatStepsLevelBack) {
    const AbortInSearch seen = abortWhileSearching(vbCancel, Press::BeforeTheStepsLevel);
    ASSERT_TRUE(heardAtOnce(seen));
    ASSERT_EQ(eut->thresholds().size(), 1u);
    const auto [freq, threshold] = *eut->thresholds().begin();
    const double stepDb = bench->monitoring.searchStepDb;
    const double failed = threshold + eut->belowDb - stepDb;  // the search's first step
    const QStringList sincePress = commandsFrom(bench->testBench().simulatorCommands(), seen.commandsAtPress);
    const HeldThere held = heldThere(sincePress, freq);
    ASSERT_FALSE(held.arrivals.empty()) << "RF never on again at " << freq << " MHz";
    EXPECT_NEAR(held.arrivals.front().level, failed - stepDb, 0.05) << "RF on again at another level than the step's";
    ASSERT_TRUE(held.highest);
    EXPECT_LT(*held.highest, failed - 0.05) << "the level that failed with RF on again after the continue";
}

INSTANTIATE_TEST_SUITE_P(Tests, AbortDuringSearch, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST_P(EutWatched, AnEutNotWorkingBeforeAnyDisturbanceStopsTheStartRfNeverOn) {
    const RunCase& c = GetParam();
    eut->deadAlways = true;
    bench->monitoring = supplyWatched(model::OnNogo::Record);
    bench->start(c.kind, {});
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    const QStringList told = bench->messages().filter(QStringLiteral("The EUT does not work before any disturbance"));
    ASSERT_EQ(told.size(), 1) << boxes();
    EXPECT_TRUE(told.first().contains(QStringLiteral("\"Supply\" 0.4 V"))) << told.first().toStdString();
    EXPECT_TRUE(bench->testBench().simulatorCommands().filter(QStringLiteral("#SRFO ON")).isEmpty()) << "RF went on";
}

TEST_P(EutWatched, AChannelThatFailsStopsTheRunKeepingItsRows) {
    const RunCase& c = GetParam();
    eut->failAfterChecks = 4;
    bench->monitoring = supplyWatched(model::OnNogo::Record);
    ASSERT_TRUE(bench->start(c.kind, {})) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    const QStringList told = bench->messages().filter(QStringLiteral("The EUT monitor"));
    ASSERT_EQ(told.size(), 1) << boxes();
    EXPECT_TRUE(told.first().contains(QStringLiteral("The EUT monitor \"Supply\" failed: no end within 5000 ms.")))
        << told.first().toStdString();
    EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
    EXPECT_GE(rows().size(), 3u) << "the rows before the failure kept";
}

TEST_P(EutWatched, PauseStopsTheRunWithRfOffNamingTheChannelAndTheContinueGoesOn) {
    pausedAtANogo();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
    const QStringList told = bench->messages().filter(QStringLiteral("The EUT failed at "));
    ASSERT_EQ(told.size(), 1) << boxes();
    EXPECT_TRUE(told.first().contains(QStringLiteral("\"Supply\" 0.4 V"))) << told.first().toStdString();
    bench->continueRun();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    int nogo = 0;
    for (const model::ResultPoint& row : rows()) nogo += row.eut && row.eut->verdict == QLatin1String("NOGO");
    EXPECT_EQ(nogo, 1);
}

// A pause at the sweep's last point, a NOGO's or the operator's: with no point left, the Continue ends the
// test as the end of its sweep does, RF off; the generator never again gets RF on (at the level that failed
// or at any), and no row comes after the last point's.
TEST_P(EutWatched, AContinueAfterANogoAtTheLastPointEndsTheTestWithRfOff) {
    continueAtTheLastPointEndsTheTest(PausedBy::Nogo);
}

TEST_P(EutWatched, AContinueAfterAPausePressedAtTheLastPointEndsTheTestWithRfOff) {
    continueAtTheLastPointEndsTheTest(PausedBy::Operator);
}

// One operator's channel: the run panel's button shows only while the test watches; F9 and the button each
// mark the point held NOGO, with the comment typed, in the row and in the report; no other point is NOGO.
TEST_P(EutWatched, TheOperatorsFaultMarksThePointHeldWithItsComment) {
    const RunCase& c = GetParam();
    model::MonitorChannel op;
    op.name = QStringLiteral("Operator");
    op.kind = model::ChannelKind::Operator;
    bench->monitoring.channels = {op};
    ASSERT_TRUE(bench->start(c.kind, {})) << boxes();
    bench->boxes().whenText(QStringLiteral("EUT fault at")).input(QStringLiteral("  display   froze "));
    forms::Control* button = bench->form().find(QStringLiteral("cmdEutFault"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->visible());

    std::vector<float> faultsAt;
    auto faultWhenDwelling = [&](std::size_t rowsBefore, const std::function<void()>& fault) {
        ASSERT_TRUE(bench->runUntil([&] {
            return bench->phase() == RunPhase::Idle ||
                   (rows().size() >= rowsBefore && bench->phase() == RunPhase::Dwelling);
        })) << boxes();
        ASSERT_EQ(bench->phase(), RunPhase::Dwelling) << boxes();
        faultsAt.push_back(store().CurFreq);
        fault();
    };
    faultWhenDwelling(2, [&] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && bench->form().isAncestorOf(focus) ? focus : &bench->form(), Qt::Key_F9);
        ASSERT_EQ(bench->boxes().count(QStringLiteral("InputBox")), 1) << "F9 not heard";
    });
    faultWhenDwelling(5, [&] { QTest::mouseClick(button->widget(), Qt::LeftButton); });
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    EXPECT_FALSE(button->visible());

    std::vector<float> nogoAt;
    for (const model::ResultPoint& row : rows()) {
        ASSERT_TRUE(row.eut) << row.freq << " MHz";
        if (row.eut->verdict != QLatin1String("NOGO")) continue;
        nogoAt.push_back(row.freq);
        EXPECT_EQ(row.eut->comment, QStringLiteral("display froze"));
    }
    ASSERT_EQ(bench->boxes().count(QStringLiteral("InputBox")), 2) << "a fault not heard";
    ASSERT_EQ(nogoAt.size(), 2u) << boxes();
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(nogoAt[i], faultsAt[i], 0.0006f * faultsAt[i]);
    EXPECT_EQ(report().count(QStringLiteral("; display froze")), 2) << report().right(600).toStdString();
}

// An EUT that fails for 200 ms after the field comes at its weak frequency: checked only at the dwell's
// end it would pass; checked every 100 ms of the dwell, the point is NOGO with the value it read.
TEST_P(EutWatched, ChecksDuringTheDwellCatchAFailureGoneByItsEnd) {
    const RunCase& c = GetParam();
    eut->weak = {2};
    eut->transientMs = 200;
    eut->now = [this] { return bench->nowMs(); };
    bench->monitoring = supplyWatched(model::OnNogo::Record);
    bench->monitoring.duringDwellEveryMs = 100;
    ASSERT_TRUE(bench->start(c.kind, {})) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    std::vector<float> nogoAt;
    for (const model::ResultPoint& row : rows()) {
        ASSERT_TRUE(row.eut) << row.freq << " MHz";
        if (row.eut->verdict != QLatin1String("NOGO")) continue;
        nogoAt.push_back(row.freq);
        ASSERT_EQ(row.eut->channels.size(), 1u);
        EXPECT_EQ(row.eut->channels[0].value, 0.4f);
    }
    ASSERT_EQ(eut->thresholds().size(), 1u);
    ASSERT_EQ(nogoAt.size(), 1u) << boxes();
    EXPECT_NEAR(nogoAt[0], eut->thresholds().begin()->first, 0.0006f * nogoAt[0]);
}

INSTANTIATE_TEST_SUITE_P(Tests, EutWatched, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::eut
