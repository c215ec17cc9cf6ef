// A run's results through the shared rules: the points recordPoint takes and the events of a break
// point and an interlock stop go into the results with the run's frequency and level, and the end writes
// the results file beside the report and keeps the chart and the report for the PDF; a PDF of an earlier
// report finds its results file again.
#include "runcore/runresults.h"
#include "charts/charthost.h"
#include "model/results.h"
#include "platform/files/programfolder.h"
#include "platform/forms/clock.h"
#include "platform/forms/form.h"
#include "runcore/recordpoint.h"
#include "shell/pdfreport.h"
#include "store/processstate.h"
#include "store/store.h"
#include "tests/support/wholerunbench.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace tarvo::runcore {
namespace {

class RunResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureApplication();
        resetProcessState();
        setClock(&clock);
        ASSERT_TRUE(dir.isValid());
        files::setProgramFolder(dir.path());
        form = std::make_unique<Form>(QStringLiteral("frmCondMain"));
        ASSERT_TRUE(window().build(charts::chartControlTable(0, 0, 9000, 6000, QString())));
        window().setWindowTitle("Conducted Immunity");
        window().resize(700, 500);
        window().show();
    }
    void TearDown() override {
        form.reset();
        files::setProgramFolder({});
        setClock(nullptr);
        resetProcessState();
    }
    QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A point at f MHz, l dBm, the two powers and the monitor voltage, recorded as a run records it.
    void record(RunContext& ctx, float f, float l, std::optional<float> rev) {
        PointRecording how;
        how.chart = PointChart::None;
        how.toTrace = false;
        how.toReadingLine = false;
        how.units = {"dBm", "dBm", "V"};
        RecordedPoint p{f, l, -3.5f, rev, 1.25f};
        p.levelling = model::LevellingOutcome::InTolerance;
        recordPoint(ctx, p, how);
    }
    FakeClock clock{1000000};
    QTemporaryDir dir;
    std::unique_ptr<Form> form;
    Form& window() { return *form; }
};

TEST_F(RunResultsTest, PointsAndEventsLandInTheResultsFileBesideTheReport) {
    RunContext ctx(window(), model::App::Conducted);
    record(ctx, 0.15f, -20, -30);  // before the run begins its results: not a row
    EXPECT_TRUE(model::theResults().empty());

    beginResults(ctx, PassKind::Sweep, {{3, 1000}});
    clock.advance(1000);
    record(ctx, 0.15f, -20.0f, -30.25f);
    store().CurFreq = 0.2f;
    store().CurLevel = -19.5f;
    addResultEvent(ctx, "Interlock", "interlock open");
    clock.advance(1000);
    record(ctx, 0.2f, -19.5f, std::nullopt);  // the reverse not read: an empty cell, the column kept
    EXPECT_EQ(ctx.progress().done(), 2);
    EXPECT_EQ(window().windowTitle(), "66% - Conducted Immunity");

    const QString report = dir.path() + "/Reports/COND1.txt";
    QDir().mkpath(dir.path() + "/Reports");
    const QString csv = finishResults(ctx, report);
    EXPECT_EQ(csv, dir.path() + "/Reports/COND1.csv");
    EXPECT_EQ(window().windowTitle(), "Conducted Immunity");
    const QString text = QString::fromUtf8(read(csv));
    const QStringList rows = text.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 5) << text.toStdString();
    EXPECT_TRUE(rows[0].contains("Forward (dBm),Reverse (dBm),Voltage (V)")) << rows[0].toStdString();
    // the first event names the levelling choices the run runs with
    EXPECT_TRUE(rows[1].contains("Levelling") && rows[1].contains("Levelling: stepped; Settling: prescribed"))
        << rows[1].toStdString();
    EXPECT_TRUE(rows[2].contains(",0.15,-20,-3.5,-30.25,1.25,in tolerance")) << rows[2].toStdString();
    EXPECT_TRUE(rows[3].contains("Interlock") && rows[3].contains("interlock open") && rows[3].contains("-19.5"))
        << rows[3].toStdString();
    EXPECT_TRUE(rows[4].contains(",0.2,-19.5,-3.5,,1.25,in tolerance")) << rows[4].toStdString();

    // the PDF material is the run's own
    EXPECT_EQ(shell::lastRun().reportPath, report);
    EXPECT_FALSE(shell::lastRun().chart.isNull());
    const shell::PdfReport pdf = shell::pdfReportOf(report);
    ASSERT_NE(pdf.results, nullptr);
    EXPECT_EQ(pdf.results->points().size(), 2u);
    EXPECT_FALSE(pdf.chart.isNull());
    EXPECT_EQ(pdf.title, "COND1");
}

