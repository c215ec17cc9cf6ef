// The cursor, the marker read-out and the read-out labels' Change handlers of the three test windows
// on real host windows: real mouse and key events on the chart pictures, the fake clock for the
// marker timer.
#include "chartwindowhost.h"

#include "charts/graphlib.h"
#include "charts/readoutframes.h"
#include "charts/tracereplay.h"
#include "model/numtext.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>

#include <cmath>

using namespace tarvo;
using namespace tarvo::charts;
using namespace tarvo::charts::testing;
using model::App;

namespace {

class charts_Cursor : public ChartHostTest {};
class charts_MarkerReadout : public ChartHostTest {};
class charts_TraceBreaks : public ChartHostTest {};

void markTraces() {
    TraceMemory& t = charts::chart().Traces;
    t.LinPrevX = {1, 1, 1, 1};
    t.LogPrevX = {1, 1, 1, 1};
}

// Which slots are set to start a new line.
std::array<bool, 4> restarted() {
    const TraceMemory& t = charts::chart().Traces;
    return {t.LinPrevX[0] == 0, t.LinPrevX[1] == 0, t.LinPrevX[2] == 0, t.LinPrevX[3] == 0};
}

using Slots = std::array<bool, 4>;

}  // namespace

// ---- clicks ------------------------------------------------------------------------------------------

TEST_F(charts_Cursor, AClickPicksThePointWhoseHalfWayWindowHoldsIt) {
    open(App::Conducted);
    makeTrace({100, 200}, 1, UnitVoltage);
    mouseDown("pctGrLin", 149);
    EXPECT_EQ(chart().cursorPoint(), 0);
    EXPECT_EQ(caption("lbCurrFreq"), "100.000 MHz");
    EXPECT_EQ(caption("lbCurrLevel"), "-30.00 dBm");
    EXPECT_EQ(caption("lbMonitorMeas"), "5.00 V");
    EXPECT_EQ(caption("lbFwdMeas"), "-10.0 dBm");  // one decimal on the conducted click path
    EXPECT_EQ(caption("lbRevMeas"), "-40.0 dBm");
    EXPECT_EQ(text("tbMakeFreq"), "100.000 MHz");
    EXPECT_EQ(text("tbMakeMonitor"), "5.00 V");
    EXPECT_EQ(text("tbMakePM", 0), "-10.0 dBm");
    EXPECT_EQ(text("tbMakePM", 1), "-40.0 dBm");
    EXPECT_DOUBLE_EQ(w().line("lnLinCursor")->x1(), 100);
    mouseDown("pctGrLin", 151);
    EXPECT_EQ(chart().cursorPoint(), 1);
    EXPECT_EQ(caption("lbCurrFreq"), "200.000 MHz");
    EXPECT_DOUBLE_EQ(w().line("lnLinCursor")->x1(), 200);
}

TEST_F(charts_Cursor, RadiatedClickOnBothChartsAndTheRightButtonMenu) {
    open(App::Radiated);
    makeTrace({100, 200, 300}, 0, UnitField);
    mouseDown("pctGrLin", 290);
    EXPECT_EQ(caption("lbCurrFreq"), "300.000 MHz");
    EXPECT_EQ(caption("lbMonitorMeas"), "7.00 V/m");
    EXPECT_EQ(caption("lbFwdMeas"), "-10.00 dBm");
    selectChart(true);
    mouseDown("pctGrLin", 100);  // hidden now; the log chart is the one clicked
    mouseDown("pctGrLog", 2.0);
    EXPECT_EQ(caption("lbCurrFreq"), "100.000 MHz");
    mouseDown("pctGrLog", 2.46);
    EXPECT_EQ(caption("lbCurrFreq"), "300.000 MHz");
    EXPECT_DOUBLE_EQ(w().line("lnLogCursor")->x1(), logX(300));
    // The right button pops up the chart menu and leaves the cursor where it is.
    mouseDown("pctGrLog", 2.0, Qt::RightButton);
    QMenu* popup = w().menu("mnuSaveImage")->subMenu();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->actions().size(), 5);
    popup->hide();
    EXPECT_EQ(caption("lbCurrFreq"), "300.000 MHz");
    EXPECT_EQ(chart().cursorPoint(), 2);
    // A press on a marker is the marker's: the cursor stays.
    ShowLogMarker(w(), 0, 100);
    QWidget* marker = control("pctLogMarker", 0)->widget();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), marker->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(marker, &press);
    EXPECT_EQ(chart().cursorPoint(), 2);
}

