// The end of a test and what it leaves, in the three applications on the simulated bench (the real
// windows offscreen, the real TarvoQ51 on the generator simulator, the bench's meter programs):
// - a test aborted by the operator, or stopped by a fault, after some points: its report ends with the
//   end block and a line saying how and at which frequency it ended, its results file holds every point
//   recorded and the end event, and no window title keeps the run's percentage; a calibration ended so
//   keeps its title clean too, and an aborted one keeps what it measured;
// - the end event of a test however it ended names the frequency and the level the generator was last
//   sent, as the generator holds them;
// - a pause: the event log names the frequency the run is paused at, as the generator holds it;
// - the progress read-out shows its whole text beside the side panel, at the size the window opens at
//   and at its smallest; its elapsed time moves on from the START while no point is recorded, and it
//   tells no time left before two points have given the run's pace;
// - a test aborted in a pause, at the point held, which has its row: its untested range begins above it.
#include "tests/runbenches/runbench.h"

#include "model/results.h"
#include "model/testending.h"
#include "platform/forms/units.h"
#include "shell/infodialog.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "testbench/benchmodel/generatorstate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace tarvo::runcore::testing {
namespace {

using runbenches::App;
using runbenches::appName;
using runbenches::RunBench;
using runbenches::RunKind;

// The points a test records before it is ended.
constexpr int kPoints = 4;

// "80.800 MHz", as the report and the read-outs write a frequency.
QString frequencyText(double mhz) { return QString::number(mhz, 'f', 3) + QStringLiteral(" MHz"); }

int pointsRecorded() { return int(model::theResults().points().size()); }

// The generator's frequency as the simulator holds it.
std::optional<double> generatorFrequency(RunBench& b) {
    const auto state = b.testBench().generatorState();
    if (!state) return std::nullopt;
    return state->freqMhz;
}

// The results file's end event names where the generator was left: the frequency and the level it was
// last sent, as the simulator holds them (its RF off since).
::testing::AssertionResult endAtGenerator(RunBench& b, const model::ResultEvent& end) {
    const auto state = b.testBench().generatorState();
    if (!state) return ::testing::AssertionFailure() << "no generator state";
    if (state->rfOn) return ::testing::AssertionFailure() << "RF is still on at the generator";
    if (!end.freq || std::abs(*end.freq - state->freqMhz) > 0.0005)
        return ::testing::AssertionFailure() << "the end row's frequency " << end.freq.value_or(-1)
                                             << " MHz, the generator's " << state->freqMhz << " MHz";
    if (!end.level || std::abs(*end.level - state->levelDbm) > 0.05)
        return ::testing::AssertionFailure() << "the end row's level " << end.level.value_or(-1)
                                             << " dBm, the generator's " << state->levelDbm << " dBm";
    return ::testing::AssertionSuccess();
}

// The window's title, its frame's and the launcher's: none begins with a percentage.
::testing::AssertionResult noPercentInTitles(Form& w) {
    static const QRegularExpression percent(QStringLiteral("^\\d{1,3}% - "));
    for (const QWidget* titled : {static_cast<QWidget*>(&w), w.parentWidget(), w.window()}) {
        if (titled && percent.match(titled->windowTitle()).hasMatch())
            return ::testing::AssertionFailure()
                   << "the title \"" << titled->windowTitle().toStdString() << "\" keeps the run's percentage";
    }
    return ::testing::AssertionSuccess();
}

std::unique_ptr<RunBench> benchFor(App app, RunKind kind = RunKind::Test) { return runbenches::benchOfRun(app, kind); }

// The meter whose death stops a run of this kind.
QString meterOfRun(App app, RunKind kind, const RunBench& b) {
    if (app == App::Radiated && kind == RunKind::Test) return QStringLiteral("TarvoM42Pair");
    return b.meterProgram(kind);
}

// ---- a test or a calibration ended before its last point -------------------------------------------------

enum class Ending { AbortedByOperator, StoppedByFault };

struct EndCase {
    App app;
    RunKind kind;
    Ending end;
};

std::string caseName(const EndCase& c) {
    return std::string(appName(c.app)) + (c.kind == RunKind::Test ? "Test" : "Calibration") +
           (c.end == Ending::AbortedByOperator ? "AbortedByOperator" : "StoppedByFault");
}
void PrintTo(const EndCase& c, std::ostream* os) { *os << caseName(c); }

class EndedEarly : public ::testing::TestWithParam<EndCase> {
protected:
    void TearDown() override {
        if (bench_) bench_->tearDown();
    }
    std::string shown() const { return bench_->messages().join(QStringLiteral(" | ")).toStdString(); }

