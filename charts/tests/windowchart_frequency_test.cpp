// The frequency axis of the three test windows on real host windows: the redraw from the settings
// or the multi-scan rows, the chart picture shown, the automotive limit step and limit bands, the
// linear/logarithmic options, the automotive chart/data toggle, the view menu and the conducted
// limit line.
#include "chartwindowhost.h"

#include "charts/graphlib.h"
#include "store/store.h"

#include <cmath>

using namespace tarvo;
using namespace tarvo::charts;
using namespace tarvo::charts::testing;
using model::App;

namespace {

class charts_FrequencyAxis : public ChartHostTest {};
class charts_Limits : public ChartHostTest {};

void setRows(model::TestSettings& s, std::initializer_list<std::pair<float, float>> rows) {
    s.MsStartFreq.fill(0);
    s.MsStopFreq.fill(0);
    int r = 0;
    for (const auto& [start, stop] : rows) {
        s.MsStartFreq[std::size_t(r)] = start;
        s.MsStopFreq[std::size_t(r)] = stop;
        ++r;
    }
}

}  // namespace

// ---- range -----------------------------------------------------------------------------------------

struct RangeCase {
    const char* name;
    App app;
    std::vector<std::pair<float, float>> rows;  // multi-scan rows 0..8
    float start, stop;
};

class charts_MultiScanRange : public ChartHostTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(charts_MultiScanRange, TheAxisSpansTheRowsInUse) {
    const RangeCase& c = GetParam();
    open(c.app);
    settings().MultiScan = -1;
    settings().MsStartFreq.fill(0);
    settings().MsStopFreq.fill(0);
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        settings().MsStartFreq[r] = c.rows[r].first;
        settings().MsStopFreq[r] = c.rows[r].second;
    }
    chart().ChangeFrequency();
    EXPECT_FLOAT_EQ(chart().graphStartFreq(), c.start);
    EXPECT_FLOAT_EQ(chart().graphStopFreq(), c.stop);
    EXPECT_DOUBLE_EQ(lin()->scaleLeft(), c.start);
    EXPECT_DOUBLE_EQ(lin()->scaleLeft() + lin()->scaleWidth(), c.stop);
}

const std::vector<std::pair<float, float>> kNinthRowWide = {{80, 1000}, {80, 1000}, {80, 1000}, {80, 1000}, {80, 1000},
                                                            {80, 1000}, {80, 1000}, {80, 1000}, {10, 2000}};