TEST_F(charts_Cursor, ReadoutsOfATraceWithoutSomeValues) {
    open(App::Conducted);
    makeTrace({100, 200}, 1, UnitVoltage);
    model::theTrace().Header.TraceHasLevel = 0;
    model::theTrace().Header.TraceHasMonitor = 0;
    model::theTrace().Header.TraceHasForward = 0;
    w().label("lbRevMeas")->setCaption("kept");
    chart().SetCursorOnPoint(1);
    EXPECT_EQ(caption("lbCurrLevel"), "-----");
    EXPECT_EQ(text("tbMakeLevel"), "-----");
    EXPECT_EQ(caption("lbMonitorMeas"), "----- V");
    EXPECT_EQ(caption("lbFwdMeas"), "----- dBm");
    EXPECT_EQ(caption("lbRevMeas"), "-40.0 dBm");
    // The arrow keys leave a value the trace lacks as it is.
    w().label("lbMonitorMeas")->setCaption("kept");
    chart().setCursorPoint(1);
    pressKey("pctGraph", Qt::Key_Left);
    EXPECT_EQ(caption("lbCurrFreq"), "100.000 MHz");
    EXPECT_EQ(caption("lbMonitorMeas"), "kept");
    EXPECT_EQ(caption("lbRevMeas"), "-40.00 dBm");  // two decimals on the key path

    // Radiated: "-----" for the monitor, powers it lacks unchanged.
    open(App::Radiated);
    makeTrace({100, 200}, 0, UnitField);
    model::theTrace().Header.TraceHasMonitor = 0;
    model::theTrace().Header.TraceHasForward = 0;
    w().label("lbFwdMeas")->setCaption("kept");
    chart().SetCursorOnPoint(0);
    EXPECT_EQ(caption("lbMonitorMeas"), "-----");
    EXPECT_EQ(caption("lbFwdMeas"), "kept");
}

TEST_F(charts_Cursor, AutomotivePinsTheCursorAndCopiesEveryReadout) {
    open(App::Automotive);
    store().TestMethod = 3;
    makeTrace({100, 200, 300}, 2, UnitCurrent);
    QString error;
    w().callMethod(QStringLiteral("SetCursorOnPoint"), {-1}, &error);
    ASSERT_TRUE(error.isEmpty());
    EXPECT_EQ(store().CursorOnTracePoint, kFalse);
    w().callMethod(QStringLiteral("SetCursorOnPoint"), {1}, &error);
    EXPECT_EQ(store().CursorOnTracePoint, kTrue);
    EXPECT_EQ(caption("lbMonitorMeas"), "6.00 mA");
    EXPECT_EQ(text("tbMakeForward"), "-10.00 dBm");
    EXPECT_EQ(text("tbMakeReverse"), "-40.00 dBm");
    EXPECT_EQ(w().shape("shDotCol", 3)->fillColor(), display().TraceStyles[3].Color);
    EXPECT_TRUE(control("frMonitor")->enabled());
    // A trace without monitor readings greys the monitor read-out.
    model::theTrace().Header.TraceHasMonitor = 0;
    chart().SetCursorOnPoint(2);
    EXPECT_EQ(caption("lbMonitorMeas"), "-----");
    EXPECT_FALSE(control("frMonitor")->enabled());
    EXPECT_EQ(w().shape("shDotCol", 3)->fillColor(), kUnusedDotColor);
}