    // The report's lines (CR LF between them).
    QStringList reportLines() const {
        QFile f(bench_->testBench().path(bench_->writtenFile(RunKind::Test)));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    }

    // The end of the report: "End Test - Time: ...", the line of how the test ended, the closing rule.
    void expectReportEnd(const QString& howPrefix, const QString& howPart) {
        const QStringList lines = reportLines();
        ASSERT_FALSE(lines.isEmpty()) << "no report";
        qsizetype end = -1;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(QLatin1String("End Test - Time: "))) end = i;
        ASSERT_GE(end, 0) << "the report has no end block:\n" << lines.join('\n').toStdString();
        ASSERT_LT(end + 2, lines.size()) << lines.join('\n').toStdString();
        how_ = lines[end + 1];
        EXPECT_TRUE(how_.startsWith(howPrefix)) << how_.toStdString() << " does not begin " << howPrefix.toStdString();
        EXPECT_TRUE(how_.contains(howPart)) << how_.toStdString();
        EXPECT_EQ(lines[end + 2].trimmed(), QString(70, QLatin1Char('-')));
    }

    // The results file beside the report: every point recorded, and the end event last, saying how.
    void expectResults(int points, double endFreq) {
        const QString csvPath = model::fileBesideReport(bench_->testBench().path(bench_->writtenFile(RunKind::Test)),
                                                        QStringLiteral("csv"));
        QFile csv(csvPath);
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << "no results file " << csvPath.toStdString() << "; " << shown();
        model::RunResults read;
        QString error;
        ASSERT_TRUE(model::parseResultsCsv(csv.readAll(), read, &error)) << error.toStdString();
        EXPECT_EQ(int(read.points().size()), points) << "point rows of the results file";
        int ends = 0;
        for (const model::ResultEvent& e : read.events()) ends += e.kind == QLatin1String("End") ? 1 : 0;
        EXPECT_EQ(ends, 1) << "end events";
        const std::vector<model::RunResults::Entry> entries = read.byTime();
        ASSERT_FALSE(entries.empty());
        const model::ResultEvent* last = entries.back().event;
        ASSERT_NE(last, nullptr) << "the last row is a point, not the end";
        EXPECT_EQ(last->kind, QStringLiteral("End"));
        EXPECT_EQ(last->text, how_) << "the end event says what the report says";
        ASSERT_TRUE(last->freq.has_value());
        EXPECT_NEAR(*last->freq, endFreq, 0.0005 * endFreq);
        EXPECT_TRUE(endAtGenerator(*bench_, *last));
    }

    std::unique_ptr<RunBench> bench_;
    QString how_;  // the report's line of how the test ended
};

