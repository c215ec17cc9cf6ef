// The level axes of the three test windows on real host windows: range lists from a test level or
// a current, the commits of the lists and boxes, the unit option, the reference position and the
// display panel's unit groups.
#include "chartwindowhost.h"

#include "charts/charthost.h"
#include "charts/chartpanel.h"
#include "charts/graphlib.h"
#include "store/store.h"

using namespace tarvo;
using namespace tarvo::charts;
using namespace tarvo::charts::testing;
using model::App;

namespace {

class charts_LevelAxes : public ChartHostTest {};
class charts_HostControls : public ChartHostPerApp {};

QStringList strings(std::initializer_list<const char*> l) {
    QStringList out;
    for (const char* s : l) out << QLatin1String(s);
    return out;
}

}  // namespace

// ---- every handler finds its controls -------------------------------------------------------------

TEST_P(charts_HostControls, TheHostOffersEveryControlAndABareWindowIsToldWhatItLacks) {
    open(GetParam());
    EXPECT_TRUE(missingChartControls(w(), app).isEmpty()) << missingChartControls(w(), app).join(' ').toStdString();
    Form bare(QStringLiteral("Bare"));
    const QStringList missing = missingChartControls(bare, app);
    EXPECT_EQ(missing, chartControlNames(app));
    EXPECT_TRUE(missing.contains("TimerMarker"));
    EXPECT_TRUE(missing.contains("mnuSweepPopUp(3)"));
    // The application's own controls, and only those.
    EXPECT_EQ(missing.contains("optdBm(1)"), app == App::Radiated);
    EXPECT_EQ(missing.contains("lbRng(11)"), app != App::Radiated);
    EXPECT_EQ(missing.contains("tbMakePM(1)"), app == App::Conducted);
    EXPECT_EQ(missing.contains("cmdMakeChart"), app == App::Automotive);
    EXPECT_EQ(missing.contains("shMakeDotCol(1)"), app != App::Radiated);
    // A control of the wrong kind counts as missing.
    Form wrong(QStringLiteral("Wrong"));
    ASSERT_TRUE(wrong.build(ControlTable{row::label("cbRange")}));
    EXPECT_TRUE(missingChartControls(wrong, app).contains("cbRange"));
}

