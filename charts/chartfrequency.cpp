// The frequency axis of a test window's chart: the redraw from the settings (ChangeFrequency), the
// multi-scan extremes, the linear/logarithmic options and the automotive chart/data toggle.
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "charts/windowchart_p.h"
#include "model/numtext.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "store/store.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace tarvo::charts {

using namespace detail;

namespace {

// A start must lie below this to be taken, so it also stands as the result when the list is empty
// or holds zeros.
constexpr float kNoMultiScanStart = 3000;  // MHz: the start when no row has one
// A double, so that the division in limitSteps keeps its fraction for CInt to round: 9000 twips
// give 600 pieces, and a width of 0 is raised to 1.
constexpr double kPixelTwips = 15;

// Pieces of a limit segment across the chart width: one per pixel, at least one.
qint16 limitSteps(qint32 chartWidthTwips) { return std::max<qint16>(1, vb::CInt(chartWidthTwips / kPixelTwips)); }

}  // namespace

// Rows of 0 or less count as unused. The loop ends at the window's row count or the stored list's
// length, whichever is smaller. Starts of 0, 150 and 80 give 80.
float WindowChart::GetMinStartFreq() const {
    float m = kNoMultiScanStart;
    const model::TestSettings& s = settings();
    for (int r = 0; r < rows_.multiScanRows && r < int(s.MsStartFreq.size()); ++r)
        if (s.MsStartFreq[std::size_t(r)] > 0 && s.MsStartFreq[std::size_t(r)] < m) m = s.MsStartFreq[std::size_t(r)];
    return m;
}

// Gives 0 when no row has a stop, which makes drawFrame pass over its limit step.
float WindowChart::GetMaxStopFreq() const {
    float m = 0;
    const model::TestSettings& s = settings();
    for (int r = 0; r < rows_.multiScanRows && r < int(s.MsStopFreq.size()); ++r)
        if (s.MsStopFreq[std::size_t(r)] > m && s.MsStopFreq[std::size_t(r)] > 0) m = s.MsStopFreq[std::size_t(r)];
    return m;
}

// With the main form active the frame is redrawn at once, and runFrame_ stays set only while the
// run's frame has no traces on it. Without it, a redraw happens only for such a blank run frame,
// so traces already drawn in a run are not wiped by a change of settings.
void WindowChart::ChangeFrequency() {
    const bool blankRunFrame = runFrame_ && !chart().Frame.tracesDrawn;
    if (isSet(store().MainFormActive)) {
        runFrame_ = blankRunFrame;
        drawFrame();
    } else if (blankRunFrame) {
        drawForRun();
    }
}

// The frame on the window's settings, its scales taken from the display record: the axes read the
// scales the traces are drawn on, whatever changed the record since the last frame (a settings file
// opened, a calibration's field before a test).
void WindowChart::drawFrame() {
    GlobalStore& g = store();
    Form& w = *form_;
    // A multi-scan spans all its rows, from the lowest start to the highest stop; a single scan
    // takes what the two text boxes hold now.
    if (settings().MultiScan != 0) {
        graphStartFreq_ = GetMinStartFreq();
        graphStopFreq_ = GetMaxStopFreq();
    } else {
        graphStartFreq_ = readNumber(textOf(w, QStringLiteral("tbFreqStart")));
        graphStopFreq_ = readNumber(textOf(w, QStringLiteral("tbFreqStop")));
    }
    // Both ends must be non-zero: a logarithmic step has no meaning from or to 0.
    if (rows_.setsLimitStep && graphStartFreq_ != 0 && graphStopFreq_ != 0)
        SetXStep(graphStopFreq_, graphStartFreq_, limitSteps(g.ChartWidth));
    if (rows_.hidesMarkersOnRedraw) HideMarkers(w);

    // With neither axis option set the method ends here, before a picture is switched or cleared.
    bool isLog = false;
    if (optionSet(w, QStringLiteral("optLin")))
        isLog = false;
    else if (optionSet(w, QStringLiteral("optLog")))
        isLog = true;
    else
        return;
    setVisibleOf(w, QStringLiteral("pctGrLin"), !isLog);
    setVisibleOf(w, QStringLiteral("pctGrLog"), isLog);
    // During a multi-scan run the rows already run stay on the chart.
    if (!isSet(g.MultiScanRunning))
        if (auto* shown = w.canvas(isLog ? QStringLiteral("pctGrLog") : QStringLiteral("pctGrLin"))) shown->Cls();

    // The unit decides whether this chart is drawn at all. It comes from the window's own options
    // or from the store; with neither option set, the return also skips SetUnitDisplay.
    qint16 unitKind = 0;
    if (rows_.unitKindSource == UnitKindSource::UnitOption) {
        if (optionSet(w, QStringLiteral("optdBm"), 0))
            unitKind = UnitDbm;
        else if (optionSet(w, QStringLiteral("optdBm"), 1))
            unitKind = UnitField;
        else
            return;
    } else {
        unitKind = qint16(g.ChartUnitKind);
    }
    // An empty list means that every unit kind is drawn; otherwise the unit must be in it.
    const auto& drawn = rows_.drawnUnitKinds;
    if (drawn.empty() || std::find(drawn.begin(), drawn.end(), unitKind) != drawn.end()) {
        applyScales();
        // The axis choice goes in as -1 or 0, the Visual Basic values of True and False.
        DrawChart(w, isLog ? -1 : 0, g.ChartWidth, g.ChartHeight, graphStartFreq_, graphStopFreq_, unitKind, display());
        if (rows_.limit == LimitRoutine::LimitTable && unitKind == UnitCurrent) ApplyLimit();
    }
    // Runs for unit kinds that are not drawn as well.
    SetUnitDisplay(g.TestMethod);
}

