// The stored trace put back on a host window's chart, the point under the pointer and the text report.
#include "chartwindowhost.h"

#include "charts/graphlib.h"
#include "charts/readoutframes.h"
#include "charts/tracereplay.h"
#include "platform/files/textcodec.h"
#include "store/store.h"

#include <QFile>

#include <cmath>

using namespace tarvo;
using namespace tarvo::charts;
using namespace tarvo::charts::testing;
using model::App;

namespace {

// Tests how a stored trace is put back on a chart, searched by pointer position and written out as
// text. The replay tests open a host window, fill the shared trace from model::theTrace() and then
// call ShowTrace, which is not handed a trace; the results are read from controls, chart scales
// and drawn pixels. The search and report tests need no window and pass a local RunTrace directly.
// The limit and search tests are driven by case tables.
class charts_Replay : public ChartHostTest {};

// Only the frequency differs between the points, so an index returned by a search can come from
// nothing but the frequency.
model::RunTrace pointsAt(std::initializer_list<float> freqs) {
    model::RunTrace t;
    for (float f : freqs) model::AddTracePoint(t, f, -30, -10, -40, 5);
    return t;
}

// Splits on CR LF only, so a bare LF would stay inside an element and fail the comparisons. A text
// that ends in CR LF gives one empty element at the end.
QStringList lines(const QString& text) { return text.split(QStringLiteral("\r\n")); }

}  // namespace

// ---- the point under the pointer ---------------------------------------------------------------------

struct FindCase {
    const char* name;
    // The position in axis units: the frequency itself on a linear chart, its base-10 logarithm on
    // a logarithmic one.
    float x;
    bool log;
    int index;
};

class charts_FindTracePoint : public ::testing::TestWithParam<FindCase> {};

// A point owns the span from halfway to its left neighbour to halfway to its right one, edges
// excluded. For the point at 100 that is 95 to 110, so 95.5 and 109.9 give index 1, while 95 and
// 110 belong to no point and fall back to the last index, 3.
TEST_P(charts_FindTracePoint, HalfWayWindowsAndTheLastPointFallback) {
    const model::RunTrace t = pointsAt({90, 100, 120, 130});
    EXPECT_EQ(FindTracePoint(GetParam().x, GetParam().log, t), GetParam().index);
}