TEST_P(charts_HostControls, ThePanelCarriesTheDesignState) {
    open(GetParam());
    EXPECT_EQ(w().timer("TimerMarker")->interval(), app == App::Automotive ? 2000 : 5000);
    EXPECT_FALSE(w().timer("TimerMarker")->enabled());
    EXPECT_EQ(caption("optLog"), app == App::Radiated ? "Logaritmic" : "Logarithmic");
    EXPECT_EQ(caption("mnuSaveBmp"), "Save to bmp");
    EXPECT_EQ(caption("mnuSweepPopUp", 2), "Sweep to file");
    EXPECT_FALSE(control("mnuSaveImage")->visible());
    // The dBm range list as SetGraphYScale leaves it.
    EXPECT_EQ(items("cbRange"), strings({"10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "110", "120"}));
    EXPECT_EQ(text("cbRange"), "100");
    EXPECT_EQ(text("tbReference"), "0");
}

INSTANTIATE_TEST_SUITE_P(Apps, charts_HostControls, ::testing::Values(App::Radiated, App::Conducted, App::Automotive),
                         appName);

// ---- conducted: voltage and current lists from the test level ------------------------------------------

struct ConductedLevelCase {
    const char* name;
    float level;
    float voltageSpan;
    QStringList voltageItems;
    QString currentRange;  // "" = the list stays as it was
    QString imax;
    QString unit;
};

class charts_ConductedLevels : public ChartHostTest, public ::testing::WithParamInterface<ConductedLevelCase> {};

TEST_P(charts_ConductedLevels, TheTestLevelPicksTheRanges) {
    const ConductedLevelCase& c = GetParam();
    open(App::Conducted);
    const QString rangeBefore = text("cbARange");
    chart().SetARangeList(c.level);
    chart().SetLevelRangeList(c.level);
    EXPECT_EQ(display().VSpan, c.voltageSpan);
    EXPECT_EQ(display().VRef, c.level);
    EXPECT_EQ(items("cbVRange"), c.voltageItems);
    EXPECT_EQ(text("cbVRange"), QString::number(c.voltageSpan));
    EXPECT_EQ(text("cbARange"), c.currentRange.isEmpty() ? rangeBefore : c.currentRange);
    EXPECT_EQ(text("tbAReference"), c.imax);
    EXPECT_EQ(caption("lbRng", 11), c.unit);
    EXPECT_FLOAT_EQ(display().ARef, c.level / 150);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, charts_ConductedLevels,
    ::testing::Values(ConductedLevelCase{"TenVolts", 10, 10, strings({"1", "3", "5", "10"}), "100mA", "66.7", "mA"},
                      ConductedLevelCase{"ThirtyVoltsOnABorder", 30, 30, strings({"1", "3", "5", "10", "30"}), "200mA",
                                         "200.0", "mA"},
                      ConductedLevelCase{"SixtyVolts", 60, 30, strings({"1", "3", "5", "10", "30"}), "500mA", "400.0",
                                         "mA"},
                      ConductedLevelCase{"BetweenTwoBands", 2.5f, 60, strings({"1", "3", "5", "10", "30", "60"}),
                                         "30mA", "16.7", "mA"},
                      ConductedLevelCase{"BelowEveryCurrentBand", 0.001f, 60,
                                         strings({"1", "3", "5", "10", "30", "60"}), "", ".0", "A"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(charts_LevelAxes, TheCurrentBandsOfTheConductedWindow) {
    open(App::Conducted);
    chart().SetARangeList(10);
    EXPECT_EQ(items("cbARange"), strings({"50mA", "70mA", "100mA", "200mA"}));
    EXPECT_FLOAT_EQ(display().ASpan, 0.1f);
    EXPECT_FLOAT_EQ(chart().currentRangeFactor(), 0.001f);
    // The current axis runs from 0 at the bottom to the span in mA at the top.
    EXPECT_FLOAT_EQ(charts::chart().A.span, 100);
    EXPECT_FLOAT_EQ(charts::chart().A.bottom, 0);
    chart().SetARangeList(60);
    EXPECT_EQ(items("cbARange"), strings({"200mA", "500mA", "700mA", "1A"}));
}

TEST_F(charts_LevelAxes, TheCurrentListCommitsAChosenOrTypedRange) {
    open(App::Conducted);
    store().TestMethod = 1;  // levelled on the monitoring probe: the current group is in use
    store().ChartUnitKind = UnitCurrent;
    chart().SetARangeList(10);
    ASSERT_TRUE(control("cbARange")->enabled());
    choose("cbARange", "200mA");
    EXPECT_FLOAT_EQ(display().ASpan, 0.2f);
    typeAndEnter("cbARange", "20mA");
    EXPECT_EQ(text("cbARange"), "20mA");
    EXPECT_FLOAT_EQ(display().ASpan, 0.02f);
    EXPECT_FLOAT_EQ(charts::chart().A.span, 20);
    EXPECT_EQ(text("tbAReference"), "66.7");  // the Imax box keeps what SetARangeList wrote
    typeAndEnter("cbARange", "1000mA");
    EXPECT_EQ(text("cbARange"), "1A");
    EXPECT_FLOAT_EQ(chart().currentRangeFactor(), 1);
    // A range that reads as no current would give a current axis of span 0: it is not taken.
    for (const char* bad : {"0mA", "abc", "mA"}) {
        typeAndLeave("cbARange", bad);
        EXPECT_FLOAT_EQ(display().ASpan, 1) << bad;
        EXPECT_FLOAT_EQ(charts::chart().A.span, 1) << bad;
    }
}

// ---- radiated and automotive: the field list ----------------------------------------------------------

struct FieldCase {
    const char* name;
    App app;
    float level;
    bool makingTable;
    float span;
    QStringList items;
};

class charts_FieldLevels : public ChartHostTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(charts_FieldLevels, TheTestLevelPicksTheFieldRange) {
    const FieldCase& c = GetParam();
    open(c.app);
    if (c.app == App::Radiated) w().option("optdBm", 1)->setValue(true);
    store().MakingTable = toFlag(c.makingTable);
    chart().SetLevelRangeList(c.level);
    EXPECT_EQ(display().VMSpan, c.span);
    EXPECT_EQ(items("cbVMRange"), c.items);
    EXPECT_EQ(text("cbVMRange"), QString::number(c.span));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, charts_FieldLevels,
    ::testing::Values(
        FieldCase{"RadiatedTen", App::Radiated, 10, false, 10, strings({"1", "3", "5", "10"})},
        FieldCase{"RadiatedTenMakingTable", App::Radiated, 10, true, 20, strings({"1", "3", "5", "10"})},
        FieldCase{"RadiatedThreeMakingTable", App::Radiated, 3, true, 5, strings({"1", "3"})},
        FieldCase{"RadiatedSixty", App::Radiated, 60, false, 30, strings({"1", "3", "5", "10", "30"})},
        FieldCase{"RadiatedBetweenBands", App::Radiated, 2.5f, false, 60, strings({"1", "3", "5", "10", "30", "60"})},
        FieldCase{"AutomotiveSixty", App::Automotive, 60, false, 60, strings({"1", "3", "5", "10", "30", "60", "100"})},
        FieldCase{"Automotive175", App::Automotive, 175, false, 100,
                  strings({"1", "3", "5", "10", "30", "60", "100", "150", "200"})},
        FieldCase{"Automotive175MakingTable", App::Automotive, 175, true, 150,
                  strings({"1", "3", "5", "10", "30", "60", "100", "150", "200"})},
        FieldCase{"AutomotiveHalf", App::Automotive, 0.5f, false, 200,
                  strings({"1", "3", "5", "10", "30", "60", "100", "150", "200"})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(charts_LevelAxes, RadiatedFieldListActsOnlyWithTheFieldUnitAndRoundsItsReference) {
    open(App::Radiated);
    chart().SetLevelRangeList(10);  // "dBm" chosen: nothing changes
    EXPECT_TRUE(items("cbVMRange").isEmpty());
    EXPECT_EQ(display().VMRef, 0);
    // Choosing "V/m" asks about the septum, stores the choice and fills the list from the test level.
    click("optdBm", 1);
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_EQ(dialogs.last().text, kSeptumHint);
    EXPECT_EQ(dialogs.last().buttons, vbOKOnly);
    EXPECT_EQ(display().VmUnitSelected, kTrue);
    EXPECT_EQ(items("cbVMRange"), strings({"1", "3", "5", "10"}));
    EXPECT_EQ(text("tbVMReference"), "10");
    EXPECT_TRUE(control("lbGrVmY", 0)->visible());  // the second axis is drawn
    // The reference box commits what it is given: a level with decimals is stored rounded.
    chart().SetLevelRangeList(2.5f);
    EXPECT_EQ(display().VMRef, 2);
    EXPECT_EQ(text("tbVMReference"), "2");
    // A calibration levels to 1.8 times the test level: the field axis is drawn there, the record keeps its value.
    store().MakingTable = kTrue;
    chart().SetLevelRangeList(10);
    EXPECT_FLOAT_EQ(charts::chart().VM.ref, 18);
    EXPECT_EQ(display().VMRef, 10);
    // Back to "dBm": the choice is stored, the reference and span are read from their controls.
    store().MakingTable = kFalse;
    w().textBox("tbReference")->setText("-10");
    click("optdBm", 0);
    EXPECT_EQ(display().VmUnitSelected, kFalse);
    EXPECT_EQ(display().RefLevel, -10);
    EXPECT_FALSE(control("lbGrVmY", 0)->visible());
    EXPECT_EQ(dialogs.count("MsgBox"), 1);
}

TEST_F(charts_LevelAxes, RadiatedFieldSpanCommits) {
    open(App::Radiated);
    click("optdBm", 1);
    choose("cbVMRange", "5");
    EXPECT_EQ(display().VMSpan, 5);
    typeAndEnter("cbVMRange", "7.5");
    EXPECT_EQ(display().VMSpan, 8);
    EXPECT_EQ(text("cbVMRange"), "8");
    EXPECT_FLOAT_EQ(charts::chart().VM.span, 8);
    w().combo("cbVMRange")->setText({});
    w().combo("cbRange")->setText("50");
    control("cbVMRange")->fire(Event::LostFocus);  // an empty text commits nothing
    EXPECT_EQ(display().VMSpan, 8);
}

// ---- automotive: the current list from the limit's highest current --------------------------------------

struct AutoCurrentCase {
    const char* name;
    float current;
    QString range;  // "" = the list stays as it was
    float span;
    float factor;
    QString unit;
    QString reference;
};

class charts_AutomotiveCurrents : public ChartHostTest, public ::testing::WithParamInterface<AutoCurrentCase> {};

TEST_P(charts_AutomotiveCurrents, TheHighestCurrentPicksTheRange) {
    const AutoCurrentCase& c = GetParam();
    open(App::Automotive);
    const QString before = text("cbARange");
    chart().SetARangeList(c.current);
    EXPECT_EQ(text("cbARange"), c.range.isEmpty() ? before : c.range);
    EXPECT_FLOAT_EQ(display().ASpan, c.span);
    EXPECT_FLOAT_EQ(store().AutoUnitFactor, c.factor);
    EXPECT_EQ(caption("lbRng", 11), c.unit);
    EXPECT_EQ(text("tbAReference"), c.reference);
    EXPECT_FLOAT_EQ(display().ARef, c.current);
}

INSTANTIATE_TEST_SUITE_P(
    Currents, charts_AutomotiveCurrents,
    // a current above 80 % of its band's span takes the next span of the list: the limit a run holds
    // is not drawn on the chart's top edge
    ::testing::Values(AutoCurrentCase{"OnTheFirstBandsTop", 0.0001f, "0.2mA", 0.0002f, 0.001f, "mA", "0.12"},
                      AutoCurrentCase{"AtEightyPercentOfIt", 0.00008f, "0.1mA", 0.0001f, 0.001f, "mA", "0.06"},
                      AutoCurrentCase{"JustAboveIt", 0.00011f, "1mA", 0.001f, 0.001f, "mA", "0.6"},
                      AutoCurrentCase{"ThreeHundredMilli", 0.3f, "500mA", 0.5f, 0.001f, "mA", "300"},
                      AutoCurrentCase{"SevenAmpere", 7, "20A", 20, 1, "A", "12"},
                      AutoCurrentCase{"AboveEveryBand", 20, "", 10, 1, "A", "6"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(charts_LevelAxes, AutomotiveScalesAndCurrentCommit) {
    open(App::Automotive);
    store().TestMethod = 3;  // closed loop on the current probe
    store().ChartUnitKind = UnitCurrent;
    chart().SetARangeList(0.3f);
    ASSERT_TRUE(control("cbARange")->enabled());
    // Span 0.5 A in mA with the reference at division 6: 0 at the bottom, 500 at the top.
    EXPECT_FLOAT_EQ(charts::chart().A.span, 500);
    EXPECT_FLOAT_EQ(charts::chart().A.ref, 300);
    EXPECT_FLOAT_EQ(charts::chart().A.bottom, 0);
    EXPECT_EQ(items("cbARange"), strings({"200mA", "300mA", "500mA", "700mA"}));
    choose("cbARange", "200mA");
    EXPECT_FLOAT_EQ(display().ASpan, 0.2f);
    EXPECT_EQ(text("tbAReference"), "120");  // the automotive commit rewrites the reference
    EXPECT_FLOAT_EQ(charts::chart().A.span, 200);
}

// ---- the dBm span and reference -------------------------------------------------------------------

struct SpanCase {
    const char* name;
    App app;
    const char* typed;
    float span;  // stored afterwards (100 = unchanged)
    const char* shown;
};

class charts_LevelSpan : public ChartHostTest, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(charts_LevelSpan, TheSpanListRoundsHalvesToEvenAndRefusesWhatItCannotDraw) {
    const SpanCase& c = GetParam();
    open(c.app);
    typeAndLeave("cbRange", c.typed);
    EXPECT_EQ(display().LevelSpan, c.span);
    EXPECT_EQ(text("cbRange"), c.shown);
    EXPECT_FLOAT_EQ(charts::chart().Level.span, c.span);
}

INSTANTIATE_TEST_SUITE_P(Spans, charts_LevelSpan,
                         ::testing::Values(SpanCase{"RadiatedUp", App::Radiated, "35.5", 36, "36"},
                                           SpanCase{"RadiatedDown", App::Radiated, "34.5", 34, "34"},
                                           SpanCase{"DecimalComma", App::Automotive, "45,5", 46, "46"},
                                           SpanCase{"ConductedZero", App::Conducted, "0", 100, "0"},
                                           SpanCase{"ConductedNegative", App::Conducted, "-10", 100, "-10"},
                                           SpanCase{"NoNumber", App::Radiated, "abc", 100, "abc"},
                                           SpanCase{"BeyondSixteenBits", App::Automotive, "40000", 100, "40000"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(charts_LevelAxes, TheReferenceLevelIsTakenBetweenMinus110And30) {
    open(App::Conducted);
    typeAndEnter("tbReference", "-20,5");
    EXPECT_FLOAT_EQ(display().RefLevel, -20.5f);
    EXPECT_EQ(text("tbReference"), "-20.5");
    EXPECT_FLOAT_EQ(charts::chart().Level.ref, -20.5f);
    for (const char* refused : {"-120", "35"}) {
        typeAndLeave("tbReference", refused);
        EXPECT_FLOAT_EQ(display().RefLevel, -20.5f) << refused;
        EXPECT_EQ(text("tbReference"), refused);  // the typed text stays
    }
    typeAndLeave("tbReference", "abc");  // no number reads as 0, which is in range
    EXPECT_FLOAT_EQ(display().RefLevel, 0);
}

TEST_F(charts_LevelAxes, TheReferencePositionMovesByOneDivisionWithinTheChart) {
    open(App::Conducted);
    display().RefDivision = 9;
    click("cmdPos", 0);
    EXPECT_EQ(display().RefDivision, 10);
    EXPECT_FLOAT_EQ(charts::chart().RefDivision, 10);
    // At the top "+" does nothing, not even a redraw.
    charts::chart().GridWidth = 0;
    click("cmdPos", 0);
    EXPECT_EQ(display().RefDivision, 10);
    EXPECT_EQ(charts::chart().GridWidth, 0);
    display().RefDivision = 0;
    click("cmdPos", 1);
    EXPECT_EQ(display().RefDivision, 0);
    click("cmdPos", 0);
    EXPECT_EQ(display().RefDivision, 1);
    EXPECT_NE(charts::chart().GridWidth, 0);
    // Whatever the position, the current axis runs from 0 at the bottom.
    EXPECT_FLOAT_EQ(charts::chart().A.bottom, 0);
}

// ---- unit groups ------------------------------------------------------------------------------------

struct UnitDisplayCase {
    const char* name;
    App app;
    int before;  // the method shown first (-1: the opening's 0 only)
    int method;
    bool voltage, current, field;  // enabled afterwards
    bool fieldList;                // cbVMRange enabled afterwards (automotive)
};

class charts_UnitDisplay : public ChartHostTest, public ::testing::WithParamInterface<UnitDisplayCase> {};

TEST_P(charts_UnitDisplay, TheTestMethodEnablesItsGroups) {
    const UnitDisplayCase& c = GetParam();
    open(c.app);
    if (c.before >= 0) chart().SetUnitDisplay(c.before);
    chart().SetUnitDisplay(c.method);
    EXPECT_EQ(control("frSettingsDisplay", 5)->enabled(), c.voltage);
    EXPECT_EQ(control("lbRng", 8)->enabled(), c.voltage);
    EXPECT_EQ(control("frSettingsDisplay", 7)->enabled(), c.current);
    EXPECT_EQ(control("lbRng", 11)->enabled(), c.current);
    EXPECT_EQ(control("cbARange")->enabled(), c.current);
    EXPECT_FALSE(control("tbAReference")->enabled());
    if (c.app == App::Conducted) {
        EXPECT_EQ(control("cbVRange")->enabled(), c.voltage);
    }
    if (c.app == App::Automotive) {
        EXPECT_TRUE(control("cbVRange")->enabled());  // never touched
        EXPECT_EQ(control("frSettingsDisplay", 9)->enabled(), c.field);
        EXPECT_EQ(control("lbRng", 14)->enabled(), c.field);
        EXPECT_EQ(control("cbVMRange")->enabled(), c.fieldList);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Methods, charts_UnitDisplay,
    ::testing::Values(
        UnitDisplayCase{"ConductedTableMaking", App::Conducted, -1, 4, true, false, false, false},
        UnitDisplayCase{"ConductedMonitoringProbe", App::Conducted, 4, 1, false, true, false, false},
        UnitDisplayCase{"ConductedPlain", App::Conducted, 4, 0, false, false, false, false},
        UnitDisplayCase{"ConductedOtherMethodChangesNothing", App::Conducted, 4, 5, true, false, false, false},
        // Bulk-current table making greys the field frame but leaves its list as it was.
        UnitDisplayCase{"AutomotiveBciTableMaking", App::Automotive, 6, 4, false, true, false, true},
        UnitDisplayCase{"AutomotiveStriplineTableMaking", App::Automotive, -1, 6, false, false, true, true},
        UnitDisplayCase{"AutomotiveClosedLoop", App::Automotive, 6, 3, false, true, false, false},
        UnitDisplayCase{"AutomotiveOtherMethodChangesNothing", App::Automotive, 6, 5, false, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });
