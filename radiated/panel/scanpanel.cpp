// The radiated settings panel: the scan parameters, the multi-scan mode and its summary, the dwell.
#include "charts/graphlib.h"
#include "model/numtext.h"
#include "model/settingsload.h"
#include "platform/files/vbnum.h"
#include "radiated/panel/radpanel.h"
#include "store/store.h"
#include "windows/boxtext.h"
#include "windows/scansummary.h"

namespace tarvo::radiated {

using windows::masked;

namespace {


// A window without the option counts as not chosen.
bool chosen(Form& w, const char* option, int index = -1) {
    auto* o = w.option(QLatin1String(option), index);
    return o && o->value();
}

// A frequency box: "###0.000", empty for 0 and below.
QString frequencyText(float f) { return f > 0 ? masked(f, "###0.000") : QString(); }

// The plain text of a number without a leading blank, "." as decimal point ("80").
QString plainNoBlank(float v) { return model::fixedDecimal(vb::CStrSingle(v)); }

// Str of a number, as the panel writes plain numbers (a leading blank when not negative).
QString str(float v) { return vb::StrSingle(v); }

}  // namespace

// The stored dwell stays in ms and only the display changes: 3000 is shown in ms, 4500 as 4.5 with
// the unit s.
void RadShowDwellTime(Form& w) {
    const float dwell = store().RadSettings.Dwell;
    const bool inMs = dwell <= 3000;
    w.setText("tbDwell", masked(inMs ? dwell : dwell / 1000.0f, "###0.0"));
    if (auto* unit = w.label(QStringLiteral("lbDwellU"), 0))
        unit->setCaption(inMs ? QStringLiteral("ms") : QStringLiteral("s"));
}

// DwellTicks tells the two ways apart: 0 means one timer interval covers the whole dwell. A dwell
// of 90000 ms gives an interval of 1000 and 90 ticks.
void RadSetDwellTimer(Form& w) {
    GlobalStore& g = store();
    const float dwell = g.RadSettings.Dwell;
    auto* timer = w.timer(QStringLiteral("TimerDwell"));
    if (dwell <= 60000) {
        if (timer) timer->setInterval(vb::CLng(dwell));
        // Also clears the count left by an earlier, longer dwell.
        g.DwellTicks = 0;
    } else {
        if (timer) timer->setInterval(1000);
        g.DwellTicks = vb::CInt(dwell / 1000.0);
    }
}

// Collects everything in one pass over the rows in use. Sweep rows and CW rows are compared only
// with the previous row of their own kind, which lastSweep and lastCw remember: in the order
// sweep, CW, sweep, row 2 is checked against row 0. A value the rows do not share stays empty in
// the result.
model::MultiScanSummary radSettingsSummary(const model::TestSettings& s) {
    model::MultiScanSummary m;
    const int rows = s.msRowCountClamped();
    // Starting points chosen to give way to the first sweep row: the lowest starts high and the
    // highest at 0.
    float lowest = 10000000.0f, highest = 0;
    int sweeps = 0, cws = 0, lastSweep = -1, lastCw = -1;
    bool stepCommon = true, dwellCommon = true, cwCommon = true, levelCommon = true;
    for (int r = 0; r < rows; ++r) {
        const std::size_t i = std::size_t(r);
        // Stands before the CW branch because the level is compared across rows of both kinds. The
        // last row has no next one, hence the bound.
        if (r + 1 < rows && s.MsTestLevel[i] != s.MsTestLevel[i + 1]) levelCommon = false;
        if (s.MsCWOn[i]) {
            if (lastCw >= 0 && s.MsCWFreq[std::size_t(lastCw)] != s.MsCWFreq[i]) cwCommon = false;
            lastCw = r;
            ++cws;
            // A CW row has no part in the frequency range, the step or the dwell.
            continue;
        }
        lowest = std::min(lowest, s.MsStartFreq[i]);
        highest = std::max(highest, s.MsStopFreq[i]);
        if (lastSweep >= 0) {
            if (s.MsStepFreq[std::size_t(lastSweep)] != s.MsStepFreq[i]) stepCommon = false;
            if (s.MsDwell[std::size_t(lastSweep)] != s.MsDwell[i]) dwellCommon = false;
        }
        lastSweep = r;
        ++sweeps;
    }
    // Without a sweep row lastSweep is still -1 and must not be used as an index; the four texts
    // then stay empty.
    if (sweeps > 0) {
        m.FreqStart = masked(lowest, "###0.000");
        m.FreqStop = masked(highest, "###0.000");
        if (stepCommon) m.FreqStep = masked(s.MsStepFreq[std::size_t(lastSweep)], "###0.000");
        if (dwellCommon) m.Dwell = plainNoBlank(s.MsDwell[std::size_t(lastSweep)]);
    }
    // The count guards lastCw in the same way.
    if (cws > 0 && cwCommon) m.CW = plainNoBlank(s.MsCWFreq[std::size_t(lastCw)]);
    if (rows > 0 && levelCommon) m.Level = plainNoBlank(s.MsTestLevel[0]);
    return m;
}

void ShowSettings(Form& w) { windows::showScanSummary(w, radSettingsSummary(store().RadSettings)); }

// Acts on the MultiScan flag already in the store, so the flag must be set before the call. The
// refresh at the end may change the enabled states set here, for example those of the CW controls.
void RadApplyMultiscanMode(Form& w) {
    model::TestSettings& s = store().RadSettings;
    const bool single = s.MultiScan == 0;
    for (int i = 0; i <= 4; ++i)
        if (auto* f = w.find(QStringLiteral("frSettingsMeasure"), i)) f->setVisible(single);
    for (const char* name :
         {"tbFreqStart", "tbFreqStop", "tbFreqStep", "tbDwell", "tbDepth", "tbCW", "cmdCW", "cbLimit", "tbToller"})
        w.setEnabled(name, single);
    if (!single) {
        for (const char* name : {"tbFreqStart", "tbFreqStop", "tbFreqStep", "tbDwell", "tbDepth", "tbCW", "cbLimit"})
            w.setText(name, QString());
        ShowSettings(w);
        RadShowScanParameters(w);
    } else {
        s.MultiScan = 0;
        RadShowScanParameters(w);
    }
}

// More than a display routine: it can also change MultiScan and Depth in the settings, and it sets
// RunMsgTitle, the dwell timer and DwellTicks. The steps depend on their order, since later ones
// read what earlier ones stored and override enabled states set before them.
void RadShowScanParameters(Form& w) {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    // 1. the read-outs
    for (const char* readout : {"lbFwdMeas", "lbRevMeas", "lbMonitorMeas"})
        w.setCaption(readout, QStringLiteral("-----"));
    // 2. multi-scan offered only with rows
    const int rows = s.msRowCountClamped();
    // Settled before step 3 reads the flag: without rows multi-scan is switched off in the
    // settings too, not just greyed.
    if (rows > 0) {
        w.setEnabled("optMultiscan", true);
    } else {
        w.setEnabled("optMultiscan", false);
        s.MultiScan = 0;
    }
    // 3. the header and the switch
    auto* multi = w.check(QStringLiteral("optMultiscan"));
    auto* header = w.label(QStringLiteral("lbNewMultiscan"));
    if (s.MultiScan) {
        if (multi) multi->setValue(1);
        w.setEnabled("optTable", false, 1);
        if (header) {
            header->setVisible(true);
            // MultiScanRow counts from 0, so 1 is added: during a sweep, row 0 of 3 is shown as 1
            // of 3. Otherwise only the number of rows appears.
            header->setCaption(isSet(g.SweepActive)
                                   ? QStringLiteral("MultiScan Parameters (") + str(g.MultiScanRow + 1) +
                                         QStringLiteral(" of ") + str(rows) + QStringLiteral(")")
                                   : QStringLiteral("MultiScan Parameters (") + str(rows) + QStringLiteral(" )"));
        }
    } else {
        if (multi) multi->setValue(0);
        if (header) header->setVisible(false);
        w.setEnabled("optTable", true, 1);
    }
    // 4. start, stop and CW frequency
    w.setText("tbFreqStart", frequencyText(s.StartFreq));
    w.setText("tbFreqStop", frequencyText(s.StopFreq));
    // Without a CW frequency the box keeps its text, unlike start and stop, which are emptied.
    if (s.CWFreq > 0) w.setText("tbCW", masked(s.CWFreq, "###0.000"));
    // 5. the break lines of the chart shown
    charts::ShowBreakLinesInBand(w, s.BreakFreq.data(), s.StartFreq, s.StopFreq);
    // 6. the step in its unit
    auto* step = w.check(QStringLiteral("chkStep"));
    // The two step values are stored separately and only the one in use is shown. Index 2 of
    // lbFreqU is the unit beside the step.
    if (s.StepInPercent) {
        if (step) step->setValue(1);
        w.setCaption("lbFreqU", QStringLiteral("%"), 2);
        w.setText("tbFreqStep", s.StepPercent > 0 ? masked(s.StepPercent, "###0.0") : QString());
    } else {
        w.setText("tbFreqStep", s.StepFreq > 0 ? masked(s.StepFreq, "###0.000") : QString());
        w.setCaption("lbFreqU", QStringLiteral("MHz"), 2);
        if (step) step->setValue(0);
    }
    // 7. the standard: levels from a table, or the field levelled in closed loop
    if (s.StandardMode) {
        // The title set here goes into the window caption in step 15, so this step has to come
        // first.
        g.RunMsgTitle = chosen(w, "optRadMain") ? QStringLiteral("IEC 61000-4-3") : QStringLiteral("N.C. - 9 Points");
        for (const char* name : {"tbToller", "lbToller", "lbTollerU"}) w.setEnabled(name, false);
    } else {
        g.RunMsgTitle = QStringLiteral("N.C. - 801.3.84");
        for (const char* name : {"chkStep", "tbToller", "lbToller", "lbTollerU"}) w.setEnabled(name, true);
    }
    // 8. the depth entry by modulation, and the generator that forces 80 %
    const bool amplitude = (s.ModIndex >= 1 && s.ModIndex <= 4) || s.ModIndex >= 12;
    if (amplitude) {
        // In multi-scan the enabled states stay as RadApplyMultiscanMode set them; only the text
        // below is refreshed.
        if (!s.MultiScan) {
            w.setEnabled("lbDepth", true);
            w.setEnabled("lbDepthPerc", true);
            // the depth is entered unless the chosen generator's model fixes it at 80 % (without a
            // generator too: a box greyed by an earlier modulation must come back)
            const model::InstrumentPtr& gen = model::instruments().SelGenerator;
            const bool fixedDepth = gen && gen->FileName.contains(QLatin1String("TarvoQ50"), Qt::CaseInsensitive);
            // Changes the setting itself and not just the box, and does so before the text is
            // written, so both hold 80.
            if (fixedDepth) s.Depth = 80;
            w.setEnabled("tbDepth", !fixedDepth);
        }
        w.setText("tbDepth", str(s.Depth));
    } else {
        if (!s.MultiScan)
            for (const char* name : {"lbDepth", "tbDepth", "lbDepthPerc"}) w.setEnabled(name, false);
        w.setText("tbDepth", QStringLiteral("0"));
    }
    // 9. - 10. dwell, level and tolerance
    RadShowDwellTime(w);
    // Each refresh therefore also sets the timer's interval and the tick count anew.
    RadSetDwellTimer(w);
    w.setText("cbLimit", str(s.TestLevel));
    w.setText("tbToller", masked(s.Toller, "###0.0"));
    // 11. - 12.
    if (!s.MultiScan) w.setCaption("cmdCW", s.CWOn ? QStringLiteral("CW ON") : QStringLiteral("CW OFF"));
    // Closed loop has its own pair of options, selected here to match the settings. With a table
    // standard the options are left alone, as step 7 reads optRadMain to choose the title.
    if (!s.StandardMode) {
        if (auto* o = w.option(QStringLiteral("opt801Main"))) o->setValue(true);
        if (auto* o = w.option(QStringLiteral("optRad"), 4)) o->setValue(true);
    }
    // 13. the levelling timer
    if (auto* probe = w.timer(QStringLiteral("TimerProbe")); probe && s.ProbeInterval > 0)
        probe->setInterval(s.ProbeInterval);
    // 14. the sweep entries are not offered in CW mode while the window is idle
    if (isSet(g.ControlsEnabled)) {
        // Sweep entries and CW entries are enabled as opposites. This overrides the state step 7
        // gave chkStep; while ControlsEnabled is not set, the earlier states stand.
        const bool sweep = s.CWOn == 0;
        for (int i = 0; i <= 2; ++i) {
            w.setEnabled("lbFreq", sweep, i);
            w.setEnabled("lbFreqU", sweep, i);
        }
        for (const char* name : {"tbFreqStart", "tbFreqStop", "tbFreqStep", "chkStep"}) w.setEnabled(name, sweep);
        w.setEnabled("tbCW", !sweep);
        w.setEnabled("lbFreqU", !sweep, 3);
    }
    // 15. the caption names the standard
    w.setCaption(QStringLiteral("Tarvo Fendra - Radiated") + QString(10, QLatin1Char(' ')) + QStringLiteral("( ") +
                 g.RunMsgTitle + QStringLiteral(" )"));
    // 16. the CW controls are not offered in this window
    for (const char* name : {"cmdCW", "tbCW"}) {
        // Runs last and without a condition, so it undoes whatever step 14 enabled for tbCW; the
        // same goes for lbFreqU(3) below.
        w.setEnabled(name, false);
        if (auto* c = w.find(QLatin1String(name))) c->setVisible(false);
    }
    w.setEnabled("lbFreqU", false, 3);
    if (auto* c = w.find(QStringLiteral("lbFreqU"), 3)) c->setVisible(false);
}

// Reads the captions and not the measured values, so the log holds the figures as rounded for
// display. The line has five columns of 20 joined by tabs.
QString readoutsLogLine(const Form& w) {
    auto field = [](QString t, const QString& unit) {
        // Works on its own copy of the text, so the caption on the window is not touched.
        t.remove(unit);
        return vb::RSetK(t.trimmed(), 20);
    };
    auto reading = [&](const QString& label, const QString& unit) {
        const QString t = w.caption(label);
        const QString shown = t.trimmed();
        // The dashes are what step 1 of RadShowScanParameters writes before there is a reading.
        if (shown.isEmpty() || shown == QLatin1String("-----")) return vb::RSetK(QStringLiteral("---"), 20);
        // An empty unit stands for a read-out that may show either dBm or V/m, and the text itself
        // decides: "12.3 dBm" loses its dBm and leaves 12.3.
        if (unit.isEmpty())
            return field(t, t.contains(QLatin1String("dBm")) ? QStringLiteral("dBm") : QStringLiteral("V/m"));
        return field(t, unit);
    };
    const QString tab = QStringLiteral("\t");
    // Frequency and level skip the test for a missing reading, so an empty caption gives a blank
    // column here and not "---".
    return field(w.caption(QStringLiteral("lbCurrFreq")), QStringLiteral("MHz")) + tab +
           field(w.caption(QStringLiteral("lbCurrLevel")), QStringLiteral("dBm")) + tab +
           reading(QStringLiteral("lbFwdMeas"), QString()) + tab + reading(QStringLiteral("lbRevMeas"), QString()) +
           tab + reading(QStringLiteral("lbMonitorMeas"), QStringLiteral("V/m"));
}

}  // namespace tarvo::radiated