TEST_P(EndedEarly, ReportEndsSayingHowAndWhereResultsHoldEveryPointTitlesLoseThePercentage) {
    const EndCase& c = GetParam();
    bench_ = benchFor(c.app, c.kind);
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(c.kind)) << shown();
    ASSERT_TRUE(b.begin(c.kind)) << shown();
    if (c.kind == RunKind::Test) {
        ASSERT_TRUE(b.runUntil([&b] { return pointsRecorded() >= kPoints || b.idle(); })) << shown();
    } else {
        ASSERT_TRUE(b.runToFault(c.kind)) << shown();
    }
    ASSERT_FALSE(b.idle()) << shown();
    const int recorded = pointsRecorded();
    const int measured = c.kind == RunKind::Calibration ? b.measuredToKeep() : 0;
    if (c.end == Ending::AbortedByOperator) {
        b.boxes().whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
        // a radiated calibration keeps its resume vector (no table made of it); the conducted and automotive
        // keep the "_Aborted" table the operator asks for
        b.boxes().whenText(QStringLiteral("Make a table anyway?")).answer(c.app == App::Radiated ? vbCancel : vbOK);
        b.abortByOperator(c.kind);
    } else {
        ASSERT_TRUE(
            b.testBench().set(meterOfRun(c.app, c.kind, b) + QStringLiteral(".die-after"), QStringLiteral("1")));
    }
    ASSERT_TRUE(b.runToRest()) << shown();
    EXPECT_TRUE(b.idle()) << shown();
    EXPECT_TRUE(noPercentInTitles(b.form()));

    if (c.kind == RunKind::Calibration) {
        // a calibration keeps what it measured when the operator aborts it
        if (c.end == Ending::AbortedByOperator) {
            EXPECT_GT(measured, 0);
            EXPECT_EQ(b.keptOfCalibration(), measured) << shown();
        }
        return;
    }
    const std::optional<double> freq = generatorFrequency(b);
    ASSERT_TRUE(freq.has_value());
    if (c.end == Ending::AbortedByOperator) {
        expectReportEnd(QStringLiteral("Test aborted by the operator at ") + frequencyText(*freq), QString());
        EXPECT_EQ(how_, QStringLiteral("Test aborted by the operator at ") + frequencyText(*freq));
    } else {
        // the communication-error box's reason, on one line
        expectReportEnd(QStringLiteral("Test stopped by a fault at ") + frequencyText(*freq) + QStringLiteral(": "),
                        QStringLiteral("comunication error"));
        EXPECT_FALSE(how_.contains(QLatin1Char('\r')) || how_.contains(QLatin1Char('\n')));
    }
    expectResults(recorded, *freq);
    EXPECT_EQ(recorded, kPoints) << "the test went on after its points";
}

// clang-format off
const EndCase kEndCases[] = {
    {App::Radiated,   RunKind::Test,        Ending::AbortedByOperator},
    {App::Radiated,   RunKind::Test,        Ending::StoppedByFault},
    {App::Conducted,  RunKind::Test,        Ending::AbortedByOperator},
    {App::Conducted,  RunKind::Test,        Ending::StoppedByFault},
    {App::Automotive, RunKind::Test,        Ending::AbortedByOperator},
    {App::Automotive, RunKind::Test,        Ending::StoppedByFault},
    {App::Radiated,   RunKind::Calibration, Ending::AbortedByOperator},
    {App::Radiated,   RunKind::Calibration, Ending::StoppedByFault},
    {App::Conducted,  RunKind::Calibration, Ending::AbortedByOperator},
    {App::Conducted,  RunKind::Calibration, Ending::StoppedByFault},
    {App::Automotive, RunKind::Calibration, Ending::AbortedByOperator},
    {App::Automotive, RunKind::Calibration, Ending::StoppedByFault},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Ends, EndedEarly, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& i) { return caseName(i.param); });

// ---- a test that runs to its end -------------------------------------------------------------------------

class Finished : public ::testing::TestWithParam<App> {
protected:
    void TearDown() override {
        if (bench_) bench_->tearDown();
    }
    std::unique_ptr<RunBench> bench_;
};

