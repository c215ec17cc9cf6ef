// The radiated scan-parameter panel, the multi-scan mode and rows, the dwell display and timer, the
// settings files and table displays, and the exit question.
#include "radiated/run/panel.h"

#include "charts/graphlib.h"
#include "model/instruments.h"
#include "model/numtext.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "radiated/run/runrules.h"
#include "shell/appwindows.h"
#include "store/store.h"

#include <algorithm>

namespace tarvo::radiated {

namespace {

// The mask formatting comes first and fixedDecimal works on the finished text, so the result has
// the mask's number of decimals: 80 under "###0.000" becomes "80.000".
QString masked(float value, const char* mask) {
    return model::fixedDecimal(vb::FormatSingle(value, QLatin1String(mask)));
}
QString plain(float value) { return model::fixedDecimal(vb::StrSingle(value)); }          // " 80"
QString plainNoBlank(float value) { return model::fixedDecimal(vb::CStrSingle(value)); }  // "80"

// The control's own type decides where the text goes: a text box or a combo box takes it as its
// text, any other control as its caption. A control the window does not have is passed over
// silently, as in the helpers below, so a mistyped name shows no error.
void setText(Form& w, const QString& name, const QString& text, int index = -1) {
    if (auto* c = w.find(name, index)) {
        if (auto* box = qobject_cast<forms::TextBox*>(c))
            box->setText(text);
        else if (auto* combo = qobject_cast<forms::ComboBox*>(c))
            combo->setText(text);
        else
            c->setCaption(text);
    }
}

void setEnabled(Form& w, const QString& name, bool on, int index = -1) {
    if (auto* c = w.find(name, index)) c->setEnabled(on);
}

void setCaption(Form& w, const QString& name, const QString& text, int index = -1) {
    if (auto* c = w.find(name, index)) c->setCaption(text);
}

// Looks for a check box first and for an option button only when there is none, because the first
// takes 1 or 0 and the second a bool. Callers need not know which kind a name belongs to.
void tick(Form& w, const QString& name, bool on) {
    if (auto* c = w.check(name))
        c->setValue(on ? 1 : 0);
    else if (auto* o = w.option(name))
        o->setValue(on);
}

// A missing option counts as not chosen, so the callers below then fall to their other branch: the
// linear break lines, or the 9-points title.
bool optionChosen(Form& w, const QString& name, int index = -1) {
    const auto* o = w.option(name, index);
    return o && o->value();
}

const QString Dashes = QStringLiteral("-----");

}  // namespace

// ---- the panel -------------------------------------------------------------------------------------

void RadShowScanParameters(Form& w) {
    // This is more than a display routine: it can clear MultiScan, set Depth to 80, and it
    // rewrites RunMsgTitle and DwellTicks. Callers must expect the settings to have changed
    // afterwards.
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    // 1. read-outs
    for (const char* name : {"lbFwdMeas", "lbRevMeas", "lbMonitorMeas"}) setCaption(w, QLatin1String(name), Dashes);
    // 2. the multi-scan switch is offered only with rows
    const int rows = s.msRowCountClamped();
    if (rows > 0) {
        setEnabled(w, QStringLiteral("optMultiscan"), true);
    } else {
        setEnabled(w, QStringLiteral("optMultiscan"), false);
        // Cleared before step 3 reads the switch, so a set-up without rows goes down the
        // single-scan branch and never shows a header for 0 rows.
        s.MultiScan = 0;
    }
    // 3. the multi-scan header
    auto* header = w.find(QStringLiteral("lbNewMultiscan"));
    if (s.MultiScan) {
        tick(w, QStringLiteral("optMultiscan"), true);
        // In standard mode a multi-scan row brings its own table name (LoadMultiscanRow), so the
        // choice of one table is closed while the switch is on.
        setEnabled(w, QStringLiteral("optTable"), false, 1);
        if (header) {
            header->setVisible(true);
            // MultiScanRow counts from 0: during a sweep, row 1 of 5 rows reads as 2 of 5. With no
            // sweep active only the number of rows is shown.
            header->setCaption(isSet(g.SweepActive)
                                   ? QStringLiteral("MultiScan Parameters (") + vb::Str(g.MultiScanRow + 1) +
                                         QStringLiteral(" of ") + vb::Str(rows) + QStringLiteral(")")
                                   : QStringLiteral("MultiScan Parameters (") + vb::Str(rows) + QStringLiteral(" )"));
        }
    } else {
        tick(w, QStringLiteral("optMultiscan"), false);
        if (header) header->setVisible(false);
        setEnabled(w, QStringLiteral("optTable"), true, 1);
    }
    // 4. range and CW frequency
    setText(w, QStringLiteral("tbFreqStart"), s.StartFreq > 0 ? masked(s.StartFreq, "###0.000") : QString());
    // A value of 0 or less empties the box. That covers the -1 which LoadMultiscanRow puts into
    // the sweep fields for a CW row.
    setText(w, QStringLiteral("tbFreqStop"), s.StopFreq > 0 ? masked(s.StopFreq, "###0.000") : QString());
    // Unlike the range boxes, this one keeps its old text when the frequency is not above 0.
    if (s.CWFreq > 0) setText(w, QStringLiteral("tbCW"), masked(s.CWFreq, "###0.000"));
    // 5. break lines 0..4 of the chart in use
    const bool log = optionChosen(w, QStringLiteral("optLog"));
    for (int i = 0; i < charts::kBreakLines; ++i) {
        auto* line = w.line(log ? QStringLiteral("lnLogBreak") : QStringLiteral("lnLinBreak"), i);
        const float f = s.BreakFreq[std::size_t(i)];
        // Both ends belong to the range: with 80 to 1000, breaks at 80 and 200 are shown and one
        // at 1200 is hidden. The line is moved before it is made visible, so it does not appear at
        // its old place.
        if (s.StartFreq <= f && f <= s.StopFreq) {
            charts::MoveBreakLine(w, i, f);
            if (line) line->setVisible(true);
        } else if (line) {
            line->setVisible(false);
        }
    }
    // 6. the step in its unit
    if (s.StepInPercent) {
        tick(w, QStringLiteral("chkStep"), true);
        // Element 2 of lbFreqU is the unit beside the step, so it has to change together with the
        // value: percent with one decimal, MHz with three.
        setCaption(w, QStringLiteral("lbFreqU"), QStringLiteral("%"), 2);
        setText(w, QStringLiteral("tbFreqStep"), s.StepPercent > 0 ? masked(s.StepPercent, "###0.0") : QString());
    } else {
        setText(w, QStringLiteral("tbFreqStep"), s.StepFreq > 0 ? masked(s.StepFreq, "###0.000") : QString());
        setCaption(w, QStringLiteral("lbFreqU"), QStringLiteral("MHz"), 2);
        tick(w, QStringLiteral("chkStep"), false);
    }
    // 7. the standard: message title and tolerance entry
    if (s.StandardMode) {
        // Set before step 15, which puts the title into the window caption. RadConfirmExit also
        // uses it as the title of its question.
        g.RunMsgTitle = optionChosen(w, QStringLiteral("optRadMain")) ? QStringLiteral("IEC 61000-4-3")
                                                                      : QStringLiteral("N.C. - 9 Points");
        for (const char* name : {"tbToller", "lbToller", "lbTollerU"}) setEnabled(w, QLatin1String(name), false);
    } else {
        // The closed loop opens the tolerance entry that standard mode locks. chkStep is only
        // enabled here, never disabled by the standard branch; step 14 may set it again.
        g.RunMsgTitle = QStringLiteral("N.C. - 801.3.84");
        for (const char* name : {"chkStep", "tbToller", "lbToller", "lbTollerU"})
            setEnabled(w, QLatin1String(name), true);
    }
    // 8. modulation depth
    const bool amplitude = (s.ModIndex >= 1 && s.ModIndex <= 4) || s.ModIndex >= 12;
    // The two tests do not overlap: index 4 or 12 has a depth, 0, 5 or 11 has none. A negative
    // index meets neither, and the depth controls then stay as they are.
    const bool noDepth = s.ModIndex == 0 || (s.ModIndex >= 5 && s.ModIndex <= 11);
    if (amplitude) {
        // With multi-scan on, RadApplyMultiscanMode has already disabled tbDepth, so only its text
        // is refreshed here and not its enabled state.
        if (!s.MultiScan) {
            setEnabled(w, QStringLiteral("lbDepth"), true);
            setEnabled(w, QStringLiteral("lbDepthPerc"), true);
            if (const model::InstrumentPtr& gen = model::instruments().SelGenerator) {
                // A generator recognised by its file name works with a fixed depth: the entry is
                // locked and 80 goes into the settings themselves, before the box is filled from
                // them. With no generator selected the box keeps its enabled state.
                if (gen->FileName.contains(QLatin1String("TarvoQ50"), Qt::CaseInsensitive)) {
                    setEnabled(w, QStringLiteral("tbDepth"), false);
                    s.Depth = 80;
                } else {
                    setEnabled(w, QStringLiteral("tbDepth"), true);
                }
            }
        }
        setText(w, QStringLiteral("tbDepth"), plain(s.Depth));
    } else if (noDepth) {
        if (!s.MultiScan)
            for (const char* name : {"lbDepth", "tbDepth", "lbDepthPerc"}) setEnabled(w, QLatin1String(name), false);
        // Only the box shows 0. Depth in the settings is kept, so it comes back when a modulation
        // with depth is chosen again.
        setText(w, QStringLiteral("tbDepth"), QStringLiteral("0"));
    }
    // 9. dwell
    RadShowDwellTime(w);
    // Any refresh of the panel therefore also sets TimerDwell's interval and DwellTicks anew from
    // the dwell in the settings.
    RadSetDwellTimer(w);
    // 10. level and tolerance
    setText(w, QStringLiteral("cbLimit"), plain(s.TestLevel));
    setText(w, QStringLiteral("tbToller"), masked(s.Toller, "###0.0"));
    // 11. CW button
    if (!s.MultiScan)
        setCaption(w, QStringLiteral("cmdCW"), s.CWOn ? QStringLiteral("CW ON") : QStringLiteral("CW OFF"));
    // 12. closed loop selects the 801-3-84 options
    if (!s.StandardMode) {
        // These options are only switched on here; standard mode leaves the choice between its own
        // options untouched, since step 7 reads it.
        if (auto* o = w.option(QStringLiteral("opt801Main"))) o->setValue(true);
        if (auto* o = w.option(QStringLiteral("optRad"), 4)) o->setValue(true);
    }
    // 13. levelling timer
    if (auto* t = w.timer(QStringLiteral("TimerProbe"))) t->setInterval(s.ProbeInterval);
    // 14. sweep or CW entries, while the window is not locked by a run
    if (isSet(g.ControlsEnabled)) {
        // While ControlsEnabled is off this step is skipped, so a refresh during a run does not
        // reopen entries the run has locked.
        const bool sweep = s.CWOn == 0;
        for (int i = 0; i <= 2; ++i) {
            setEnabled(w, QStringLiteral("lbFreq"), sweep, i);
            setEnabled(w, QStringLiteral("lbFreqU"), sweep, i);
        }
        for (const char* name : {"tbFreqStart", "tbFreqStop", "tbFreqStep", "chkStep"})
            setEnabled(w, QLatin1String(name), sweep);
        setEnabled(w, QStringLiteral("tbCW"), !sweep);
        setEnabled(w, QStringLiteral("lbFreqU"), !sweep, 3);
    }
    // 15. caption
    w.setCaption(QStringLiteral("Tarvo Fendra - Radiated") + QString(10, QLatin1Char(' ')) + QStringLiteral("( ") +
                 g.RunMsgTitle + QStringLiteral(" )"));
    // 16. the CW entry is not offered in this window
    for (const QString& name : {QStringLiteral("cmdCW"), QStringLiteral("tbCW")}) {
        // Must stay after step 14, which enables tbCW when CW is on; run earlier, it would be
        // undone. The unit label of the CW entry, lbFreqU(3), follows for the same reason.
        setEnabled(w, name, false);
        if (auto* c = w.find(name)) c->setVisible(false);
    }
    setEnabled(w, QStringLiteral("lbFreqU"), false, 3);
    if (auto* c = w.find(QStringLiteral("lbFreqU"), 3)) c->setVisible(false);
}

// The frames and boxes are set first and the full panel refresh comes last, because that refresh
// has the final say on single controls: tbCW and cmdCW, enabled here for a single scan, are
// disabled and hidden by it.
void RadApplyMultiscanMode(Form& w) {
    model::TestSettings& s = store().RadSettings;
    const bool single = s.MultiScan == 0;
    for (int i = 0; i <= 4; ++i)
        if (auto* frame = w.find(QStringLiteral("frSettingsMeasure"), i)) frame->setVisible(single);
    for (const char* name :
         {"tbFreqStart", "tbFreqStop", "tbFreqStep", "tbDwell", "tbDepth", "tbCW", "cmdCW", "cbLimit", "tbToller"})
        setEnabled(w, QLatin1String(name), single);
    if (!single) {
        for (const char* name : {"tbFreqStart", "tbFreqStop", "tbFreqStep", "tbDwell", "tbDepth", "tbCW", "cbLimit"})
            setText(w, QLatin1String(name), QString());
        ShowSettings(w);
    } else {
        s.MultiScan = 0;
    }
    RadShowScanParameters(w);
}

// One pass over the rows compares a row only with the previous one of its own kind, sweep or CW.
// As equality carries over from row to row, that is enough to tell whether they all agree. A text
// stays empty when its rows differ or there are none.
model::MultiScanSummary radSettingsSummary(const model::TestSettings& s) {
    model::MultiScanSummary m;
    const int rows = s.msRowCountClamped();
    // Starting values that the first sweep row replaces: rows of 80 to 1000 and 200 to 2000 end as
    // "80.000" and "2000.000". They are shown only if a sweep row was found.
    float lowest = 10000000.0f, highest = 0;
    int sweeps = 0, cws = 0, lastSweep = -1, lastCw = -1;
    bool stepCommon = true, dwellCommon = true, cwCommon = true, levelCommon = true;
    for (int r = 0; r < rows; ++r) {
        const std::size_t i = std::size_t(r);
        // Stands before the CW branch and its continue, so the level is compared across both kinds
        // of row. The last row has no successor to compare with.
        if (r + 1 < rows && s.MsTestLevel[i] != s.MsTestLevel[i + 1]) levelCommon = false;
        if (s.MsCWOn[i]) {
            // lastCw is -1 until a CW row has been met. Frequencies 100, 100, 120 clear cwCommon
            // at the third row, and the CW text stays empty.
            if (lastCw >= 0 && s.MsCWFreq[std::size_t(lastCw)] != s.MsCWFreq[i]) cwCommon = false;
            lastCw = r;
            ++cws;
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
    // Without a sweep row lastSweep is still -1 and must not be used as an index; the test on cws
    // below protects lastCw in the same way.
    if (sweeps > 0) {
        m.FreqStart = masked(lowest, "###0.000");
        m.FreqStop = masked(highest, "###0.000");
        if (stepCommon) m.FreqStep = masked(s.MsStepFreq[std::size_t(lastSweep)], "###0.000");
        if (dwellCommon) m.Dwell = plainNoBlank(s.MsDwell[std::size_t(lastSweep)]);
    }
    if (cws > 0 && cwCommon) m.CW = plainNoBlank(s.MsCWFreq[std::size_t(lastCw)]);
    if (rows > 0 && levelCommon) m.Level = plainNoBlank(s.MsTestLevel[0]);
    return m;
}

// Empty summary texts are written too, so a value the rows do not share blanks its box instead of
// leaving an earlier number there.
void ShowSettings(Form& w) {
    const model::MultiScanSummary m = radSettingsSummary(store().RadSettings);
    setText(w, QStringLiteral("tbFreqStart"), m.FreqStart);
    setText(w, QStringLiteral("tbFreqStop"), m.FreqStop);
    setText(w, QStringLiteral("tbFreqStep"), m.FreqStep);
    setText(w, QStringLiteral("tbDwell"), m.Dwell);
    setText(w, QStringLiteral("tbCW"), m.CW);
    setText(w, QStringLiteral("cbLimit"), m.Level);
}

void LoadMultiscanRow(model::TestSettings& s, int row) {
    // The row is held to the slots of the arrays, not to the rows in use: -3 reads slot 0, and
    // MsSlots reads the last slot. Passing a row below the row count is up to the caller.
    const std::size_t r = std::size_t(std::clamp(row, 0, model::TestSettings::MsSlots - 1));
    if (!s.MsCWOn[r]) {
        s.StartFreq = s.MsStartFreq[r];
        s.StopFreq = s.MsStopFreq[r];
        s.StepFreq = s.MsStepFreq[r];
        s.StepPercent = s.MsStepPercent[r];
        s.Dwell = s.MsDwell[r];
    } else {
        // With -1 the sweep values fail the "above 0" tests of RadShowScanParameters, so its range
        // and step boxes stay empty for a CW row.
        s.StartFreq = s.StopFreq = s.StepFreq = s.StepPercent = -1;
        s.CWFreq = s.MsCWFreq[r];
    }
    s.CWOn = s.MsCWOn[r];
    s.ModIndex = s.MsModIndex[r];
    s.Depth = s.MsDepth[r];
    s.TestLevel = s.MsTestLevel[r];
    // Outside standard mode the name already in the settings stays, whatever the row holds.
    if (s.StandardMode) s.TableName = s.MsTableName[r];
}

void RadShowDwellTime(Form& w) {
    const float dwell = store().RadSettings.Dwell;
    // The limit itself still counts as ms: 3000 shows as 3000.0 ms, while 3500 shows as 3.5 s.
    // Only the display is scaled; Dwell stays in ms.
    const bool seconds = dwell > 3000.0f;
    setText(w, QStringLiteral("tbDwell"), masked(seconds ? dwell / 1000.0f : dwell, "###0.0"));
    const QString unit = seconds ? QStringLiteral("s") : QStringLiteral("ms");
    // The unit label may be element 0 of a control array or a single control, so the indexed one
    // is tried first.
    if (w.find(QStringLiteral("lbDwellU"), 0))
        setCaption(w, QStringLiteral("lbDwellU"), unit, 0);
    else
        setCaption(w, QStringLiteral("lbDwellU"), unit);
}

void RadSetDwellTimer(Form& w) {
    // Interval and tick count come from one calculation and belong together; changing one without
    // the other would no longer match the dwell.
    const DwellTimerSetting d = dwellTimerSetting(store().RadSettings.Dwell);
    if (auto* t = w.timer(QStringLiteral("TimerDwell"))) t->setInterval(d.intervalMs);
    store().DwellTicks = d.ticks;
}

void SetStatus(Form& w, const QString& text) {
    for (int i = 0; i <= 1; ++i) setCaption(w, QStringLiteral("lbStatus"), text, i);
}

// ---- settings files --------------------------------------------------------------------------------

model::SettingsContext radContext() {
    GlobalStore& g = store();
    return {model::App::Radiated, g.RadSettings, g.RadDisplay, g.RadDisplayFile};
}

namespace {

void takeLoad(const model::SettingsLoad& load) {
    // A load that reports no file name leaves the name of the settings file in use as it was.
    if (!load.SettingsFile.isEmpty()) store().RadSettingsFile = load.SettingsFile;
}

// PmAttFactor is derived from RadSettings and goes stale when they are replaced, so both loaders
// below call this after loading.
void recomputePowerFactor() { store().PmAttFactor = float(model::powerReadingFactor(store().RadSettings)); }

}  // namespace

qint16 RadLoadTestSettings(Form& w, const QString& path) {
    const model::SettingsLoad load = model::RadLoadTestSettings(radContext(), path);
    takeLoad(load);
    // A file that was taken may change the multi-scan switch, so the whole mode is applied, which
    // ends in the panel refresh; defaults need the refresh alone. If neither happened, the window
    // is left untouched.
    if (load.FileTaken || load.DefaultsSet) {
        RadShowTableName(w);
        if (load.FileTaken)
            RadApplyMultiscanMode(w);
        else
            RadShowScanParameters(w);
    }
    recomputePowerFactor();
    return load.Result;
}

void RadLoadDefaultSettings(Form& w, qint16 flag) {
    // Only -1 loads an existing default file; any other flag value, not just 0, rewrites it.
    takeLoad(model::RadLoadDefaultSettings(
        radContext(), flag == -1 ? model::DefaultsFile::LoadIfPresent : model::DefaultsFile::Rewrite));
    // Comes after takeLoad on purpose: the default file becomes the file in use whatever name the
    // load reported.
    store().RadSettingsFile = files::programPath(model::defaultSettingsFile(model::App::Radiated));
    recomputePowerFactor();
    RadShowScanParameters(w);
}

void RadShowTableName(Form& w) {
    const model::TableNameShown shown = model::RadTableNameShown(store().RadSettings, store().RadTableData);
    // When there is nothing to show, the frame keeps its previous caption.
    if (shown.Shown) setCaption(w, QStringLiteral("frTable"), shown.Caption, 1);
}

bool RadShowTableData(Form& w, const model::RadTable& table, const QString& text) {
    const model::TableDataView view = model::RadTableDataView(table, store().RadSettings, text);
    for (int i = 0; i < int(view.Boxes.size()); ++i) {
        auto* box = w.textBox(QStringLiteral("tbTableData"), i);
        // A box missing from the window is skipped without affecting the result, which comes from
        // the view and not from what could be displayed.
        if (!box) continue;
        box->setText(view.Boxes[std::size_t(i)].Text);
        // A negative colour means none is given: the box keeps the text colour it has.
        if (view.Boxes[std::size_t(i)].Color >= 0) box->setForeColor(view.Boxes[std::size_t(i)].Color);
    }
    return view.differs();
}

// ---- exit ------------------------------------------------------------------------------------------

bool RadConfirmExit(bool ask) {
    // Only the question is put together here, with carriage returns as its line breaks; asking it
    // and acting on the answer is left to confirmApplicationExit, whose result is passed on
    // unchanged.
    const shell::ExitQuestion question{
        QStringLiteral("Are You Sure you ") + QChar(13) + QChar(13) + QStringLiteral("  want to EXIT  ?"),
        vbOKCancel | vbQuestion, store().RunMsgTitle, vbOK};
    return shell::confirmApplicationExit(model::App::Radiated, question, ask);
}

}  // namespace tarvo::radiated