// Draws the frame as if the main form were active. The rollback restores the flag on leaving, also
// after an early return in drawFrame. runFrame_ is set last and lets ChangeFrequency redraw this
// frame later while it is still blank.
void WindowChart::drawForRun() {
    const QScopedValueRollback<Flag> shown(store().MainFormActive, kTrue);
    drawFrame();
    runFrame_ = true;
}

// A limit table is drawn by drawFrame itself. The flat line is not, so it has to follow the
// redraw, which clears the picture.
void WindowChart::redrawChart() {
    ChangeFrequency();
    if (rows_.limit == LimitRoutine::FlatLine) SetLimitOnGraph();
}

// Acts only if the clicked option is really the one set. The level scale is set before the redraw
// that uses it.
void WindowChart::axisOptionClick(bool log) {
    if (!optionSet(*form_, log ? QStringLiteral("optLog") : QStringLiteral("optLin"))) return;
    SetGraphYScale();
    redrawChart();
    showScanParameters();
}

// The button's caption holds the state: it names the view a click leads to, so any text but "View
// Data" means that the chart is to be shown now.
void WindowChart::toggleView() {
    Form& w = *form_;
    auto* button = w.button(QStringLiteral("cmdMakeChart"));
    if (!button) return;
    GlobalStore& g = store();
    if (button->caption() != QStringLiteral("View Data")) {
        button->setCaption(QStringLiteral("View Data"));
        setVisibleOf(w, QStringLiteral("pctGraph"), true);
        setVisibleOf(w, QStringLiteral("pctSetupTable"), false);
        setVisibleOf(w, QStringLiteral("pctComponents"), false);
        // During a sweep the chart counts as drawn, which keeps the block below from redrawing
        // over the running traces.
        if (isSet(g.SweepActive)) g.TableChartDrawn = kTrue;
        // Otherwise the first showing sets the scale and draws; later toggles find the flag set
        // and just show the picture again.
        if (!isSet(g.TableChartDrawn)) {
            SetGraphYScale();
            ChangeFrequency();
            g.TableChartDrawn = kTrue;
        }
        return;
    }
    button->setCaption(QStringLiteral("View Chart"));
    setVisibleOf(w, QStringLiteral("pctGraph"), false);
    setVisibleOf(w, QStringLiteral("pctSetupTable"), true);
    setVisibleOf(w, QStringLiteral("pctComponents"), false);
}

// Shows exactly one of the three pictures, 0 to 2, and ignores other numbers. It draws nothing.
void WindowChart::ShowView(int index) {
    if (index < 0 || index > 2) return;
    Form& w = *form_;
    setVisibleOf(w, QStringLiteral("pctGraph"), index == 0);
    setVisibleOf(w, QStringLiteral("pctComponents"), index == 1);
    setVisibleOf(w, QStringLiteral("pctSetupTable"), index == 2);
}

// ==== limits =======================================================================================

