// The operator's side of a test window's chart: the cursor on a stored point (click, arrow keys,
// SetCursorOnPoint) with its read-outs, the marker read-out box and its timer, the chart's pop-up
// menu, and the read-out labels' Change handlers that break the trace lines during a run (and, in
// the automotive window, plot and record the running point).
#include "charts/graphlib.h"
#include "charts/readoutframes.h"
#include "charts/tracereplay.h"
#include "charts/windowchart.h"
#include "charts/windowchart_p.h"
#include "model/numtext.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "store/store.h"

#include <cmath>

namespace tarvo::charts {

using namespace detail;

namespace {

constexpr int kMarkerShortInterval = 2000;  // ms: a read-out opened while another shows

// A stored point without a positive frequency marks a gap between trace lines and is no reading.
// The negated test also counts NaN as a gap.
bool isBreak(const model::TracePoint& p) { return !(p.GenFreq > 0); }

QString freqText(float f) { return formatted(f, QStringLiteral("####0.000 MHz")); }
QString dbmText(float v, const QString& pattern = QStringLiteral("##0.00 dBm")) { return formatted(v, pattern); }

}  // namespace

// ==== stored points ================================================================================

void WindowChart::SetCursorOnPoint(int index) {
    const model::RunTrace& t = model::theTrace();
    if (index < 0 || index >= t.PointCount()) return;  // -1, or an index the trace does not hold
    // showPoint indexes the trace without checks of its own, so the range and gap tests have to
    // pass here, as they do in keyDown.
    if (isBreak(t.Points[std::size_t(index)])) return;
    showPoint(index, false);
}

// Shows stored point `index` in the read-outs: by a click (SetCursorOnPoint) or by the arrow keys.
void WindowChart::showPoint(int index, bool byKeys) {
    Form& w = *form_;
    const model::RunTrace& t = model::theTrace();
    const model::TracePoint& p = t.Points[std::size_t(index)];
    const model::TraceHeader& h = t.Header;
    const QString unit = TraceUnitText(h.UnitKind);
    MoveCursor(w, logShown(), p.GenFreq);
    // Only a click pins the cursor. The flag is set before the labels are written because their
    // Change handler, freqReadoutChanged, reads it and does not plot the running point while it is
    // set.
    if (rows_.pinsCursor && !byKeys) store().CursorOnTracePoint = kTrue;
    setTextOf(w, QStringLiteral("lbCurrFreq"), freqText(p.GenFreq));
    setTextOf(w, QStringLiteral("lbCurrLevel"), h.TraceHasLevel ? dbmText(p.GenLevel) : kNoReading);
    if (rows_.showsMonitorFrame) ShowMonitorFrame(w, display(), h.TraceHasMonitor != 0);

    // A trace without monitor readings shows the no-reading mark. After a click the unit may
    // follow it, depending on the window; with the arrow keys it stands alone, or the label keeps
    // its old text if keysKeepMissingMonitor is set.
    const QString monitor = formatted(p.Monitor, QStringLiteral("##0.00")) + QLatin1Char(' ') + unit;
    if (h.TraceHasMonitor)
        setTextOf(w, QStringLiteral("lbMonitorMeas"), monitor);
    else if (!(byKeys && rows_.keysKeepMissingMonitor))
        setTextOf(w, QStringLiteral("lbMonitorMeas"),
                  rows_.missingMonitorWithUnit && !byKeys ? kNoReading + QLatin1Char(' ') + unit : kNoReading);

    // The window's own power format applies to clicks only; the arrow keys use two decimals.
    const QString powerPattern = byKeys ? QStringLiteral("##0.00 dBm") : rows_.powerFormat;
    // Without dashes a missing power leaves its label as it was, which is also the rule for the
    // arrow keys.
    const bool dashes = rows_.missingPowerDashes && !byKeys;
    const QString noPower = kNoReading + QStringLiteral(" dBm");
    if (h.TraceHasForward)
        setTextOf(w, QStringLiteral("lbFwdMeas"), dbmText(p.Forward, powerPattern));
    else if (dashes)
        setTextOf(w, QStringLiteral("lbFwdMeas"), noPower);
    if (h.TraceHasReverse)
        setTextOf(w, QStringLiteral("lbRevMeas"), dbmText(p.Reverse, powerPattern));
    else if (dashes)
        setTextOf(w, QStringLiteral("lbRevMeas"), noPower);
    // Must run last, since it copies the text of the labels just written.
    copyReadouts(byKeys);
}

// The read-outs into the table-making panel's boxes.
void WindowChart::copyReadouts(bool byKeys) {
    Form& w = *form_;
    setTextOf(w, QStringLiteral("tbMakeFreq"), textOf(w, QStringLiteral("lbCurrFreq")));
    setTextOf(w, QStringLiteral("tbMakeLevel"), textOf(w, QStringLiteral("lbCurrLevel")));
    setTextOf(w, QStringLiteral("tbMakeMonitor"), textOf(w, QStringLiteral("lbMonitorMeas")));
    // Frequency, level and monitor have been copied by now; only the powers depend on the window
    // when a key was pressed.
    if (byKeys && !rows_.keysCopyPowers) return;
    for (const ReadoutCopy& c : rows_.powerCopies) setTextOf(w, c.box, textOf(w, c.label), c.index);
}

void WindowChart::keyDown(int keyCode) {
    const model::RunTrace& t = model::theTrace();
    const int n = t.PointCount();
    if (n == 0) return;
    const bool left = keyCode == vbKeyLeft;
    const bool right = keyCode == vbKeyRight;
    if (left) {
        // Already at the first point, or the last click found none.
        if (cursorPoint_ < 1) return;
        // The trace may have become shorter than the remembered position. A gap also stops the
        // key, so the cursor crosses to the next line only by a click.
        if (cursorPoint_ - 1 >= n || isBreak(t.Points[std::size_t(cursorPoint_ - 1)])) return;
        --cursorPoint_;
        showPoint(cursorPoint_, true);
        return;
    }
    if (right) {
        const int next = cursorPoint_ + 1;
        // The radiated and automotive windows stop one element before the end of the point array.
        const int last = rows_.arrowReachesLastPoint ? n - 1 : n - 2;
        // With 5 points the last index reached is 4, or 3 in windows that stop early. If
        // cursorPoint_ is -1, Right shows point 0.
        if (next > last || next < 0 || isBreak(t.Points[std::size_t(next)])) return;
        cursorPoint_ = qint16(next);
        showPoint(cursorPoint_, true);
        return;
    }
    // Any other key moves nothing and just copies the current read-outs into the table panel.
    copyReadouts(true);
}

void WindowChart::chartMouseDown(bool log, int button, double x) {
    if (button == vbRightButton) {
        form_->popupMenu(QStringLiteral("mnuSaveImage"));
        return;
    }
    // The position is stored before SetCursorOnPoint checks it, so even a click on a gap, which
    // shows nothing, sets where the arrow keys go on from.
    cursorPoint_ = vb::CInt(FindTracePoint(float(x), log));
    SetCursorOnPoint(cursorPoint_);
}

// ==== markers ======================================================================================

void WindowChart::markerReadout(bool log, int index) {
    Form& w = *form_;
    // Box 1 belongs to the logarithmic chart and box 0 to the linear one; markerTimerTick uses the
    // same numbering.
    auto* box = w.textBox(QStringLiteral("tbMrkr"), log ? 1 : 0);
    const forms::Control* marker = w.find(log ? QStringLiteral("pctLogMarker") : QStringLiteral("pctLinMarker"), index);
    const forms::Canvas* chartPic = w.canvas(log ? QStringLiteral("pctGrLog") : QStringLiteral("pctGrLin"));
    // The index is checked against kMarkers because it also selects the marker's text in
    // TraceLabels below.
    if (!box || !marker || !chartPic || index < 0 || index >= kMarkers) return;
    box->setVisible(false);
    const double top = marker->top() + marker->height();
    // Positions are in chart units, so horizontally the box is placed in axis values and can be
    // compared with the stop frequency.
    double left = marker->left() + marker->width() / 2;
    const double height = chartPic->scaleHeight() / 2;
    const double width = chartPic->scaleWidth() / 3.8;
    // Keep the box inside the chart: past the axis's right end it opens to the marker's left.
    const bool multiScan = isSet(store().MultiScanRunning);
    double rightEnd = multiScan ? GetMaxStopFreq() : settings().StopFreq;
    // The logarithmic chart measures its width in decades: a stop frequency of 1000 becomes 3.
    if (log) rightEnd = std::log10(rightEnd);
    // With a right end of 1000, a box 250 wide at 800 would reach 1050 and moves to 550. A box
    // ending exactly at the right end stays put in a multi-scan but moves left otherwise.
    if (multiScan ? left + width > rightEnd : left + width >= rightEnd) left -= width;
    box->move(left, top, width, height);
    box->setText(QStringLiteral("Marker n\u00B0") + QString::number(index + 1) + QStringLiteral("\r\n") +
                 store().TraceLabels[std::size_t(index)]);
    box->setVisible(true);
    if (auto* timer = w.timer(QStringLiteral("TimerMarker"))) {
        // A read-out opened while another shows makes every later one short (kept as the lab knows it).
        if (timer->enabled()) {
            timer->setEnabled(false);
            timer->setInterval(kMarkerShortInterval);
        }
        timer->setEnabled(true);
    }
}

void WindowChart::markerTimerTick() {
    Form& w = *form_;
    if (rows_.timerHidesShownBoxOnly) {
        setVisibleOf(w, QStringLiteral("tbMrkr"), false, logShown() ? 1 : 0);
    } else {
        setVisibleOf(w, QStringLiteral("tbMrkr"), false, 0);
        setVisibleOf(w, QStringLiteral("tbMrkr"), false, 1);
    }
    // The timer stops itself, so it fires once per read-out. An enabled timer is also how
    // markerReadout knows that another box is still showing.
    if (auto* timer = w.timer(QStringLiteral("TimerMarker"))) timer->setEnabled(false);
}

// ==== read-out changes during a run ===================================================================

void WindowChart::freqReadoutChanged() {
    Form& w = *form_;
    GlobalStore& g = store();
    const float freq = readNumber(textOf(w, QStringLiteral("lbCurrFreq")));
    const bool levelBlank = textOf(w, QStringLiteral("lbCurrLevel")) == kNoReading;
    switch (rows_.traceBreaks) {
        case TraceBreakRule::SweepEnds: {
            // The saturation test leaves the lines alone, and currentFreq_ is not updated during
            // it.
            if (isSet(g.SatTestRunning)) return;
            currentFreq_ = freq;
            if (isSet(g.TestPaused)) {
                ClearTrace(0);
                ClearTrace(1);
            } else if (freq <= settings().StartFreq || freq > settings().StopFreq) {
                ClearTrace(0);
            }
            return;
        }
        case TraceBreakRule::Measurement: {
            if (!isSet(g.MeasureActive)) return;
            // The flag is used up here, so the lines break once per new row and not at each
            // frequency.
            if (isSet(g.NewScanRow)) {
                ClearTraces();
                g.NewScanRow = kFalse;
            }
            // The frequency has arrived before its level. levelPending_ makes levelReadoutChanged
            // run this handler again once the level label changes.
            if (levelBlank) {
                levelPending_ = true;
                ClearTraces();
                return;
            }
            currentFreq_ = freq;
            if (isSet(g.TestPaused) || freq > settings().StopFreq) {
                if (!isSet(g.MakingTable))
                    for (int slot : {1, 2, 3}) ClearTrace(slot);
                ClearTrace(0);
            }
            return;
        }
        case TraceBreakRule::RunningPoint: {
            if (levelBlank) {
                levelPending_ = true;
                ClearTraces();
                return;
            }
            // monitorReadoutChanged plots and records with these two values, so they are stored
            // even when a pause ends this call early.
            plotFreq_ = freq;
            plotLevel_ = readNumber(textOf(w, QStringLiteral("lbCurrLevel")));
            auto breakTraces = [&g] {
                if (!isSet(g.MakingTable)) {
                    ClearTrace(2);
                    ClearTrace(1);
                }
                ClearTrace(0);
            };
            if (isSet(g.TestPaused)) {
                breakTraces();
                return;
            }
            // Current-probe and table-making runs plot nothing here until their first sweep is
            // done; other runs plot from the start.
            const bool plots = (!isSet(g.CurrentProbeRun) && !isSet(g.MakingTable)) || isSet(g.FirstSweepDone);
            if (!isSet(g.CursorOnTracePoint) && plots) PlotPoint(w, plotFreq_, plotLevel_);
            // The break comes after the plot, so a following point is not joined to this one.
            if (plotFreq_ > settings().StopFreq) breakTraces();
            return;
        }
    }
}

void WindowChart::levelReadoutChanged() {
    if (rows_.traceBreaks == TraceBreakRule::Measurement && !isSet(store().MeasureActive)) return;
    if (levelPending_) {
        // Cleared before the call, because freqReadoutChanged sets it again if the level is still
        // blank.
        levelPending_ = false;
        freqReadoutChanged();
    } else if (isSet(store().CurrentProbeRun)) {
        // In a current-probe run each level change is handled as a new point, even if the
        // frequency label has not changed.
        freqReadoutChanged();
    }
}

void WindowChart::monitorReadoutChanged() {
    Form& w = *form_;
    GlobalStore& g = store();
    const QString caption = textOf(w, QStringLiteral("lbMonitorMeas"));
    // The no-reading mark holds no number, so the last value and its factors stay in use.
    if (caption == kNoReading) return;
    monitorValue_ = readNumber(caption);
    monitorUnitFactor_ = model::UnitFactorIn(caption);
    // Converts from the caption's unit to the run's unit: with a caption factor of 0.001 and a run
    // factor of 1 this is 1000, and a reading of 500 is plotted as 500 / 1000 = 0.5.
    monitorDisplayFactor_ = g.AutoUnitFactor / monitorUnitFactor_;
    if (g.testMethod() != model::TestMethod::Stripline || isSet(g.TestPaused))
        return;  // stripline runs plot and record here
    // Frequency and level are those freqReadoutChanged stored last, so both labels must be updated
    // before the monitor label, or the reading would join the previous point.
    PlotPointA3(w, plotFreq_, plotLevel_, monitorValue_ / monitorDisplayFactor_, g.AutoForwardReading,
                g.AutoReverseReading);
    model::AddTracePoint(model::theTrace(), plotFreq_, plotLevel_, g.AutoForwardReading, g.AutoReverseReading,
                         monitorValue_);
    model::FormatFreqLevelLine(plotFreq_, plotLevel_, g.AutoForwardReading, g.AutoReverseReading, monitorValue_,
                               QStringLiteral("dBm"), QStringLiteral("dBm"), QStringLiteral("V/m"));
}

}  // namespace tarvo::charts
