// The scan-parameter panel on a window holding its controls: the multi-scan header and switch, empty
// boxes for unset values, the depth by modulation, the dwell display and timer, the message title and
// caption; the rows of a multi-scan run and their summary.
#include "radtest.h"

#include "model/instruments.h"
#include "platform/forms/form.h"
#include "radiated/panel/radpanel.h"
#include "radiated/run/radiatedrun.h"
#include "store/store.h"

#include <memory>

namespace tarvo::radiated {
namespace {

using testing::RadTest;

// Builds a bare host window for the panel functions. The tests fetch each control by name, and by
// index where a name repeats, so a name or index changed here must change in the lookups too.
// `optTable` is one name with two members, and the caller owns the returned form.
std::unique_ptr<Form> panelWindow() {
    auto w = std::make_unique<Form>(QStringLiteral("PanelHost"));
    w->build({
        row::textBox("tbFreqStart"),
        row::textBox("tbFreqStop"),
        row::textBox("tbFreqStep"),
        row::textBox("tbDwell"),
        row::textBox("tbDepth"),
        row::textBox("tbCW"),
        row::textBox("tbToller"),
        row::comboBox("cbLimit"),
        row::checkBox("optMultiscan"),
        row::checkBox("chkStep"),
        row::option("optTable", 0),
        row::option("optTable", 1),
        row::option("optRadMain").value(1),
        row::option("opt801Main"),
        row::label("lbNewMultiscan"),
        row::label("lbFreqU", 2),
        row::label("lbFreqU", 3),
        row::label("lbDwellU", 0),
        row::label("lbDepth"),
        row::label("lbDepthPerc"),
        row::label("lbFwdMeas"),
        row::label("lbRevMeas"),
        row::label("lbMonitorMeas"),
        row::button("cmdCW"),
        row::timer("TimerDwell"),
        row::timer("TimerProbe"),
    });
    return w;
}

// A CW row between two sweep rows: row 0 runs 80 to 200, row 1 holds 900 with -1 for start and
// stop, row 2 runs 200 to 1000. Step, dwell, depth and level are equal on all three, so a summary
// can show one value for each until a test changes a row. Set flags are written as -1.
model::TestSettings threeRows() {
    model::TestSettings s;
    s.MultiScan = -1;
    s.MsRowCount = 3;
    s.StandardMode = -1;
    const float start[] = {80, -1, 200}, stop[] = {200, -1, 1000};
    for (int r = 0; r < 3; ++r) {
        s.MsStartFreq[r] = start[r];
        s.MsStopFreq[r] = stop[r];
        s.MsStepFreq[r] = 1;
        s.MsStepPercent[r] = 1;
        s.MsDwell[r] = 1000;
        // Index and table name differ per row, so a test can tell which row was loaded last.
        s.MsModIndex[r] = qint16(r);
        s.MsDepth[r] = 80;
        s.MsTestLevel[r] = 10;
        s.MsCWOn[r] = r == 1 ? -1 : 0;
        s.MsCWFreq[r] = r == 1 ? 900 : -1;
        s.MsTableName[r].set(QStringLiteral("T%1").arg(r));
    }
    return s;
}

using Panel = RadTest;

TEST_F(Panel, RowsLoadIntoTheSingleScanFieldsCwRowsWithoutASweep) {
    model::TestSettings s = threeRows();
    // Differs from the 1000 in every row, so a dwell still at 700 after the load shows that the
    // row's dwell was not copied.
    s.Dwell = 700;
    LoadMultiscanRow(s, 1);
    EXPECT_EQ(s.StartFreq, -1.0f);
    EXPECT_EQ(s.StopFreq, -1.0f);
    // Row 1 itself holds steps of 1. The load writes -1 for a CW row instead of copying them, so
    // no usable sweep is left in the single-scan fields.
    EXPECT_EQ(s.StepFreq, -1.0f);
    EXPECT_EQ(s.StepPercent, -1.0f);
    EXPECT_EQ(s.Dwell, 700.0f);  // a CW row keeps the dwell
    EXPECT_NE(s.CWOn, 0);
    EXPECT_EQ(s.CWFreq, 900.0f);
    EXPECT_EQ(s.TableName.trimmed(), "T1");
    LoadMultiscanRow(s, 2);
    EXPECT_EQ(s.StartFreq, 200.0f);
    EXPECT_EQ(s.StopFreq, 1000.0f);
    // The same settings object is loaded again and again, so a sweep row has to clear the CW flag
    // that row 1 set.
    EXPECT_EQ(s.CWOn, 0);
    EXPECT_EQ(s.ModIndex, 2);
    s.StandardMode = 0;  // closed loop takes no table names
    // Row 0 is named T0. The name still reads T2 from the previous load because `StandardMode` 0
    // skips the copy.
    LoadMultiscanRow(s, 0);
    EXPECT_EQ(s.TableName.trimmed(), "T2");
}

TEST_F(Panel, SummaryOfTheRows) {
    model::TestSettings s = threeRows();
    // The range spans the sweep rows: 80 from row 0 and 1000 from row 2. The CW row's -1 must not
    // win as the lowest start.
    model::MultiScanSummary m = radSettingsSummary(s);
    EXPECT_EQ(m.FreqStart, "80.000");
    EXPECT_EQ(m.FreqStop, "1000.000");
    EXPECT_EQ(m.FreqStep, "1.000");
    EXPECT_EQ(m.Dwell, "1000");
    EXPECT_EQ(m.CW, "900");
    EXPECT_EQ(m.Level, "10");
    // One row that differs is enough to empty a field: the dwells become 1000, 1000, 2000. The
    // level is changed in the CW row, which shows that this row takes part in that comparison.
    s.MsDwell[2] = 2000;
    s.MsTestLevel[1] = 3;
    m = radSettingsSummary(s);
    EXPECT_EQ(m.Dwell, "");
    EXPECT_EQ(m.Level, "");
    // The start values stay at 80, -1 and 200, so the empty range comes from the flags and not
    // from missing frequencies.
    for (auto& cw : s.MsCWOn) cw = -1;  // all CW: no range
    m = radSettingsSummary(s);
    EXPECT_EQ(m.FreqStart, "");
    EXPECT_EQ(m.FreqStop, "");
}

TEST_F(Panel, MultiScanHeaderIdleAndRunning) {
    auto w = panelWindow();
    // The fixture resets the process state before each test, so no sweep is active here and the
    // header shows just the row count.
    store().RadSettings = threeRows();
    RadShowScanParameters(*w);
    EXPECT_EQ(w->label("lbNewMultiscan")->caption(), "MultiScan Parameters ( 3 )");
    EXPECT_TRUE(w->label("lbNewMultiscan")->visible());
    EXPECT_EQ(w->check("optMultiscan")->value(), 1);
    EXPECT_FALSE(w->option("optTable", 1)->enabled());
    store().SweepActive = kTrue;
    // The row is counted from zero in the store and from one in the header, so 1 reads as "2 of
    // 3".
    store().MultiScanRow = 1;
    RadShowScanParameters(*w);
    EXPECT_EQ(w->label("lbNewMultiscan")->caption(), "MultiScan Parameters ( 2 of  3)");
    store().RadSettings.MsRowCount = 0;  // no rows: the switch goes off and cannot be used
    RadShowScanParameters(*w);
    // Showing the panel also writes to the store: with no rows it turns the stored flag from -1 to
    // 0.
    EXPECT_EQ(store().RadSettings.MultiScan, 0);
    EXPECT_FALSE(w->check("optMultiscan")->enabled());
    EXPECT_FALSE(w->label("lbNewMultiscan")->visible());
}

TEST_F(Panel, BoxesTitleAndCaptionFollowTheSettings) {
    auto w = panelWindow();
    // A reference into the store, not a copy. Later edits reach the next call, and values the
    // panel writes back can be read through it.
    model::TestSettings& s = store().RadSettings;
    s.StartFreq = 0;
    s.StopFreq = 1000;
    s.StepInPercent = -1;
    s.StepPercent = 1;
    s.StandardMode = -1;
    s.TestLevel = 10;
    s.Toller = 1;
    s.Dwell = 3000;
    s.ProbeInterval = 300;
    s.ModIndex = 5;  // pulse: no depth
    s.Depth = 80;
    RadShowScanParameters(*w);
    EXPECT_EQ(w->textBox("tbFreqStart")->text(), "");
    EXPECT_EQ(w->textBox("tbFreqStop")->text(), "1000.000");
    EXPECT_EQ(w->textBox("tbFreqStep")->text(), "1.0");
    EXPECT_EQ(w->label("lbFreqU", 2)->caption(), "%");
    // The stored depth is 80, but modulation 5 has none, so the box shows 0 and is locked.
    EXPECT_EQ(w->textBox("tbDepth")->text(), "0");
    EXPECT_FALSE(w->textBox("tbDepth")->enabled());
    EXPECT_EQ(w->textBox("tbDwell")->text(), "3000.0");
    EXPECT_EQ(w->label("lbDwellU", 0)->caption(), "ms");
    EXPECT_EQ(w->timer("TimerDwell")->interval(), 3000);
    EXPECT_EQ(w->timer("TimerProbe")->interval(), 300);
    EXPECT_EQ(w->combo("cbLimit")->text(), " 10");
    EXPECT_EQ(w->textBox("tbToller")->text(), "1.0");
    EXPECT_EQ(store().RunMsgTitle, "IEC 61000-4-3");
    EXPECT_EQ(w->caption(), "Tarvo Fendra - Radiated          ( IEC 61000-4-3 )");
    EXPECT_EQ(w->label("lbFwdMeas")->caption(), "-----");
    // A generator driver of the model that takes 80 % only forces it.
    auto gen = std::make_shared<model::Instrument>();
    gen->FileName = QStringLiteral("TARVOQ50");
    model::instruments().SelGenerator = gen;
    s.ModIndex = 1;
    // Set to a value the driver does not take, to show that the panel overwrites the setting
    // itself and not just the text in the box.
    s.Depth = 30;
    s.Dwell = 61000;
    s.StandardMode = 0;
    RadShowScanParameters(*w);
    EXPECT_EQ(s.Depth, 80.0f);
    EXPECT_EQ(w->textBox("tbDepth")->text(), " 80");
    EXPECT_FALSE(w->textBox("tbDepth")->enabled());
    EXPECT_EQ(w->textBox("tbDwell")->text(), "61.0");
    EXPECT_EQ(w->label("lbDwellU", 0)->caption(), "s");
    // A dwell of 61000 ms is not given to the timer whole: it ticks once a second and `DwellTicks`
    // starts at 61. The 3000 ms dwell above went straight into the interval.
    EXPECT_EQ(w->timer("TimerDwell")->interval(), 1000);
    EXPECT_EQ(store().DwellTicks, 61);
    EXPECT_EQ(store().RunMsgTitle, "N.C. - 801.3.84");
    EXPECT_TRUE(w->option("opt801Main")->value());
}

TEST_F(Panel, MultiScanModeClearsTheBoxesAndShowsTheSummary) {
    auto w = panelWindow();
    store().RadSettings = threeRows();
    w->textBox("tbDwell")->setText("1234");
    RadApplyMultiscanMode(*w);
    EXPECT_FALSE(w->textBox("tbDwell")->enabled());
    EXPECT_FALSE(w->combo("cbLimit")->enabled());
    // The mode is read from the store on each call, so clearing the flag and applying again on the
    // same window must unlock what the first call locked.
    store().RadSettings.MultiScan = 0;
    RadApplyMultiscanMode(*w);
    EXPECT_TRUE(w->textBox("tbDwell")->enabled());
    EXPECT_FALSE(w->label("lbNewMultiscan")->visible());
}

}  // namespace
}  // namespace tarvo::radiated