void WindowChart::SetLimitOnGraph() {
    // Draws one level from start to stop, so both ends get the same value. The checks that follow
    // leave the chart alone for another limit routine, without an axis option, and for test
    // methods that have no flat limit.
    if (rows_.limit != LimitRoutine::FlatLine) return;
    Form& w = *form_;
    const GlobalStore& g = store();
    const model::TestSettings& s = settings();
    const bool log = optionSet(w, QStringLiteral("optLog"));
    const bool lin = optionSet(w, QStringLiteral("optLin"));
    if (!log && !lin) return;
    if (g.testMethod() != model::TestMethod::ConductedProbe && g.testMethod() != model::TestMethod::MakeTable) return;
    // Set again here from the stored frequencies, as the logarithmic routines are about to draw
    // with them; the linear ones go without.
    if (log) SetXStep(s.StopFreq, s.StartFreq, limitSteps(g.ChartWidth));
    switch (g.testMethod()) {
        case model::TestMethod::
            ConductedProbe: {  // levelled on the monitoring probe: the current the test level drives through 150 ohm
            // Dividing by the range factor brings the current to the scale of the current axis. A
            // level of 3 with a factor of 1 gives 3 / 150 = 0.02.
            const float limit = s.TestLevel / 150.0f / currentRangeFactor();
            if (log)
                DrawALimitLog(w, s.StartFreq, limit, s.StopFreq, limit, false);
            else
                DrawALimitLin(w, s.StartFreq, limit, s.StopFreq, limit, false);
            break;
        }
        case model::TestMethod::MakeTable: {  // making the level table: 0.2 % above the test level
            // A test level of 10 puts the line at 10.02.
            const float limit = s.TestLevel * 0.002f + s.TestLevel;
            if (log)
                DrawVLimitLog(w, s.StartFreq, limit, s.StopFreq, limit, false);
            else
                DrawVLimitLin(w, s.StartFreq, limit, s.StopFreq, limit, false);
            break;
        }
        default: break;
    }
}

// The axis option picks the drawing routine, while logScale comes from the limit record and is
// handed on whichever axis is shown.
void WindowChart::ApplyLimit() {
    Form& w = *form_;
    const model::LimitRecord& limit = store().LimitData;
    const bool logScale = limit.LogScale != 0;
    const bool log = optionSet(w, QStringLiteral("optLog"));
    for (const model::LimitBand& b : limit.Bands) {
        // A start of 0 ends the list, so bands after it are not drawn even if they hold values.
        if (b.StartFreq == 0) break;
        if (log)
            DrawALimitLog(w, b.StartFreq, b.StartLevel, b.StopFreq, b.StopLevel, logScale);
        else
            DrawALimitLin(w, b.StartFreq, b.StartLevel, b.StopFreq, b.StopLevel, logScale);
    }
}

// Takes over a loaded limit: range, name and settings first, then the scale and the redraw that
// depend on them.
void WindowChart::SetLimit() {
    Form& w = *form_;
    const model::LimitRecord& limit = store().LimitData;
    model::DisplaySetting& d = display();
    // The limit's level is divided by 1000 to get the range in amperes, so 2000 becomes 2.
    d.ASpan = model::RangeValueOf(limit.MaxLevel / 1000);
    setTextOf(w, QStringLiteral("cbARange"), model::RangeLabelOf(d.ASpan) + QLatin1Char('A'));
    QString name = limit.LimitName.value();
    // Null characters go first, since trimmed() strips only white space and would stop at them.
    name.remove(QChar(0));
    setTextOf(w, QStringLiteral("tbLimit"), name.trimmed());
    settings().LimitFile.set(textOf(w, QStringLiteral("tbLimit")));
    SetGraphYScale();
    ChangeFrequency();
    SetARangeList(limit.MaxLevel / 1000);
}

// Copies the limit into the run's trace. The old limits are cleared first, so calling it again
// does not pile up bands.
void WindowChart::SetLimitsOnSweep() {
    model::RunTrace& t = model::theTrace();
    const model::LimitRecord& limit = store().LimitData;
    model::ClearTraceLimits(t);
    model::SetTraceInfo(t, 0, limit.LimitName.value(), limit.LogScale);
    for (const model::LimitBand& b : limit.Bands) {
        // The same end mark as in ApplyLimit. Mind the argument order below: both frequencies,
        // then both levels, where the drawing routines take them in pairs.
        if (b.StartFreq == 0) break;
        model::AddTraceLimit(t, b.StartFreq, b.StopFreq, b.StartLevel, b.StopLevel);
    }
}

}  // namespace tarvo::charts