// The end block without a line of how it ended, the results file with the end event where the generator
// was left, no percentage.
TEST_P(Finished, ReportEndsResultsHoldTheEndWhereTheGeneratorWasLeftTitlesLosePercentage) {
    bench_ = benchFor(GetParam());
    RunBench& b = *bench_;
    b.boxes().whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
    ASSERT_TRUE(b.open(RunKind::Test));
    ASSERT_TRUE(b.begin(RunKind::Test)) << b.messages().join(" | ").toStdString();
    ASSERT_TRUE(b.runToRest());
    EXPECT_TRUE(b.idle());
    EXPECT_TRUE(noPercentInTitles(b.form()));
    QFile report(b.testBench().path(b.writtenFile(RunKind::Test)));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(report.readAll()).split(QStringLiteral("\r\n"));
    qsizetype end = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QLatin1String("End Test - Time: "))) end = i;
    ASSERT_GE(end, 0) << "the report has no end block";
    ASSERT_LT(end + 1, lines.size());
    EXPECT_EQ(lines[end + 1].trimmed(), QString(70, QLatin1Char('-'))) << "a finished test says nothing more";
    QFile csv(model::fileBesideReport(report.fileName(), QStringLiteral("csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    model::RunResults read;
    ASSERT_TRUE(model::parseResultsCsv(csv.readAll(), read));
    ASSERT_FALSE(read.events().empty());
    const model::ResultEvent* last = read.byTime().back().event;
    ASSERT_NE(last, nullptr) << "the last row is a point, not the end";
    EXPECT_EQ(last->text, QStringLiteral("Test finished"));
    EXPECT_TRUE(endAtGenerator(b, *last));
}

INSTANTIATE_TEST_SUITE_P(Apps, Finished, ::testing::Values(App::Radiated, App::Conducted, App::Automotive),
                         [](const ::testing::TestParamInfo<App>& i) { return std::string(appName(i.param)); });

// ---- a pause ---------------------------------------------------------------------------------------------

class Pause : public ::testing::TestWithParam<App> {
protected:
    void TearDown() override {
        if (bench_) bench_->tearDown();
    }
    // A test of the case's application, paused by the operator after its first points; where the
    // generator stands in the pause (none: it did not get there).
    std::optional<double> pausedAfterItsPoints() {
        bench_ = benchFor(GetParam());
        RunBench& b = *bench_;
        if (!b.open(RunKind::Test) || !b.begin(RunKind::Test)) {
            ADD_FAILURE() << "the test did not start: " << b.messages().join(" | ").toStdString();
            return std::nullopt;
        }
        EXPECT_TRUE(b.runUntil([&b] { return pointsRecorded() >= kPoints || b.idle(); }));
        if (b.idle()) return std::nullopt;
        b.form().find(QStringLiteral("cmdPause"))->fire(Event::Click);
        EXPECT_TRUE(b.runUntil([&b] { return b.paused() || b.idle(); }));
        EXPECT_TRUE(b.paused()) << b.messages().join(" | ").toStdString();
        return b.paused() ? generatorFrequency(b) : std::nullopt;
    }
    std::unique_ptr<RunBench> bench_;
};

// The operator's pause, taken where the run takes it: the event log's frequency is the one the generator
// holds, and the event block the report gets says so.
TEST_P(Pause, EventLogNamesTheFrequencyHeld) {
    const std::optional<double> held = pausedAfterItsPoints();
    ASSERT_TRUE(held.has_value());
    RunBench& b = *bench_;
    shell::EventLogWindow* log = shell::existingLogUi();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->textBox(QStringLiteral("tbFreq"))->text(), frequencyText(*held));

    log->button(QStringLiteral("cmdSave"))->fire(Event::Click);
    QFile report(b.testBench().path(b.writtenFile(RunKind::Test)));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(report.readAll())
                                  .split(QStringLiteral("\r\n"))
                                  .filter(QStringLiteral("Generator Frequency:"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(frequencyText(*held))) << lines[0].toStdString();
    b.abortByOperator(RunKind::Test);
    b.boxes().whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
    EXPECT_TRUE(b.runToRest());
}

INSTANTIATE_TEST_SUITE_P(Apps, Pause, ::testing::Values(App::Radiated, App::Conducted, App::Automotive),
                         [](const ::testing::TestParamInfo<App>& i) { return std::string(appName(i.param)); });

// ---- a test aborted in a pause, at a point measured whole -------------------------------------------------

class AbortedInAPause : public Pause {};

// The operator's pause is taken once the point dwelt at is read: that point has its row, and the generator
// holds it. Aborted there, the test did not test what comes after that point: its results and the PDF's
// first page name the untested range from above it, not from it.
TEST_P(AbortedInAPause, TheUntestedRangeBeginsAboveThePointHeldWhichHasItsRow) {
    const std::optional<double> held = pausedAfterItsPoints();
    ASSERT_TRUE(held.has_value());
    RunBench& b = *bench_;
    const std::vector<model::ResultPoint>& points = model::theResults().points();
    ASSERT_TRUE(std::any_of(points.begin(), points.end(),
                            [&](const model::ResultPoint& p) { return std::abs(p.freq - *held) < 0.0005; }))
        << "the point held, " << *held << " MHz, has no row";
    const QString expected = QStringLiteral("above ") + frequencyText(*held) + QStringLiteral(" to ") +
                             frequencyText(shell::settingsOf(GetParam()).StopFreq);
    b.boxes().whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
    b.abortByOperator(RunKind::Test);
    ASSERT_TRUE(b.runToRest());
    ASSERT_TRUE(b.idle()) << b.messages().join(" | ").toStdString();

    const QString report = b.testBench().path(b.writtenFile(RunKind::Test));
    model::RunResults read;
    ASSERT_TRUE(model::readResultsFile(model::fileBesideReport(report, QStringLiteral("csv")), read));
    const std::optional<model::TestEnding> ending = model::endedShort(read);
    ASSERT_TRUE(ending.has_value());
    EXPECT_EQ(ending->untested, expected);
    if (!pdfreadback::havePoppler()) return;
    const QString pdf = shell::savePdfReportOf(report);
    ASSERT_FALSE(pdf.isEmpty());
    const QString firstPage =
        pdfreadback::tool(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), pdf, "-"})
            .simplified();
    EXPECT_TRUE(firstPage.contains(QStringLiteral("Not tested: ") + expected)) << firstPage.toStdString();
    EXPECT_FALSE(firstPage.contains(QStringLiteral("Not tested: ") + frequencyText(*held)))
        << "the point held, measured whole, stated not tested: " << firstPage.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Apps, AbortedInAPause, ::testing::Values(App::Radiated, App::Conducted, App::Automotive),
                         [](const ::testing::TestParamInfo<App>& i) { return std::string(appName(i.param)); });