// A row's level is the level the generator was sent: the tenth its level command carries, written as that
// tenth whatever the run computed (an event's level too).
TEST_F(RunResultsTest, ARowsLevelIsTheTenthTheGeneratorWasSent) {
    struct Case {
        float computed;
        const char* written;
    };
    const Case cases[] = {{-0.7814617f, "-0.8"}, {-0.19999993f, "-0.2"}, {-2.1000028f, "-2.1"}, {-12.10545f, "-12.1"},
                          {5.0f, "5"},           {-0.04f, "0"}};
    RunContext ctx(window(), model::App::Conducted);
    beginResults(ctx, PassKind::Sweep, {{int(std::size(cases)), 1000}});
    for (const Case& c : cases) {
        record(ctx, 10, c.computed, -30);
        EXPECT_EQ(model::resultNumber(model::theResults().points().back().level), c.written) << c.computed;
        EXPECT_EQ(model::resultNumber(levelAsSent(c.computed)), c.written) << c.computed;
    }
    store().CurLevel = -0.19999993f;
    addResultEvent(ctx, "Pause");
    EXPECT_EQ(model::resultNumber(*model::theResults().events().back().level), "-0.2");
}

// A point read without a monitor (the stripline test: its reading line's monitor unit "dBm" shows
// "-----") makes no monitor column; a monitor read makes one, named by its unit.
TEST_F(RunResultsTest, AMonitorColumnOnlyForAMonitorRead) {
    RecordedPoint unread{10, -20, -3.5f, -30.0f};
    std::vector<model::ResultReading> r = resultReadings(unread, {"dBm", "dBm", "dBm"});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].name, "Forward");
    EXPECT_EQ(r[1].name, "Reverse");
    RecordedPoint read{10, -20, -3.5f, std::nullopt, 98.9f};
    r = resultReadings(read, {"dBm", "dBm", "mA"});
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].name, "Reverse");  // a reverse not read keeps its column
    EXPECT_FALSE(r[1].value);
    EXPECT_EQ(r[2], (model::ResultReading{"Current", "mA", 98.9f}));
}

TEST_F(RunResultsTest, AnEarlierReportsPdfReadsItsResultsFile) {
    RunContext ctx(window(), model::App::Conducted);
    QDir().mkpath(dir.path() + "/Reports");
    beginResults(ctx, PassKind::Sweep, {{1, 1000}});
    record(ctx, 1.5f, -10.0f, -40.0f);
    const QString first = dir.path() + "/Reports/COND1.txt";
    ASSERT_FALSE(finishResults(ctx, first).isEmpty());
    beginResults(ctx, PassKind::Sweep, {{1, 1000}});
    record(ctx, 2.5f, -11.0f, -41.0f);
    record(ctx, 3.5f, -12.0f, -42.0f);
    ASSERT_FALSE(finishResults(ctx, dir.path() + "/Reports/COND2.txt").isEmpty());

    const shell::PdfReport pdf = shell::pdfReportOf(first);
    ASSERT_NE(pdf.results, nullptr);
    ASSERT_EQ(pdf.results->points().size(), 1u);
    EXPECT_FLOAT_EQ(pdf.results->points()[0].freq, 1.5f);
    EXPECT_TRUE(pdf.chart.isNull());  // the chart of that run is gone
}

TEST_F(RunResultsTest, ARunThatRecordedNothingWritesNoFile) {
    RunContext ctx(window(), model::App::Conducted);
    beginResults(ctx, PassKind::Sweep, {{3, 1000}});
    const QString report = dir.path() + "/Reports/COND1.txt";
    QDir().mkpath(dir.path() + "/Reports");  // a folder that would take it
    EXPECT_TRUE(finishResults(ctx, report).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.path() + "/Reports/COND1.csv"));
    EXPECT_EQ(shell::lastRun().reportPath, report);  // the PDF of its report can still be made
}

}  // namespace
}  // namespace tarvo::runcore