// The fallback is the last point on either side: 50 gives index 3 just as 500 does. In the
// logarithmic case x = 2 stands for 10^2 = 100, which is index 1.
INSTANTIATE_TEST_SUITE_P(
    Frequencies, charts_FindTracePoint,
    ::testing::Values(FindCase{"InsideTheWindowLow", 95.5f, false, 1},
                      FindCase{"InsideTheWindowHigh", 109.9f, false, 1},
                      FindCase{"OnTheWindowsLowerEdge", 95, false, 3}, FindCase{"OnTheWindowsUpperEdge", 110, false, 3},
                      FindCase{"ExactlyOnAPoint", 90, false, 0}, FindCase{"BelowTheFirstPoint", 50, false, 3},
                      FindCase{"BeyondTheLastPoint", 500, false, 3}, FindCase{"LogarithmicChart", 2, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// -1 is returned only for a trace without points. With a single point the fallback finds index 0,
// however far away the pointer is.
TEST(charts_FindTracePointEmpty, AnEmptyTraceHasNoPoint) {
    EXPECT_EQ(FindTracePoint(100, false, model::RunTrace{}), -1);
    EXPECT_EQ(FindTracePoint(100, false, pointsAt({300})), 0);
}

// ---- replay -----------------------------------------------------------------------------------------

TEST_F(charts_Replay, NoTraceNoReplay) {
    open(App::Conducted);
    // The two panels start in the state opposite to a shown chart, so a replay that switched them
    // without a trace would be noticed.
    control("pctSetupTable")->setVisible(true);
    control("pctGraph")->setVisible(false);
    ShowTrace(w(), display(), false);
    EXPECT_TRUE(control("pctSetupTable")->visible());
    EXPECT_FALSE(control("pctGraph")->visible());
}

TEST_F(charts_Replay, TheTracesScalesRangeFramesAndEventMarkersComeBack) {
    open(App::Conducted);
    control("pctComponents")->setVisible(true);
    control("pctGraph")->setVisible(false);
    makeTrace({150, 200, 250, 300}, 1, UnitCurrent);
    // A reference into the shared trace: the header must be complete before ShowTrace reads it.
    model::TraceHeader& h = model::theTrace().Header;
    h.StartFreq = 100;
    h.StopFreq = 400;
    h.ASpan = 0.1f;
    h.AUnitFactor = 0.001f;
    h.RefDivision = 6;
    h.TraceHasForward = 0;
    // The frequencies run from 151,5 to 162,5 and are given with a decimal comma, to check that
    // they are turned into a decimal point.
    for (int k = 1; k <= 12; ++k)
        model::AddTraceEvent(model::theTrace(), QStringLiteral("%1,5").arg(150 + k), "-30.0", "-10.0", "-40.0", "5.0",
                             QStringLiteral("event %1").arg(k), "00:00:01");
    ShowTrace(w(), display(), false);
    EXPECT_TRUE(control("pctGraph")->visible());
    EXPECT_FALSE(control("pctComponents")->visible());
    // The axis comes from the header's 100 to 400, not from the points, which cover only 150 to
    // 300.
    EXPECT_DOUBLE_EQ(lin()->scaleLeft(), 100);
    EXPECT_DOUBLE_EQ(lin()->scaleLeft() + lin()->scaleWidth(), 400);
    EXPECT_FLOAT_EQ(charts::chart().A.span, 100);  // 0.1 A in mA
    // The reference lies at division 6 of 10, so 100 mA * 6 / 10 = 60 mA.
    EXPECT_FLOAT_EQ(charts::chart().A.ref, 60);
    // A quantity the header marks as not recorded has its read-out disabled and shows dashes; the
    // reverse read-out stays in use.
    EXPECT_FALSE(control("frFwd")->enabled());
    EXPECT_EQ(caption("lbFwdMeas"), "-----");
    EXPECT_TRUE(control("frRvs")->enabled());
    // The level trace runs through its points.
    EXPECT_TRUE(colorNear(lin(), 200, levelY(false, -31), display().TraceStyles[0].Color, 2));
    // Twelve events: markers 1 to 10, then the first two again; read-out 0 is the eleventh event's.
    for (int m = 0; m < 10; ++m) EXPECT_TRUE(control("pctLinMarker", m)->visible()) << m;
    EXPECT_TRUE(store().TraceLabels[0].startsWith("Freq. = 161.5       \r\nLevel = -30.0"));
    EXPECT_TRUE(store().TraceLabels[0].contains("Monitor = 5.0"));
    EXPECT_TRUE(store().TraceLabels[0].endsWith("event 11"));
    // Twelve events overwrite only read-outs 0 and 1, so number 2 still holds the third event.
    EXPECT_TRUE(store().TraceLabels[2].endsWith("event 3"));
    EXPECT_EQ(model::theTrace().Events[0].FreqText, "151.5       ");  // the decimal point is kept in the trace
    const forms::Control* marker = control("pctLinMarker", 0);
    // The marker is placed in the chart's own scale units, so its centre can be compared directly
    // with the frequency of the eleventh event.
    EXPECT_NEAR(marker->left() + marker->width() / 2, 161.5, 0.01);
}

struct LimitReplayCase {
    const char* name;
    qint16 appKind;
    qint16 methodOption;
    qint16 unitKind;
    // Volts for conducted traces, even when the chart shows current; amperes for automotive bulk
    // current.
    float stored;  // the stored limit level
    bool drawn;
    bool voltage;
    float onScale;  // where it is drawn, on the current or voltage scale
};

// ChartHostTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class charts_ReplayLimits : public ChartHostTest, public ::testing::WithParamInterface<LimitReplayCase> {};

TEST_P(charts_ReplayLimits, LimitsComeBackForConductedAndBulkCurrentTraces) {
    const LimitReplayCase& c = GetParam();
    // The window opened has to match the kind written into the trace: 0 radiated, 1 conducted, 2
    // automotive.
    open(c.appKind == 0 ? App::Radiated : c.appKind == 1 ? App::Conducted : App::Automotive);
    makeTrace({100, 1000}, c.appKind, c.unitKind);
    model::TraceHeader& h = model::theTrace().Header;
    h.MethodOption = c.methodOption;
    h.ASpan = 0.2f;
    h.AUnitFactor = 1;
    h.VSpan = 20;
    h.VRef = 10;
    // The limit is level from 100 to 1000, so the column at 500 meets it at the same height as any
    // other in between.
    model::AddTraceLimit(model::theTrace(), 100, 1000, c.stored, c.stored);
    ShowTrace(w(), display(), false);
    const LevelScale& scale = c.voltage ? charts::chart().V : charts::chart().A;
    // levelY expects a value on the level scale, so the current or voltage is first carried over
    // to the level that shares its height on the chart.
    const float y = MapToPixel(c.onScale, scale.ref, scale.span, charts::chart().Level.ref, charts::chart().Level.span);
    EXPECT_EQ(colorNear(lin(), 500, levelY(false, y), display().LimitColor, 1), c.drawn);
    if (!c.drawn) {
        // The check above looks only around the expected height; this one makes sure the limit
        // colour appears nowhere in the column.
        EXPECT_EQ(countInColumn(lin(), 500, display().LimitColor), 0);
    }
}

// The conducted current case stores 15 V, drawn at 15 / 150 = 0.1 A, while bulk current is drawn
// at its stored 0.15 A. Method option 1 alone suppresses the same automotive limit.
INSTANTIATE_TEST_SUITE_P(
    Traces, charts_ReplayLimits,
    ::testing::Values(LimitReplayCase{"ConductedCurrent", 1, 0, UnitCurrent, 15, true, false, 0.1f},
                      LimitReplayCase{"ConductedVoltage", 1, 0, UnitVoltage, 10, true, true, 10.02f},
                      LimitReplayCase{"AutomotiveBulkCurrent", 2, 0, UnitCurrent, 0.15f, true, false, 0.15f},
                      LimitReplayCase{"AutomotiveStripline", 2, 1, UnitCurrent, 0.15f, false, false, 0.15f},
                      LimitReplayCase{"Radiated", 0, 0, UnitField, 10, false, false, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- report ----------------------------------------------------------------------------------------

TEST(charts_TraceReport, TablesFollowThePresenceFlags) {
    model::RunTrace t;
    t.Header.AppKind = 1;
    t.Header.UnitKind = UnitCurrent;
    t.Header.AUnitFactor = 0.001f;
    // Flags are set with -1. The monitor flag is left alone here, which is why the first tables
    // have four columns although the points carry a monitor value.
    t.Header.TraceHasLevel = t.Header.TraceHasForward = t.Header.TraceHasReverse = -1;
    model::AddTracePoint(t, 80, -30.125f, -10.5f, -40, 7);
    model::AddTraceBreak(t);
    model::AddTracePoint(t, 1234.5678f, 5, 1, 2, 3);
    model::AddTraceLimit(t, 80, 1000, 15, 30);
    model::AddTraceEvent(t, "150,25", "-30", "-10", "-40", "7", "note", "00:01:02");

    const QString cellGap = QStringLiteral("\t");
    const QStringList m = lines(TraceMeasurementsText(t));
    ASSERT_EQ(m.size(), 5);  // heading, point, break, point, and the empty rest after the last CR LF
    EXPECT_EQ(m[0], QStringLiteral("%1\t%2\t%3\t%4\t")
                        .arg("Gen. freq.(MHz)", 16)
                        .arg("Gen. level(dBm)", 16)
                        .arg("P. Forward(dBm)", 16)
                        .arg("P. Reverse(dBm)", 16));
    // -30.125 is exact in binary, so "-30.13" shows that halves are rounded away from zero.
    // Frequencies get three decimals, levels two.
    EXPECT_EQ(
        m[1],
        QStringLiteral("%1\t%2\t%3\t%4\t").arg("80.000", 16).arg("-30.13", 16).arg("-10.50", 16).arg("-40.00", 16));
    EXPECT_EQ(m[2], "");  // the break record
    EXPECT_EQ(m[3].left(16), QStringLiteral("1234.568").rightJustified(16));

    const QStringList e = lines(TraceEventsText(t));
    EXPECT_EQ(e[0], "Marker 1 - Elapsed Time: 00:01:02");
    EXPECT_EQ(e[1], QStringLiteral("%1\t%2\t%3\t%4\t")
                        .arg("Gen. freq(MHz)", 16)
                        .arg("Gen. level(dBm)", 16)
                        .arg("Forward(dBm)", 16)
                        .arg("Reverse(dBm)", 16));
    EXPECT_EQ(
        e[2],
        QStringLiteral("%1\t%2\t%3\t%4\t").arg("150.250", 16).arg("-30.00", 16).arg("-10.00", 16).arg("-40.00", 16));

    // Conducted currents: the stored voltages over 150 ohm, in the unit of the range.
    const QStringList l = lines(TraceLimitsText(t));
    EXPECT_EQ(l[0], QStringLiteral("%1\t%2\t%3\t%4\t")
                        .arg("Start freq.(MHz)", 16)
                        .arg("Start level(mA)", 16)
                        .arg("Stop freq.(MHz)", 16)
                        .arg("Stop level(mA)", 16));
    // 15 V / 150 ohm = 0.1 A, which the factor 0.001 turns into 100.00 mA; 30 V gives 200.00.
    // Unlike the heading, this row has no tab after its last column.
    EXPECT_EQ(
        l[1],
        QStringLiteral("%1\t%2\t%3\t%4").arg("80.000", 16).arg("100.00", 16).arg("1000.000", 16).arg("200.00", 16));

    // With the monitor flag the monitor column joins, with its unit.
    t.Header.TraceHasMonitor = -1;
    EXPECT_TRUE(
        lines(TraceMeasurementsText(t))[0].endsWith(QStringLiteral("Monitor(mA)").rightJustified(16) + cellGap));
}

TEST(charts_TraceReport, TheWholeReportAndItsFile) {
    model::RunTrace t;
    t.Header.AppKind = 2;
    model::AddTracePoint(t, 80, -30, 0, 0, 0);
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 5, 4));
    const QStringList r = lines(traceReportText(when, t));
    EXPECT_EQ(r[0], " T a r v o  Fendra -    Date: 03-07-2024   Time: 09:05:04");  // no word for automotive
    // Blank lines are part of the layout: two before each section title and one after it.
    EXPECT_EQ(r.mid(1, 4), QStringList({"", "", "Measurements:", ""}));
    EXPECT_TRUE(r[5].startsWith(QStringLiteral("Gen. freq.(MHz)").rightJustified(16)));
    EXPECT_EQ(r[7], "");  // the table ends with its own line end, then the report's
    EXPECT_EQ(r.mid(8, 4), QStringList({"", "", "Event log report:", ""}));
    t.Header.AppKind = 0;
    EXPECT_TRUE(traceReportText(when, t).startsWith(" T a r v o  Fendra - Radiated   Date: "));

    // Declared before the file object, so the file is closed before the folder is removed.
    QTemporaryDir dir;
    const QString path = dir.path() + "/run1.Swc.txt";
    // The error argument may be null when the caller does not want the details.
    ASSERT_TRUE(WriteTraceReport(path, nullptr, t));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString content = files::fromCp1252(f.readAll());
    EXPECT_TRUE(content.contains("Measurements:\r\n\r\n"));
    EXPECT_TRUE(content.endsWith("\r\n"));
    files::FileError err;
    // The missing folder is not created: the call returns false and leaves a nonzero number in the
    // error.
    EXPECT_FALSE(WriteTraceReport(dir.path() + "/missing/folder/r.txt", &err, t));
    EXPECT_NE(err.number, 0);
}