INSTANTIATE_TEST_SUITE_P(
    Rows, charts_MultiScanRange,
    ::testing::Values(RangeCase{"RadiatedSkipsEmptyRows", App::Radiated, {{80, 1000}, {0, 0}, {26, 80}}, 26, 1000},
                      RangeCase{"ConductedOverlappingRows", App::Conducted, {{80, 200}, {150, 1000}}, 80, 1000},
                      // The automotive run keeps the single scan in the ninth row: it does not count.
                      RangeCase{"AutomotiveIgnoresTheNinthRow", App::Automotive, kNinthRowWide, 80, 1000},
                      RangeCase{"RadiatedCountsTheNinthRow", App::Radiated, kNinthRowWide, 10, 2000},
                      RangeCase{"ConductedCountsTheNinthRow", App::Conducted, kNinthRowWide, 10, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(charts_FrequencyAxis, NoRowsGiveTheDefaultsAndSingleScansReadTheBoxesWithADecimalComma) {
    open(App::Conducted);
    settings().MultiScan = -1;
    setRows(settings(), {});
    EXPECT_FLOAT_EQ(chart().GetMinStartFreq(), 3000);
    EXPECT_FLOAT_EQ(chart().GetMaxStopFreq(), 0);
    setRows(settings(), {{3500, 4000}, {90, 100}});  // a row starting above 3000 never lowers the start
    EXPECT_FLOAT_EQ(chart().GetMinStartFreq(), 90);
    settings().MultiScan = 0;
    w().textBox("tbFreqStart")->setText("0,15");
    w().textBox("tbFreqStop")->setText("230");
    chart().ChangeFrequency();
    EXPECT_FLOAT_EQ(chart().graphStartFreq(), 0.15f);
    EXPECT_FLOAT_EQ(chart().graphStopFreq(), 230);
}

TEST_F(charts_FrequencyAxis, NothingChangesWhileTheWindowIsNotActive) {
    open(App::Automotive);
    selectChart(true);
    const float step = charts::chart().XStep;
    store().MainFormActive = kFalse;
    w().option("optLin")->setValue(true);
    store().ChartWidth = 3000;
    w().textBox("tbFreqStop")->setText("500");
    control("pctLinMarker", 0)->setVisible(true);
    chart().ChangeFrequency();
    EXPECT_FALSE(lin()->visible());
    EXPECT_TRUE(log()->visible());
    EXPECT_EQ(charts::chart().XStep, step);
    EXPECT_TRUE(control("pctLinMarker", 0)->visible());
    EXPECT_FLOAT_EQ(chart().graphStopFreq(), 1000);
}

namespace {

// The field axis as its labels read, top to bottom, and the label at its reference (dark red).
QStringList fieldLabels(Form& w) {
    QStringList captions;
    for (int i = 0; i < 11; ++i) captions << w.find(QStringLiteral("lbGrVmY"), i)->caption();
    return captions;
}
QString fieldReferenceLabel(Form& w) {
    for (int i = 0; i < 11; ++i)
        if (w.find(QStringLiteral("lbGrVmY"), i)->foreColor() == kReferenceLabelColor)
            return w.find(QStringLiteral("lbGrVmY"), i)->caption();
    return {};
}

}  // namespace

// The axes read the scales the traces are drawn on. A frame takes its scales from the display record in
// use (a settings file opened gave it another field axis); the frame a run draws for itself is drawn
// again when a scale changes before the run's first point (the unit and the level range the run's start
// sets while the test information closes, another window active); once the run drew on it, its picture
// stays as drawn.
TEST_F(charts_FrequencyAxis, TheAxesReadTheScalesTheTracesAreDrawnOn) {
    open(App::Radiated);
    click("optdBm", 1);  // V/m: the field axis of the test level, 10 V/m
    display().VMRef = 20;
    display().VMSpan = 30;
    chart().ChangeFrequency();
    EXPECT_EQ(fieldReferenceLabel(w()), "20.0") << fieldLabels(w()).join(' ').toStdString();
    EXPECT_FLOAT_EQ(charts::chart().VM.ref, 20);

    store().MainFormActive = kFalse;
    chart().SetGraphYScale();  // as a run's start draws its frame
    chart().drawForRun();
    EXPECT_EQ(fieldReferenceLabel(w()), "20.0");
    chart().SetLevelRangeList(10);
    EXPECT_EQ(fieldReferenceLabel(w()), "10.0") << fieldLabels(w()).join(' ').toStdString();
    EXPECT_EQ(charts::chart().Frame.second.ref, charts::chart().VM.ref);
    EXPECT_EQ(charts::chart().Frame.second.span, charts::chart().VM.span);

    PlotPointVM(w(), 100, -20, 10.5f);
    const QStringList drawn = fieldLabels(w());
    chart().SetLevelRangeList(3);
    EXPECT_EQ(fieldLabels(w()), drawn);
    EXPECT_EQ(charts::chart().Traces.LinPrevX[3], 100) << "the run's trace stays on its chart";
}

TEST_F(charts_FrequencyAxis, AutomotiveLimitStepFollowsTheChartWidth) {
    open(App::Automotive);
    w().textBox("tbFreqStart")->setText("0.15");
    w().textBox("tbFreqStop")->setText("230");
    store().ChartWidth = 9000;
    chart().ChangeFrequency();
    EXPECT_FLOAT_EQ(charts::chart().XStep, (230.0f - 0.15f) / 600);
    // A start of 0 leaves the step as it was.
    w().textBox("tbFreqStart")->setText("0");
    store().ChartWidth = 3000;
    chart().ChangeFrequency();
    EXPECT_FLOAT_EQ(charts::chart().XStep, (230.0f - 0.15f) / 600);
    // A chart narrower than one pixel still gets one step (never a division by 0).
    w().textBox("tbFreqStart")->setText("80");
    store().ChartWidth = 0;
    chart().ChangeFrequency();
    EXPECT_FLOAT_EQ(charts::chart().XStep, 150);
}

TEST_F(charts_FrequencyAxis, UnitKindComesFromTheUnitOptionOrTheRun) {
    open(App::Radiated);
    EXPECT_FALSE(control("lbGrVmY", 0)->visible());  // "dBm": level axis only
    w().option("optdBm", 1)->setValue(true);
    chart().ChangeFrequency();
    EXPECT_TRUE(control("lbGrVmY", 0)->visible());
    // Neither option: the picture is chosen but nothing is drawn.
    w().option("optdBm", 1)->setValue(false);
    charts::chart().GridWidth = 0;
    chart().ChangeFrequency();
    EXPECT_EQ(charts::chart().GridWidth, 0);

    // Conducted, unit kind 1 (no such axis there): shown and cleared, not drawn, unit groups still set.
    open(App::Conducted);
    store().ChartUnitKind = UnitField;
    store().TestMethod = 4;
    charts::chart().GridWidth = 0;
    chart().ChangeFrequency();
    EXPECT_EQ(charts::chart().GridWidth, 0);
    EXPECT_TRUE(control("cbVRange")->enabled());
    store().ChartUnitKind = UnitVoltage;
    chart().ChangeFrequency();
    EXPECT_NE(charts::chart().GridWidth, 0);
    EXPECT_TRUE(control("lbGrVmY", 0)->visible());
}

TEST_F(charts_FrequencyAxis, ConductedAndAutomotiveRedrawsHideTheMarkersRadiatedKeepsThem) {
    for (App a : {App::Radiated, App::Conducted, App::Automotive}) {
        open(a);
        ShowLinMarker(w(), 2, 300);
        chart().ChangeFrequency();
        EXPECT_EQ(control("pctLinMarker", 2)->visible(), a == App::Radiated) << int(a);
    }
}

TEST_F(charts_FrequencyAxis, TheAxisOptionsRedrawAndRefreshTheScanPanel) {
    int refreshes = 0;
    open(App::Conducted);
    w().registerMethod(QStringLiteral("CondShowScanParameters"), [&](const QVariantList&) {
        ++refreshes;
        return QVariant();
    });
    selectChart(true);
    EXPECT_TRUE(log()->visible());
    EXPECT_FALSE(lin()->visible());
    EXPECT_EQ(refreshes, 1);
    EXPECT_DOUBLE_EQ(log()->scaleLeft(), logX(80));
    // Clicking the chosen option again redraws again.
    charts::chart().GridWidth = 0;
    selectChart(true);
    EXPECT_NE(charts::chart().GridWidth, 0);
    EXPECT_EQ(refreshes, 2);
    // A window may hand its own refresh instead.
    int own = 0;
    open(App::Radiated, {nullptr, nullptr, [&] { ++own; }});
    EXPECT_EQ(WindowChart::of(w()), handlers);
    selectChart(false);
    EXPECT_EQ(own, 1);
}

TEST_F(charts_FrequencyAxis, AutomotiveToggleRedrawsOnlyTheFirstTimeAfterACalibrationStart) {
    open(App::Automotive);
    auto* toggle = w().button("cmdMakeChart");
    store().TableChartDrawn = kFalse;  // a calibration has started
    click("cmdMakeChart");
    EXPECT_EQ(toggle->caption(), "View Chart");
    EXPECT_FALSE(control("pctGraph")->visible());
    EXPECT_TRUE(control("pctSetupTable")->visible());
    charts::chart().GridWidth = 0;
    click("cmdMakeChart");
    EXPECT_EQ(toggle->caption(), "View Data");
    EXPECT_TRUE(control("pctGraph")->visible());
    EXPECT_FALSE(control("pctSetupTable")->visible());
    EXPECT_NE(charts::chart().GridWidth, 0);  // drawn once
    charts::chart().GridWidth = 0;
    click("cmdMakeChart");
    click("cmdMakeChart");
    EXPECT_EQ(charts::chart().GridWidth, 0);  // not again
    // While a sweep draws the chart the toggle never redraws it.
    store().TableChartDrawn = kFalse;
    store().SweepActive = kTrue;
    click("cmdMakeChart");
    click("cmdMakeChart");
    EXPECT_EQ(charts::chart().GridWidth, 0);
    EXPECT_EQ(store().TableChartDrawn, kTrue);
}

TEST_F(charts_FrequencyAxis, TheViewMenuShowsExactlyOnePanel) {
    for (App a : {App::Radiated, App::Conducted}) {
        open(a);
        click("mnuView", 2);
        EXPECT_FALSE(control("pctGraph")->visible());
        EXPECT_FALSE(control("pctComponents")->visible());
        EXPECT_TRUE(control("pctSetupTable")->visible());
        click("mnuView", 1);
        EXPECT_TRUE(control("pctComponents")->visible());
        EXPECT_FALSE(control("pctSetupTable")->visible());
        click("mnuView", 0);
        EXPECT_TRUE(control("pctGraph")->visible());
        EXPECT_FALSE(control("pctComponents")->visible());
        chart().ShowView(7);  // any other index does nothing
        EXPECT_TRUE(control("pctGraph")->visible());
    }
}

// ---- limits ----------------------------------------------------------------------------------------

struct FlatLimitCase {
    const char* name;
    int method;
    bool log;
    float level;   // on the scale of the limit (mA or V)
    bool voltage;  // drawn on the voltage scale
};

class charts_ConductedLimit : public ChartHostTest, public ::testing::WithParamInterface<FlatLimitCase> {};

TEST_P(charts_ConductedLimit, TheLimitLineLiesAtTheTestLevel) {
    const FlatLimitCase& c = GetParam();
    open(App::Conducted);
    store().TestMethod = c.method;
    store().ChartUnitKind = c.voltage ? UnitVoltage : UnitCurrent;
    chart().SetARangeList(10);  // "100mA": factor 0.001
    chart().SetLevelRangeList(10);
    if (c.log) selectChart(true);
    forms::Canvas* pic = c.log ? log() : lin();
    const LevelScale& scale = c.voltage ? charts::chart().V : charts::chart().A;
    const float y = MapToPixel(c.level, scale.ref, scale.span, charts::chart().Level.ref, charts::chart().Level.span);
    const double x = c.log ? std::log10(500.0) : 500;
    EXPECT_TRUE(colorNear(pic, x, levelY(c.log, y), display().LimitColor, 1)) << c.name;
    // Nowhere else in that column.
    EXPECT_LE(countInColumn(pic, x, display().LimitColor), 3);
}

INSTANTIATE_TEST_SUITE_P(Methods, charts_ConductedLimit,
                         ::testing::Values(FlatLimitCase{"MonitoringProbeLinear", 1, false, 10.0f / 150 / 0.001f,
                                                         false},
                                           FlatLimitCase{"MonitoringProbeLog", 1, true, 10.0f / 150 / 0.001f, false},
                                           FlatLimitCase{"TableMakingLinear", 4, false, 10.02f, true},
                                           FlatLimitCase{"TableMakingLog", 4, true, 10.02f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(charts_Limits, ConductedDrawsNoLimitForOtherMethodsAndStepsByTheChartWidth) {
    open(App::Conducted);
    store().TestMethod = 0;
    store().ChartUnitKind = UnitCurrent;
    chart().SetARangeList(10);
    EXPECT_EQ(countInColumn(lin(), 500, display().LimitColor), 0);
    store().TestMethod = 1;
    selectChart(true);
    store().ChartWidth = 1000;  // 66.67 pixels: 67 pieces
    chart().SetLimitOnGraph();
    EXPECT_FLOAT_EQ(charts::chart().XStep, (1000.0f - 80) / 67);
    store().ChartWidth = 7;  // under a pixel: still one piece
    chart().SetLimitOnGraph();
    EXPECT_FLOAT_EQ(charts::chart().XStep, 920);
    // Callable by name, as the run calls it.
    QString error;
    w().callMethod(QStringLiteral("SetLimitOnGraph"), {}, &error);
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(charts_Limits, AutomotiveDrawsTheBandsUpToTheFirstEmptyOneOnTheCurrentAxisOnly) {
    open(App::Automotive);
    model::LimitRecord& l = store().LimitData;
    l = model::LimitRecord{};
    l.Bands[0] = {80, 300, 60, 60};
    l.Bands[1] = {300, 600, 80, 80};
    l.Bands[3] = {600, 1000, 90, 90};  // after an empty band: never drawn
    l.MaxLevel = 90;
    store().TestMethod = 3;
    store().ChartUnitKind = UnitCurrent;
    chart().SetARangeList(0.09f);  // "100mA"
    const LevelScale& a = charts::chart().A;
    auto yOf = [&](float mA) {
        return levelY(false, MapToPixel(mA, a.ref, a.span, charts::chart().Level.ref, charts::chart().Level.span));
    };
    EXPECT_TRUE(colorNear(lin(), 200, yOf(60), display().LimitColor));
    EXPECT_TRUE(colorNear(lin(), 450, yOf(80), display().LimitColor));
    EXPECT_EQ(countInColumn(lin(), 800, display().LimitColor), 0);
    // Another unit kind: no limit.
    store().ChartUnitKind = UnitDbm;
    chart().ChangeFrequency();
    EXPECT_EQ(countInColumn(lin(), 200, display().LimitColor), 0);
}

TEST_F(charts_Limits, AutomotiveSetLimitTakesTheTableIntoTheWindowAndTheTrace) {
    open(App::Automotive);
    model::LimitRecord& l = store().LimitData;
    l = model::LimitRecord{};
    QByteArray name("  BCI-4 ");
    name.append(QByteArray(4, '\0'));
    l.LimitName.setRaw(name);
    l.Bands[0] = {1, 10, 100, 200};
    l.Bands[1] = {10, 400, 200, 200};
    l.Bands[3] = {400, 1000, 50, 50};
    l.MaxLevel = 200;
    l.LogScale = -1;
    store().TestMethod = 3;
    store().ChartUnitKind = UnitCurrent;
    QString error;
    w().callMethod(QStringLiteral("SetLimit"), {}, &error);
    ASSERT_TRUE(error.isEmpty());
    EXPECT_EQ(text("tbLimit"), "BCI-4");
    EXPECT_EQ(settings().LimitFile.trimmed(), "BCI-4");
    EXPECT_EQ(text("cbARange"), "300mA");  // the limit's 200 mA below the top edge
    EXPECT_FLOAT_EQ(display().ASpan, 0.3f);
    EXPECT_EQ(l.LimitName.raw(), name.leftJustified(40, '\0'));  // the record keeps its name

    w().callMethod(QStringLiteral("SetLimitsOnSweep"), {}, &error);
    const model::RunTrace& t = model::theTrace();
    ASSERT_EQ(t.LimitCount(), 2);
    EXPECT_EQ(t.Limits[1], (model::TraceLimit{10, 400, 200, 200}));
    EXPECT_EQ(t.Header.LimitLogScale, -1);
    EXPECT_EQ(t.Header.LevelLineLimits, 0);
    EXPECT_TRUE(t.Header.LimitName.value().contains("BCI-4"));
}
