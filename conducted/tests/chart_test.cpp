// The chart of the conducted window, driven by the window's own controls: the level axes from the
// test level, the limit line, the cursor, the markers, the sweep files, the bitmap and the resize.
#include "charts/chartmath.h"
#include "charts/chartstate.h"
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "conducted/tests/condtest.h"
#include "conducted/window/condchart.h"
#include "conducted/window/parts.h"
#include "model/tracefile.h"
#include "platform/forms/clock.h"
#include "platform/forms/units.h"

#include <QImageReader>
#include <cmath>

namespace tarvo::conducted::testing {
namespace {

using charts::WindowChart;

// Drives the chart through the window's own tabs, boxes, menus and synthesized mouse and key
// events, then checks captions, stored state, pixels and files. A test opens the window first,
// because that lays the chart out, and then fills the one global trace that the cursor, the sweep
// files and the resize work on. The limit tests type a test level and leave the box by focusing
// the start button, so the level is in effect before the axes are read. The sweep tests queue a
// file name before each menu click, because the dialog asks for it during the click.
class CondChartTest : public CondWindowTest {
protected:
    // The fake clock is a member of this fixture, so the global pointer to it is dropped before
    // the base closes the window and the fixture dies. This also runs for tests that never
    // installed the clock.
    void TearDown() override {
        setClock(nullptr);
        CondWindowTest::TearDown();
    }
    // The window on its "Measure" tab with the chart in front.
    WirixMainUi& openOnTheChart() {
        WirixMainUi& w = open();
        // Passing through tab 0 makes the step to tab 1 a real change, whichever tab the window
        // opened on.
        w.tabStrip("SSTMain")->setTab(0);
        w.tabStrip("SSTMain")->setTab(1);
        QApplication::processEvents();
        EXPECT_TRUE(w.find("pctGraph")->visible());
        EXPECT_GT(store().ChartWidth, 0) << "the resize rules sized the chart";
        return w;
    }
    // A stored conducted run at these frequencies (-9999 marks a break between rows).
    static void makeTrace(const std::vector<float>& freqs) {
        // Replaces the global trace with one point per frequency, with levels computed from the
        // index so that each run gives the same data. A break also uses up an index: in {100, 200,
        // -9999, 400, 500} the point at 400 takes its levels from i = 3.
        model::RunTrace& t = model::theTrace();
        t = {};
        // Zero means "not found yet". Only positive entries count, so {100, 200, -9999, 400, 500}
        // gives a range of 100 to 500 and the break mark stays out of the header.
        float first = 0, last = 0;
        for (float f : freqs)
            if (f > 0) {
                if (first == 0) first = f;
                last = f;
            }
        model::BeginTrace(t, store().CondSettings, store().CondDisplay, first, last, 0);
        t.Header.AppKind = 1;
        t.Header.AUnitFactor = 1;
        // All four levels are flagged as present because AddTracePoint below gets a value for each
        // of them.
        t.Header.TraceHasLevel = t.Header.TraceHasForward = t.Header.TraceHasReverse = t.Header.TraceHasMonitor = -1;
        for (std::size_t i = 0; i < freqs.size(); ++i) {
            if (freqs[i] < 0)
                model::AddTraceBreak(t);
            else
                model::AddTracePoint(t, freqs[i], -30.0f + 8 * std::sin(float(i) / 4), -10.0f + float(i % 7),
                                     -40.0f + float(i % 5), 5.0f + float(i % 3));
        }
    }
    // Presses the left button at x, given in the canvas's own scale units, halfway down the
    // picture. There is no release event, so what the tests see comes from the press alone.
    static void mouseDown(WirixMainUi& w, const QString& picture, double x) {
        forms::Canvas* c = w.canvas(picture);
        const QPointF p = c->toPixel(x, c->scaleTop() + c->scaleHeight() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, p, c->widget()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(c->widget(), &press);
    }
    // Sends the key straight to the control's widget, so the control need not hold the focus.
    static void pressKey(WirixMainUi& w, const QString& name, Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w.find(name)->widget(), &press);
    }
    // Counts exact colour matches from top to bottom. A column outside the picture gives 0, which
    // would satisfy an upper bound, so a caller also has to prove that the colour is there.
    static int countInColumn(forms::Canvas* c, double x, qint64 color) {
        const QImage image = c->image();
        const int px = qRound(c->toPixel(x, 0).x());
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            if (px >= 0 && px < image.width() && qColorToVbColor(QColor(image.pixel(px, y))) == color) ++n;
        return n;
    }
    // Looks at the 3 by 3 pixels around the point, so a rounding difference of one pixel between
    // the drawing and this conversion does not matter. The colour itself must match exactly.
    static bool colorNear(forms::Canvas* c, double x, double y, qint64 color) {
        const QPointF p = c->toPixel(x, y);
        const QImage image = c->image();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint px(qRound(p.x()) + dx, qRound(p.y()) + dy);
                if (image.rect().contains(px) && qColorToVbColor(QColor(image.pixel(px))) == color) return true;
            }
        return false;
    }
    QString sweep(const QString& name) const { return path("Sweeps/" + name); }
    FakeClock clock;
};

// The current axis follows from the level: 10 / 150 is 66.7 mA, which takes the 100 mA range, and
// 30 / 150 is exactly 200 mA, which still fits the 200 mA range.
TEST_F(CondChartTest, TheTestLevelSetsTheVoltageAndCurrentAxes) {
    WirixMainUi& w = open();
    showSettings(w);
    typeInto(w, "cbLimit", "10");
    focusOn(w, "cmdExec");
    EXPECT_EQ(w.combo("cbVRange")->items(), QStringList({"1", "3", "5", "10"}));
    EXPECT_EQ(w.combo("cbARange")->text(), "100mA");
    EXPECT_EQ(text(w, "tbAReference"), "66.7");
    EXPECT_EQ(w.label("lbRng", 11)->caption(), "mA");
    typeInto(w, "cbLimit", "30");
    focusOn(w, "cmdExec");
    EXPECT_EQ(w.combo("cbARange")->text(), "200mA");
}

// One method and the place of its limit line. The coupling is the index of the optCond option to
// click, and voltage tells whether the level is read on the V scale or on the A scale.
struct LimitCase {
    const char* name;
    int coupling;  // -1: the table making
    float level;   // on the limit's scale: mA (current probe) or V
    bool voltage;
};

class CondChartLimit : public CondChartTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(CondChartLimit, TheLimitLineLiesAtTheTestLevelOfTheMethod) {
    const LimitCase& c = GetParam();
    WirixMainUi& w = openOnTheChart();
    typeInto(w, "cbLimit", "10");
    focusOn(w, "cmdExec");
    if (c.coupling >= 0) {
        w.tabStrip("SSTConfig")->setTab(0);
        w.option("optCond", c.coupling)->operatorClick();  // redraws the chart with its limit
    } else {
        // This case clicks no option, so the test takes the steps itself: the method first, then
        // the level scale and the frequency axis, and the limit line last, on the finished axes.
        store().TestMethod = 4;
        w.SetTestType(4);
        w.chart().SetGraphYScale();
        w.chart().ChangeFrequency();
        w.chart().SetLimitOnGraph();
        w.panels().show(false, false, true);
    }
    // The window decides which of the two pictures is in use, and the test follows it, so it does
    // not depend on the default axis.
    const bool log = w.option("optLog")->value();
    forms::Canvas* pic = w.canvas(log ? "pctGrLog" : "pctGrLin");
    const charts::LevelScale& scale = c.voltage ? charts::chart().V : charts::chart().A;
    // Carries the level from its own scale to the common Level scale, in whose units the canvas is
    // drawn.
    const float y =
        charts::MapToPixel(c.level, scale.ref, scale.span, charts::chart().Level.ref, charts::chart().Level.span);
    // The logarithmic picture counts x in decades, so 100 MHz lies at 2 there and at 100 on the
    // linear one.
    const double x = log ? std::log10(100.0) : 100;  // inside the sweep of 0.15 to 230 MHz
    const double top = log ? charts::chart().LogChartTop : charts::chart().LinChartTop;
    EXPECT_TRUE(colorNear(pic, x, top - y, store().CondDisplay.LimitColor));
    // Three pixels leave room for the thickness of the line. No pixel at all would pass too, so
    // the check before this one is what proves the line is drawn.
    EXPECT_LE(countInColumn(pic, x, store().CondDisplay.LimitColor), 3) << "one line in the column";
}

INSTANTIATE_TEST_SUITE_P(Methods, CondChartLimit,
                         ::testing::Values(LimitCase{"MonitoringProbeAt66mA", 1, 10.0f / 150 / 0.001f, false},
                                           LimitCase{"TableMakingAt10Volts", -1, 10.02f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The cursor goes to the nearest point: between 100 and 200 the middle is 150, so 149 picks 100
// and 151 picks 200.
TEST_F(CondChartTest, ClicksAndArrowsMoveTheCursorOverTheTrace) {
    WirixMainUi& w = openOnTheChart();
    w.option("optLin")->operatorClick();
    ASSERT_TRUE(w.find("pctGrLin")->visible());
    makeTrace({100, 200});
    mouseDown(w, "pctGrLin", 149);
    EXPECT_EQ(w.label("lbCurrFreq")->caption(), "100.000 MHz");
    mouseDown(w, "pctGrLin", 151);
    EXPECT_EQ(w.label("lbCurrFreq")->caption(), "200.000 MHz");
    EXPECT_EQ(text(w, "tbMakeFreq"), "200.000 MHz");
    // the arrows walk the points and stop at the break between two rows
    makeTrace({100, 200, -9999, 400, 500});
    mouseDown(w, "pctGrLin", 100);
    ASSERT_EQ(w.label("lbCurrFreq")->caption(), "100.000 MHz");
    // One press reaches 200 and the other three must stay there. If the break did not stop them,
    // they would go on into the row of 400 and 500.
    for (int i = 0; i < 4; ++i) pressKey(w, "pctGrLin", Qt::Key_Right);
    EXPECT_EQ(w.label("lbCurrFreq")->caption(), "200.000 MHz");
}

TEST_F(CondChartTest, TheMarkerReadoutHidesAfterFiveThenTwoSeconds) {
    // The clock is in place before the window opens, so the window runs on fake time from the
    // start.
    setClock(&clock);
    WirixMainUi& w = openOnTheChart();
    w.option("optLin")->operatorClick();
    store().TraceLabels[2] = QStringLiteral("Freq. = 300");
    // Marker index 2 is shown as number 3, with the text of TraceLabels[2] on the line below.
    charts::ShowLinMarker(w, 2, 300);
    auto* box = w.textBox("tbMrkr", 0);
    w.runClick("pctLinMarker", 2);
    ASSERT_TRUE(box->visible());
    EXPECT_EQ(box->text(), QStringLiteral("Marker n\u00B03\r\nFreq. = 300"));
    // 4999 ms and then 1 ms more pin the limit at exactly 5000. Each advance is followed by one
    // event pass, in which a due timer can run.
    clock.advance(4999);
    DoEventsOnce();
    EXPECT_TRUE(box->visible());
    clock.advance(1);
    DoEventsOnce();
    EXPECT_FALSE(box->visible());
    w.runClick("pctLinMarker", 2);
    clock.advance(1000);
    DoEventsOnce();
    w.runClick("pctLinMarker", 2);
    // The interval is read only after the third click, so the test does not settle which interval
    // the second click used.
    EXPECT_EQ(w.timer("TimerMarker")->interval(), 2000);
    clock.advance(2000);
    DoEventsOnce();
    EXPECT_FALSE(box->visible());
}

TEST_F(CondChartTest, ATruncatedSweepKeepsTheTraceAndTheFileInUse) {
    WirixMainUi& w = openOnTheChart();
    makeTrace({100, 200, 300, 400});
    dialogs.queueFile(sweep("good.Swc"));
    w.menu("mnuSaveSweep")->click();
    ASSERT_TRUE(QFile::exists(sweep("good.Swc")));
    dialogs.queueFile(sweep("good.Swc"));
    w.menu("mnuLoadSweep")->click();
    ASSERT_EQ(store().SweepFilePath, sweep("good.Swc"));
    // A copy, not a reference, so the comparison after the failed load has something independent
    // to compare with.
    const model::RunTrace before = model::theTrace();
    QByteArray bytes = model::sweepBytes(before);
    // The bytes are those of a valid sweep with only the end cut off, so the loader meets good
    // data before it runs out.
    bytes.chop(7);
    writeFile("Sweeps/bad.Swc", bytes);
    dialogs.queueFile(sweep("bad.Swc"));
    w.menu("mnuLoadSweep")->click();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith("Cannot load sweep file"));
    EXPECT_EQ(model::theTrace(), before);
    EXPECT_EQ(store().SweepFilePath, sweep("good.Swc"));
}

TEST_F(CondChartTest, ResizeReplaysTheLoadedSweepWhileItsFileIsThere) {
    WirixMainUi& w = openOnTheChart();
    makeTrace({100, 200, 300, 400});
    dialogs.queueFile(sweep("replay.Swc"));
    w.menu("mnuSaveSweep")->click();
    dialogs.queueFile(sweep("replay.Swc"));
    w.menu("mnuLoadSweep")->click();
    // The trace in memory is emptied, so the four points found after the resize can only come from
    // the file.
    model::theTrace() = {};
    w.moveTwips(0, 0, 15000, 10000);
    EXPECT_EQ(model::theTrace().PointCount(), 4) << "replayed from its file";
    QFile::remove(sweep("replay.Swc"));
    model::theTrace() = {};
    // The width differs by 15 twips from the last one, so this is a resize again. With the file
    // gone the trace stays empty, and no message appears.
    w.moveTwips(0, 0, 15015, 10000);
    EXPECT_EQ(model::theTrace().PointCount(), 0);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(CondChartTest, TheBitmapHasTheSizeOfTheChart) {
    WirixMainUi& w = openOnTheChart();
    makeTrace({100, 200, 300, 400});
    dialogs.queueFile(path("Reports/chart.bmp"));
    w.menu("mnuSaveBmp")->click();
    ASSERT_TRUE(QFile::exists(path("Reports/chart.bmp"))) << messages().join('|').toStdString();
    const QImage saved(path("Reports/chart.bmp"));
    EXPECT_EQ(saved.size(), w.find("pctGraph")->widget()->size());
}

// The chart of the conducted window with a sweep file loaded (test-artifacts/conducted-chart-sweep.png).
TEST_F(CondChartTest, ScreenshotWithASweep) {
    WirixMainUi& w = openOnTheChart();
    std::vector<float> freqs;
    // Steps of a constant factor lie evenly on a logarithmic axis. From 0.15 this gives 53 points,
    // the last near 215 MHz.
    for (float f = 0.15f; f < 230; f *= 1.15f) freqs.push_back(f);
    store().CondSettings.StartFreq = 0.15f;
    store().CondSettings.StopFreq = 230;
    makeTrace(freqs);
    // Saved directly rather than through the menu, so only the load needs a queued file name.
    ASSERT_TRUE(model::SaveSweep(sweep("shot.Swc"), model::theTrace()));
    dialogs.queueFile(sweep("shot.Swc"));
    w.menu("mnuLoadSweep")->click();
    ASSERT_TRUE(messages().isEmpty());
    WindowChart::of(w)->SetCursorOnPoint(20);
    saveArtifact(w, "conducted-chart-sweep", "pctGraph");
}

}  // namespace
}  // namespace tarvo::conducted::testing