// ---- the progress read-out ---------------------------------------------------------------------------------

// The smallest window the layout places (twips): below it nothing moves.
constexpr double kLayoutMinWidthTwips = 14190;
constexpr double kLayoutMinHeightTwips = 9615;

class ProgressReadout : public ::testing::TestWithParam<App> {
protected:
    void TearDown() override {
        if (bench_) bench_->tearDown();
    }
    // The read-out's whole text lies on the chart, inside the window, clear of the side panel.
    static ::testing::AssertionResult showsWhole(Form& w) {
        const forms::Control* label = w.find(QStringLiteral("lbProgress"));
        const forms::Control* chart = w.find(QStringLiteral("pctGraph"));
        const forms::Control* side = w.find(QStringLiteral("SSTMain"));
        if (!label || !chart || !side) return ::testing::AssertionFailure() << "no read-out, chart or side panel";
        if (!label->visible() || label->caption().isEmpty())
            return ::testing::AssertionFailure() << "the read-out is not shown";
        const QWidget* l = label->widget();
        const auto inWindow = [&w](const QWidget* x) { return QRect(x->mapTo(&w, QPoint(0, 0)), x->size()); };
        const QRect text = inWindow(l);
        const QRect shown = inWindow(chart->widget()) & w.rect();
        const QRect panel = inWindow(side->widget());
        const int width = l->fontMetrics().horizontalAdvance(label->caption());
        const std::string where = "the read-out \"" + label->caption().toStdString() + "\" at x " +
                                  std::to_string(text.left()) + ".." + std::to_string(text.right()) +
                                  ", the chart shown to x " + std::to_string(shown.right()) +
                                  ", the side panel from x " + std::to_string(panel.left()) + ", the window " +
                                  std::to_string(w.width()) + " wide";
        if (text.width() < width)
            return ::testing::AssertionFailure() << "narrower than its text (" << width << " px): " << where;
        if (!shown.contains(text)) return ::testing::AssertionFailure() << "beyond the chart shown: " << where;
        if (panel.intersects(text)) return ::testing::AssertionFailure() << "under the side panel: " << where;
        return ::testing::AssertionSuccess();
    }
    // The launcher shrunk until the window (its frame for the automotive window, which measures that)
    // is the smallest the layout places.
    ::testing::AssertionResult shrinkToLayoutMinimum(App app) {
        Form& w = bench_->form();
        QWidget* measured = app == App::Automotive && w.parentWidget() ? w.parentWidget() : &w;
        const QSize target(int(std::ceil(kLayoutMinWidthTwips / TwipsPerPixel)),
                           int(std::ceil(kLayoutMinHeightTwips / TwipsPerPixel)));
        QWidget* top = w.window();
        for (int i = 0; i < 3 && measured->size() != target; ++i) {
            top->resize(top->size() - (measured->size() - target));
            QApplication::processEvents();
        }
        if (measured->size() != target)
            return ::testing::AssertionFailure() << "the window is " << measured->width() << "x" << measured->height()
                                                 << ", not " << target.width() << "x" << target.height();
        return ::testing::AssertionSuccess();
    }
    std::unique_ptr<RunBench> bench_;
};