// ---- arrow keys ---------------------------------------------------------------------------------------

struct ArrowCase {
    const char* name;
    App app;
    std::vector<float> points;  // -9999 = a break record
    float stopsAt;
};

class charts_ArrowKeys : public ChartHostTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(charts_ArrowKeys, TheRightArrowStopsWhereTheWindowStops) {
    const ArrowCase& c = GetParam();
    open(c.app);
    model::RunTrace& t = model::theTrace();
    makeTrace({}, qint16(c.app));
    for (float f : c.points) {
        if (f == model::TraceBreakValue)
            model::AddTraceBreak(t);
        else
            model::AddTracePoint(t, f, -30, -10, -40, 5);
    }
    chart().SetCursorOnPoint(0);
    for (int i = 0; i < 8; ++i) pressKey("pctGraph", Qt::Key_Right);
    EXPECT_EQ(caption("lbCurrFreq"), model::fixedDecimal(QString::number(double(c.stopsAt), 'f', 3)) + " MHz");
    EXPECT_EQ(text("tbMakeFreq"), caption("lbCurrFreq"));
}

INSTANTIATE_TEST_SUITE_P(
    Traces, charts_ArrowKeys,
    ::testing::Values(
        // The radiated and automotive keys stop one element before the end of the point array.
        ArrowCase{"RadiatedEndingInABreak", App::Radiated, {100, 200, 300, -9999}, 300},
        ArrowCase{"RadiatedWithoutABreak", App::Radiated, {100, 200, 300}, 200},
        ArrowCase{"AutomotiveWithoutABreak", App::Automotive, {100, 200, 300}, 200},
        ArrowCase{"ConductedReachesTheLastPoint", App::Conducted, {100, 200, 300}, 300},
        ArrowCase{"ConductedStopsAtTheBreakBetweenRows", App::Conducted, {100, 200, -9999, 400, 500}, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(charts_Cursor, TheLeftArrowAndOtherKeys) {
    open(App::Radiated);
    makeTrace({100, 200, 300, 400, 500}, 0, UnitField);
    chart().setCursorPoint(0);
    w().label("lbCurrFreq")->setCaption("none");
    pressKey("pctGrLin", Qt::Key_Left);  // the chart pictures pass their keys on
    EXPECT_EQ(caption("lbCurrFreq"), "none");
    chart().setCursorPoint(1);
    pressKey("pctGrLin", Qt::Key_Left);
    EXPECT_EQ(chart().cursorPoint(), 0);
    pressKey("pctGrLin", Qt::Key_Right);  // one key, one point (the chart area does not take it again)
    EXPECT_EQ(chart().cursorPoint(), 1);
    pressKey("pctGrLin", Qt::Key_Left);
    EXPECT_EQ(caption("lbCurrFreq"), "100.000 MHz");
    // Any other key copies the read-outs into the table-making panel.
    w().label("lbCurrLevel")->setCaption("-12.00 dBm");
    pressKey("pctGraph", Qt::Key_A);
    EXPECT_EQ(text("tbMakeLevel"), "-12.00 dBm");
    // An empty trace: nothing at all.
    model::theTrace() = {};
    w().label("lbCurrLevel")->setCaption("-1.00 dBm");
    pressKey("pctGraph", Qt::Key_A);
    EXPECT_EQ(text("tbMakeLevel"), "-12.00 dBm");
}

// ---- marker read-out -------------------------------------------------------------------------------------

TEST_F(charts_MarkerReadout, TheBoxShowsTheMarkerAndHidesAfterFiveThenTwoSeconds) {
    open(App::Conducted);
    store().TraceLabels[2] = QStringLiteral("Freq. = 300");
    ShowLinMarker(w(), 2, 300);
    auto* box = w().textBox("tbMrkr", 0);
    click("pctLinMarker", 2);
    EXPECT_TRUE(box->visible());
    EXPECT_EQ(box->text(), QStringLiteral("Marker n\u00B03\r\nFreq. = 300"));
    // Just below the marker, opening to the right of its frequency.
    const forms::Control* marker = control("pctLinMarker", 2);
    EXPECT_DOUBLE_EQ(box->left(), marker->left() + marker->width() / 2);
    EXPECT_DOUBLE_EQ(box->top(), marker->top() + marker->height());
    EXPECT_DOUBLE_EQ(box->width(), lin()->scaleWidth() / 3.8);
    EXPECT_DOUBLE_EQ(box->height(), lin()->scaleHeight() / 2);
    clock.advance(4999);
    DoEventsOnce();
    EXPECT_TRUE(box->visible());
    clock.advance(1);
    DoEventsOnce();
    EXPECT_FALSE(box->visible());
    // A read-out opened while another shows: 2 s, and 2 s from then on.
    click("lbMrkr", 2);
    clock.advance(1000);
    DoEventsOnce();
    click("pctLinMarker", 2);
    EXPECT_EQ(w().timer("TimerMarker")->interval(), 2000);
    clock.advance(1999);
    DoEventsOnce();
    EXPECT_TRUE(box->visible());
    clock.advance(1);
    DoEventsOnce();
    EXPECT_FALSE(box->visible());
    control("pctLinMarker", 2)->fire(Event::MouseMove);
    clock.advance(2000);
    DoEventsOnce();
    EXPECT_FALSE(box->visible());
}

TEST_F(charts_MarkerReadout, AutomotiveBoxesLastTwoSecondsAndAMarkerNearTheEndOpensToTheLeft) {
    open(App::Automotive);
    selectChart(true);
    ShowLogMarker(w(), 0, 900);
    click("lbLogMrkr", 0);
    auto* box = w().textBox("tbMrkr", 1);
    ASSERT_TRUE(box->visible());
    const forms::Control* marker = control("pctLogMarker", 0);
    EXPECT_DOUBLE_EQ(box->left(), marker->left() + marker->width() / 2 - box->width());
    EXPECT_LT(box->left() + box->width(), std::log10(1000.0));
    clock.advance(2000);
    DoEventsOnce();
    EXPECT_FALSE(box->visible());
}

TEST_F(charts_MarkerReadout, RadiatedTimerHidesTheShownChartsBoxOnly) {
    open(App::Radiated);
    ShowLinMarker(w(), 1, 200);
    control("lbMrkr", 1)->fire(Event::MouseMove);  // the radiated labels answer the pointer too
    w().textBox("tbMrkr", 1)->setVisible(true);
    clock.advance(5000);
    DoEventsOnce();
    EXPECT_FALSE(control("tbMrkr", 0)->visible());
    EXPECT_TRUE(control("tbMrkr", 1)->visible());
    // The linear chart losing the focus hides its box at once.
    click("pctLinMarker", 1);
    control("pctGrLin")->fire(Event::LostFocus);
    EXPECT_FALSE(control("tbMrkr", 0)->visible());
}

// ---- the read-out labels during a run ------------------------------------------------------------------

TEST_F(charts_TraceBreaks, ConductedBreaksOnlyWhileMeasuring) {
    open(App::Conducted);
    markTraces();
    w().label("lbCurrLevel")->setCaption("-30.0 dBm");
    w().label("lbCurrFreq")->setCaption("1200.000 MHz");
    EXPECT_EQ(restarted(), (Slots{false, false, false, false}));

    store().MeasureActive = kTrue;
    store().NewScanRow = kTrue;
    w().label("lbCurrFreq")->setCaption("150.000 MHz");
    EXPECT_EQ(restarted(), (Slots{true, true, true, true}));
    EXPECT_EQ(store().NewScanRow, kFalse);
    EXPECT_FLOAT_EQ(chart().currentFreq(), 150);

    // Above the stop frequency: every line restarts; while making a table the level line only.
    markTraces();
    w().label("lbCurrFreq")->setCaption("1200.000 MHz");
    EXPECT_EQ(restarted(), (Slots{true, true, true, true}));
    markTraces();
    store().MakingTable = kTrue;
    w().label("lbCurrFreq")->setCaption("1300.000 MHz");
    EXPECT_EQ(restarted(), (Slots{true, false, false, false}));
    store().MakingTable = kFalse;

    // A frequency without a level breaks everything, and the next level repeats the frequency's handling.
    markTraces();
    w().label("lbCurrLevel")->setCaption("-----");
    w().label("lbCurrFreq")->setCaption("160.000 MHz");
    EXPECT_EQ(restarted(), (Slots{true, true, true, true}));
    EXPECT_FLOAT_EQ(chart().currentFreq(), 1300);
    w().label("lbCurrLevel")->setCaption("-29.0 dBm");
    EXPECT_FLOAT_EQ(chart().currentFreq(), 160);
    w().label("lbCurrLevel")->setCaption("-28.0 dBm");  // nothing pending, no probe run: no repeat
    store().TestPaused = kTrue;
    markTraces();
    w().label("lbCurrLevel")->setCaption("-27.0 dBm");
    EXPECT_EQ(restarted(), (Slots{false, false, false, false}));
    store().CurrentProbeRun = kTrue;  // in a closed-loop run every level correction counts
    w().label("lbCurrLevel")->setCaption("-26.0 dBm");
    EXPECT_EQ(restarted(), (Slots{true, true, true, true}));
}

TEST_F(charts_TraceBreaks, RadiatedRestartsTheLevelLineAtTheSweepEnds) {
    open(App::Radiated);
    struct Step {
        const char* freq;
        bool paused, saturation;
        Slots restarts;
    };
    const Step steps[] = {
        {"500.000 MHz", false, false, {false, false, false, false}},
        {"80.000 MHz", false, false, {true, false, false, false}},
        {"1001.000 MHz", false, false, {true, false, false, false}},
        {"600.000 MHz", true, false, {true, true, false, false}},
        {"1200.000 MHz", false, true, {false, false, false, false}},
    };
    for (const Step& s : steps) {
        markTraces();
        store().TestPaused = toFlag(s.paused);
        store().SatTestRunning = toFlag(s.saturation);
        w().label("lbCurrFreq")->setCaption(s.freq);
        EXPECT_EQ(restarted(), s.restarts) << s.freq;
    }
}

TEST_F(charts_TraceBreaks, AutomotivePlotsTheRunningPointAndKeepsTheNumbers) {
    open(App::Automotive);
    ClearTraces();
    w().label("lbCurrLevel")->setCaption("-20.0 dBm");
    w().label("lbCurrFreq")->setCaption("150.000 MHz");
    EXPECT_FLOAT_EQ(chart().plotFreq(), 150);
    EXPECT_FLOAT_EQ(chart().plotLevel(), -20);
    EXPECT_FLOAT_EQ(charts::chart().Traces.LinPrevX[0], 150);
    EXPECT_FLOAT_EQ(charts::chart().Traces.LinPrevY[0], -20);
    EXPECT_DOUBLE_EQ(w().line("lnLinCursor")->x1(), 150);

    // A closed-loop run plots only once its first sweep is done; its level corrections plot too.
    store().CurrentProbeRun = kTrue;
    w().label("lbCurrFreq")->setCaption("160.000 MHz");
    EXPECT_FLOAT_EQ(charts::chart().Traces.LinPrevX[0], 150);
    store().FirstSweepDone = kTrue;
    w().label("lbCurrLevel")->setCaption("-19.0 dBm");
    EXPECT_FLOAT_EQ(charts::chart().Traces.LinPrevX[0], 160);
    EXPECT_FLOAT_EQ(charts::chart().Traces.LinPrevY[0], -19);

    // A cursor the operator put on a stored point stops the plotting.
    store().CursorOnTracePoint = kTrue;
    w().label("lbCurrFreq")->setCaption("170.000 MHz");
    EXPECT_FLOAT_EQ(charts::chart().Traces.LinPrevX[0], 160);
    EXPECT_FLOAT_EQ(chart().plotFreq(), 170);
    store().CursorOnTracePoint = kFalse;

    // Past the stop frequency the lines restart after the point; a pause restarts them at once.
    markTraces();
    w().label("lbCurrFreq")->setCaption("1001.000 MHz");
    EXPECT_EQ(restarted(), (Slots{true, true, true, false}));
    markTraces();
    store().TestPaused = kTrue;
    w().label("lbCurrFreq")->setCaption("180.000 MHz");
    EXPECT_EQ(restarted(), (Slots{true, true, true, false}));
    store().TestPaused = kFalse;

    // A blank level breaks every line; the next level repeats the frequency's handling.
    store().CurrentProbeRun = kFalse;
    markTraces();
    w().label("lbCurrLevel")->setCaption("-----");
    w().label("lbCurrFreq")->setCaption("190.000 MHz");
    EXPECT_EQ(restarted(), (Slots{true, true, true, true}));
    EXPECT_FLOAT_EQ(chart().plotFreq(), 180);
    w().label("lbCurrLevel")->setCaption("-18.0 dBm");
    EXPECT_FLOAT_EQ(chart().plotFreq(), 190);
    EXPECT_FLOAT_EQ(charts::chart().Traces.LinPrevX[0], 190);
}

TEST_F(charts_TraceBreaks, AutomotiveRunningPointAtZeroDbmMovesTheCursorButDrawsNoLine) {
    open(App::Automotive);
    ClearTraces();
    w().label("lbCurrLevel")->setCaption("-20.0 dBm");
    w().label("lbCurrFreq")->setCaption("150.000 MHz");
    w().label("lbCurrLevel")->setCaption("0.0 dBm");  // no probe run: the level alone plots nothing
    w().label("lbCurrFreq")->setCaption("160.000 MHz");
    EXPECT_DOUBLE_EQ(w().line("lnLinCursor")->x1(), 160);
    EXPECT_FLOAT_EQ(charts::chart().Traces.LinPrevX[0], 150);  // a level of exactly 0 dBm is not plotted
}

TEST_F(charts_TraceBreaks, AutomotiveStriplineRecordsItsPointsFromTheMonitorReading) {
    open(App::Automotive);
    store().TestMethod = 5;
    store().AutoForwardReading = -12;
    store().AutoReverseReading = -35;
    w().label("lbCurrLevel")->setCaption("-20.0 dBm");
    w().label("lbCurrFreq")->setCaption("150.000 MHz");
    const int before = model::theTrace().PointCount();
    w().label("lbMonitorMeas")->setCaption("12.50 V/m");
    EXPECT_FLOAT_EQ(chart().monitorValue(), 12.5f);
    EXPECT_FLOAT_EQ(chart().monitorUnitFactor(), 0.001f);  // the "m" of "V/m" counts as milli
    EXPECT_FLOAT_EQ(chart().monitorDisplayFactor(), 1000);
    ASSERT_EQ(model::theTrace().PointCount(), before + 1);
    EXPECT_EQ(model::theTrace().Points.back(), (model::TracePoint{150, -20, -12, -35, 12.5f}));
    EXPECT_EQ(model::ReadingTexts()[0], "150.000 MHz");
    // No reading: nothing plotted, nothing recorded, the numbers kept.
    w().label("lbMonitorMeas")->setCaption("-----");
    EXPECT_EQ(model::theTrace().PointCount(), before + 1);
    EXPECT_FLOAT_EQ(chart().monitorValue(), 12.5f);
    // Other methods keep the numbers for the run without recording.
    store().TestMethod = 3;
    w().label("lbMonitorMeas")->setCaption("45.0 mA");
    EXPECT_FLOAT_EQ(chart().monitorValue(), 45);
    EXPECT_EQ(model::theTrace().PointCount(), before + 1);
}