TEST_P(ProgressReadout, WholeTextBesideTheSidePanelAtTheOpeningAndTheSmallestSize) {
    bench_ = benchFor(GetParam());
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(RunKind::Test));
    ASSERT_TRUE(b.begin(RunKind::Test)) << b.messages().join(" | ").toStdString();
    ASSERT_TRUE(b.runUntil([&b] { return pointsRecorded() >= 2 || b.idle(); }));
    ASSERT_FALSE(b.idle());
    EXPECT_TRUE(showsWhole(b.form())) << "as the window opens";

    ASSERT_TRUE(shrinkToLayoutMinimum(GetParam()));
    const int before = pointsRecorded();
    ASSERT_TRUE(b.runUntil([&b, before] { return pointsRecorded() > before || b.idle(); }));
    ASSERT_FALSE(b.idle());
    EXPECT_TRUE(showsWhole(b.form())) << "at the smallest size";
    b.boxes().whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
    b.abortByOperator(RunKind::Test);
    EXPECT_TRUE(b.runToRest());
}

// What the read-out shows from the START to the third point: before the second point no time left (the
// time to the first holds the start's own work), after it the time left; and between two points the
// elapsed time moves on, nothing recorded meanwhile.
TEST_P(ProgressReadout, ElapsedTicksFromTheStartLeftOnlyOnceTwoPointsGiveThePace) {
    bench_ = benchFor(GetParam());
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(RunKind::Test));
    ASSERT_TRUE(b.begin(RunKind::Test)) << b.messages().join(" | ").toStdString();
    const forms::Control* label = b.form().find(QStringLiteral("lbProgress"));
    ASSERT_NE(label, nullptr);
    struct Shown {
        int points;
        QString text;
    };
    std::vector<Shown> shown{{pointsRecorded(), label->caption()}};
    // every text the read-out takes, with the points recorded when it takes it
    b.form().on(QStringLiteral("lbProgress"), Event::Change, [&](EventArgs&) {
        if (shown.back().text != label->caption()) shown.push_back({pointsRecorded(), label->caption()});
    });
    ASSERT_TRUE(b.runUntil([&] { return pointsRecorded() >= 3 || b.idle(); }));
    ASSERT_FALSE(b.idle());
    int moved = 0;  // read-outs that changed with no point recorded since the one before
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Shown& s = shown[i];
        EXPECT_EQ(s.text.contains(QStringLiteral("left")), s.points > 1)
            << "with " << s.points << " points: \"" << s.text.toStdString() << '"';
        if (i > 0 && shown[i - 1].points == s.points) ++moved;
    }
    EXPECT_GT(moved, 0) << "the elapsed time never moved between two points";
    const auto before = std::find_if(shown.begin(), shown.end(), [](const Shown& s) { return s.points > 0; });
    ASSERT_NE(before, shown.begin()) << "no read-out before the first point";
    EXPECT_TRUE(std::prev(before)->text.contains(QRegularExpression(QStringLiteral("elapsed 0:0[1-9]"))))
        << "the last read-out before the first point: \"" << std::prev(before)->text.toStdString() << '"';
    b.boxes().whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
    b.abortByOperator(RunKind::Test);
    EXPECT_TRUE(b.runToRest());
}

INSTANTIATE_TEST_SUITE_P(Apps, ProgressReadout, ::testing::Values(App::Radiated, App::Conducted, App::Automotive),
                         [](const ::testing::TestParamInfo<App>& i) { return std::string(appName(i.param)); });

}  // namespace
}  // namespace tarvo::runcore::testing
