/*
 * Carries the automotive settings from their files into the store, and from the store to the
 * window's controls, which are found by name. Loading a settings file ends in
 * AutoApplyMultiscanMode, which switches the single-scan entries and then calls
 * AutoShowScanParameters; loading the defaults goes straight to that refresh. The refresh also
 * writes to the store, correcting fields such as MultiScan, ModIndex and Attenuation, so calling
 * it can change the settings. Level tables take a path of their own: AutoShowTableName reads the
 * named file into AutoTableData, and AutoShowTableData paints the comparison made by
 * tableInfoBoxes.
 */
#include "automotive/panel/autopanel.h"

#include "charts/graphlib.h"
#include "charts/readoutframes.h"
#include "model/instruments.h"
#include "model/levelling.h"
#include "model/numtext.h"
#include "model/settingsload.h"
#include "model/tablenames.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/units.h"
#include "shell/appwindows.h"
#include "store/store.h"
#include "windows/breakpointrows.h"
#include "windows/scansummary.h"
#include "windows/settingsfiles.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace tarvo::automotive {

namespace {

using model::fixedDecimal;

// The colours are qint64 so that a box can also carry -1, which no RGB value equals, for "leave
// the colour alone".
constexpr qint64 kBlack = RGB(0, 0, 0);
constexpr qint64 kRed = RGB(255, 0, 0);
constexpr qint64 kBlue = RGB(0, 0, 255);

// A value formatted with a pattern, "." as the decimal point whatever the locale.
QString formatted(double value, const char* pattern) {
    return fixedDecimal(vb::Format(value, QString::fromLatin1(pattern)));
}


}  // namespace

bool entryNumber(const QString& text, double* value) {
    // Only the beginning of the text is tested, so trailing text such as a unit does no harm: "2,5
    // MHz" becomes "2.5 MHz" and passes. ".5" passes as well, while "." and "abc" fail because no
    // digit follows.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d|\\.\\d)"));
    const QString fixed = fixedDecimal(text);
    // On failure *value is not written, so the caller keeps what it held. Without this test a text
    // with no number could not be told from an entered 0.
    if (!number.match(fixed).hasMatch()) return false;
    *value = vb::Val(fixed);
    return true;
}

// ---- settings files ---------------------------------------------------------------------------------

void AutoLoadDefaultSettings(Form& window, bool loadWhenPresent, bool runOn) {
    windows::loadDefaultSettings(model::App::Automotive,
                                 loadWhenPresent ? model::DefaultsFile::LoadIfPresent : model::DefaultsFile::Rewrite);
    // Set after the load, so whatever the load left in Positions is replaced before the panel is
    // shown.
    store().AutoSettings.Positions = 1;
    AutoShowScanParameters(window, runOn);
}

void AutoLoadTestSettings(Form& window, const QString& path, bool runOn) {
    const model::SettingsLoad load = windows::loadSettingsFile(model::App::Automotive, path);
    GlobalStore& g = store();
    // Positions goes back to 1 only when the loader had to fall back on the defaults; a file that
    // was read keeps its own value.
    if (load.DefaultsSet) g.AutoSettings.Positions = 1;
    if (auto* box = window.check(QStringLiteral("optMultiscan")))
        box->setValue(isSet(g.AutoSettings.MultiScan) ? 1 : 0);
    AutoApplyMultiscanMode(window, runOn);
}

// ---- the scan-parameter panel ----------------------------------------------------------------------

bool AutoMultiScanSpan(const model::TestSettings& s, float& minStart, float& maxStop) {
    // The outputs start with row 0, so they hold defined values even when false is returned.
    minStart = s.MsStartFreq[0];
    maxStop = s.MsStopFreq[0];
    // MsRowCount serves as an inclusive last index: a count of 2 looks at rows 0, 1 and 2, and a
    // count of 0 still looks at row 0. Limiting it to 0..MsSlots - 1 keeps the loop inside the
    // arrays for a negative or too large count.
    const int last = std::min<int>(std::max<int>(s.MsRowCount, 0), model::TestSettings::MsSlots - 1);
    bool any = false;
    for (int row = 0; row <= last; ++row) {
        const float start = s.MsStartFreq[std::size_t(row)];
        const float stop = s.MsStopFreq[std::size_t(row)];
        // The first row without a positive start and stop ends the list, and rows after it are
        // ignored even when filled. Rows 100-200, 50-150 and 0-0 give a span of 50 to 200. Writing
        // the test as "not greater than 0" stops on a NaN too.
        if (!(start > 0) || !(stop > 0)) break;
        minStart = any ? std::min(minStart, start) : start;
        maxStop = any ? std::max(maxStop, stop) : stop;
        any = true;
    }
    return any;
}

// The order of the groups matters. The multi-scan flag is settled first because the header and the
// modulation read it, and the CW entry is hidden last so that nothing before it can bring it back.
void AutoShowScanParameters(Form& w, bool runOn) {
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;

    // 1-3: frequencies and the multi-scan header
    w.setText("tbFreqStart", formatted(s.StartFreq, "###0.000"));
    w.setText("tbFreqStop", formatted(s.StopFreq, "###0.000"));
    if (s.MsRowCount > 0) {
        w.setEnabled("optMultiscan", true);
    } else {
        w.setEnabled("optMultiscan", false);
        // Without rows there is nothing to scan, so the flag itself is cleared in the store and
        // the rest of the refresh works as for a single scan.
        s.MultiScan = 0;
    }
    if (auto* header = w.label(QStringLiteral("lbNewMultiscan"))) {
        if (isSet(s.MultiScan)) {
            header->setVisible(true);
            header->setCaption(QStringLiteral("Multiscan Parameters (") + vb::Str(s.MsRowCount) + QStringLiteral(" )"));
            // With a row number set, the frequency entries keep the StartFreq and StopFreq written
            // above. With 0 they are overwritten by the span over the rows.
            if (g.MultiScanRow != 0) {
                header->setCaption(QStringLiteral("Multiscan Parameters ") + QStringLiteral(" (") +
                                   vb::Str(g.MultiScanRow) + QStringLiteral(" of ") + vb::Str(s.MsRowCount) +
                                   QStringLiteral(")"));
            } else {
                float minStart = 0, maxStop = 0;
                // The result can be ignored: with row 0 unset the outputs still hold that row's
                // values, and these are shown.
                AutoMultiScanSpan(s, minStart, maxStop);
                w.setText("tbFreqStart", formatted(minStart, "###0.000"));
                w.setText("tbFreqStop", formatted(maxStop, "###0.000"));
            }
        } else {
            header->setVisible(false);
            header->setCaption(QStringLiteral("Parameters (Single)"));
        }
    }

    // 4-5: CW, depth, break lines of the chart in use
    w.setText("tbCW", formatted(s.CWFreq, "###0.000"));
    w.setText("tbDepth", fixedDecimal(vb::StrSingle(s.Depth)));
    // The band comes from StartFreq and StopFreq, also when the entries above show the multi-scan
    // span.
    charts::ShowBreakLinesInBand(w, s.BreakFreq.data(), s.StartFreq, s.StopFreq);

    // 6: the step unit, and the standard's title
    if (isSet(s.StepInPercent)) {
        if (auto* c = w.check(QStringLiteral("chkStep"))) c->setValue(1);
        if (auto* u = w.label(QStringLiteral("lbFreqU"), 2)) u->setCaption(QStringLiteral("%"));
        w.setText("tbFreqStep", formatted(s.StepPercent, "###0.00"));
    } else {
        w.setText("tbFreqStep", formatted(s.StepFreq, "###0.000"));
        if (auto* u = w.label(QStringLiteral("lbFreqU"), 2)) u->setCaption(QStringLiteral("MHz"));
        if (auto* c = w.check(QStringLiteral("chkStep"))) c->setValue(0);
    }
    // Kept in the store because AutoConfirmExit uses it later as the title of the exit question.
    g.AutoStandardTitle = standardTitle(g.AutoDisplay.MethodOption);

    // 7: the depth entry follows the modulation while no run is on; a "TarvoQ50" generator forces 80 %
    if (!runOn) {
        // The depth is open for ModIndex 1 to 4 and from 12 up, and greyed for 0 and 5 to 11.
        // During a run the three controls stay as they are.
        const bool depthUsed = s.ModIndex >= 1 && (s.ModIndex <= 4 || s.ModIndex >= 12);
        for (const char* name : {"lbDepth", "tbDepth", "lbDepthPerc"}) w.setEnabled(name, depthUsed);
    }
    const model::InstrumentPtr& generator = model::instruments().SelGenerator;
    if (generator && generator->FileName.contains(QLatin1String("TarvoQ50"), Qt::CaseInsensitive)) {
        // The 80 goes into the settings, not just into the entry. This block has to follow the
        // modulation rule, which may just have enabled tbDepth, and it also applies while a run is
        // on.
        s.Depth = 80;
        w.setText("tbDepth", vb::StrSingle(s.Depth));
        w.setEnabled("tbDepth", false);
    }

    // 8-9: dwell (and the dwell timer's period), level and tolerance
    w.setText("tbDwell", fixedDecimal(vb::StrSingle(s.Dwell)));
    // The timer gets a whole number, so Dwell is converted for it while the entry shows the value
    // as stored.
    if (auto* t = w.timer(QStringLiteral("TimerDwell"))) t->setInterval(vb::CLng(s.Dwell));
    if (auto* level = w.combo(QStringLiteral("cbLimit"))) level->setText(fixedDecimal(vb::StrSingle(s.TestLevel)));
    w.setText("tbToller", formatted(s.Toller, "###0.00"));

    // 10: CW button, modulation, levelling period
    if (auto* cw = w.check(QStringLiteral("cmdCW"))) cw->setValue(isSet(s.CWOn) ? 1 : 0);
    if (!isSet(s.MultiScan)) {
        // Only a single scan has its index brought back to 0 when it lies outside 0..11; in
        // multi-scan both the index and the combo are left alone. The listCount test below keeps
        // an index beyond the filled list from being selected.
        if (s.ModIndex < 0 || s.ModIndex > 11) s.ModIndex = 0;
        if (auto* mod = w.combo(QStringLiteral("cbModName")); mod && s.ModIndex < mod->listCount())
            mod->setListIndex(s.ModIndex);
    }
    if (auto* t = w.timer(QStringLiteral("TimerProbe"))) t->setInterval(s.ProbeInterval);

    // 11: the frequency entries are not used while CW is on
    if (!isSet(g.MeasureActive)) {
        // CW and sweep exclude each other here. While a measurement is active the enabled states
        // are not touched.
        const bool sweep = !isSet(s.CWOn);
        for (int i = 0; i < 3; ++i) {
            w.setEnabled("lbFreq", sweep, i);
            w.setEnabled("lbFreqU", sweep, i);
        }
        for (const char* name : {"tbFreqStart", "tbFreqStop", "tbFreqStep", "chkStep"}) w.setEnabled(name, sweep);
    }

    // 12: the attenuator within 0..40 dB, the power-meter factor from its whole dB
    s.Attenuation = std::clamp(s.Attenuation, 0.0f, 40.0f);
    // The limits are written back to the settings: 55 dB becomes 40, and -3 becomes 0.
    const auto* pmAtt = w.check(QStringLiteral("chkPMAtt"));
    // Decibels of power become a linear factor, 10 to the power dB/10: 20 dB gives 100 and 10 dB
    // gives 10. When the box is unchecked or absent the factor is 1, which changes nothing in a
    // product.
    g.PmAttFactor = pmAtt && pmAtt->value() == 1 ? float(std::pow(10.0, s.PmAttenuation / 10.0)) : 1.0f;

    // 13: the CW entry is not offered
    for (const char* name : {"cmdCW", "tbCW"}) {
        // This overrides AutoApplyMultiscanMode, which enables cmdCW and tbCW for a single scan
        // just before calling the refresh.
        w.setEnabled(name, false);
        w.setVisible(name, false);
    }
    w.setEnabled("lbFreqU", false, 3);
    w.setVisible("lbFreqU", false, 3);
    w.setEnabled("lbCW", false);
    w.setVisible("lbCW", false);
}

void AutoApplyMultiscanMode(Form& w, bool runOn) {
    const bool multi = isSet(store().AutoSettings.MultiScan);
    for (int i = 0; i < 4; ++i) w.setVisible("frSettingsMeasure", !multi, i);
    for (const char* name :
         {"tbFreqStart", "tbFreqStop", "tbFreqStep", "tbDwell", "tbDepth", "tbCW", "cmdCW", "cbLimit", "tbToller"})
        w.setEnabled(name, !multi);
    w.setEnabled("frSetupTable", !multi, 1);
    if (multi) {
        for (const char* name : {"tbFreqStart", "tbFreqStop", "tbFreqStep", "tbDwell", "tbDepth", "tbCW", "cbLimit"})
            w.setText(name, QString());
        AutoShowSettings(w);
    }
    // Must come last, in both modes: it refills the frequency, dwell, depth and level entries
    // blanked above, and it has the final say on which of them are enabled.
    AutoShowScanParameters(w, runOn);
}

void AutoShowSettings(Form& w) {
    const GlobalStore& g = store();
    const model::MultiScanSummary m = model::AutoSettingsSummary(g.AutoSettings, g.AutoDisplay);
    windows::showScanSummary(w, m);
    w.setText("tbLimit", m.LimitName);
}

// ---- the level table -------------------------------------------------------------------------------

void AutoShowTableName(Form& w) {
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    QString name = s.TableName.value();
    // A name made up of NUL characters would not count as empty further down, and so would not
    // become "None".
    name.remove(QChar(0));
    while (name.startsWith(QLatin1Char(' '))) name.remove(0, 1);
    // a name an older version kept with its extension is the table's name without it, unless it names a table
    // of its own ("Run.FCT" for "Run.FCT.FCT")
    if (const QString kept = model::keptTableName(model::tableFolderOf(s), name, g.TableExt); !kept.isEmpty())
        name = kept;
    if (name.isEmpty()) name = QStringLiteral("None");
    s.TableName.set(name);
    if (auto* f = w.frame(QStringLiteral("frTable"), 1)) f->setCaption(s.TableName.value());
    // The word is looked for anywhere in the name, in upper or lower case. A StartFreq of 0 marks
    // that no table is in use; it is set before the read below, which fills the record again if a
    // file of that name is found.
    if (name.toUpper().contains(QLatin1String("NONE"))) g.AutoTableData.StartFreq = 0;
    s.TableName.set(s.TableName.trimmed());
    const QString stem = s.TableName.trimmed();
    s.TablePath.set(s.TablePath.trimmed());
    const QString folder = model::tableFolderOf(s);
    const model::TableFile file = model::findTableFile(folder, stem, g.TableExt);
    // When the stem is refused or the file is not found, AutoTableData keeps its earlier contents
    // and no message is shown here.
    if (model::isSafeFileStem(stem) && file.exists) model::AutoReadTableFile(folder, file.fileName(), g.AutoTableData);
}

// Builds the texts and colours without touching a control, so the comparison does not depend on
// the window. The table is not const because its LimitName is cleaned of NUL characters on the
// way.
std::vector<TableInfoBox> tableInfoBoxes(model::AutoTable& table, const model::TestSettings& s, int striplineMode,
                                         const QString& name, int* differences) {
    int count = 0;
    // Besides choosing the colour, each call with unequal values raises the count. The comparison
    // is exact, so the smallest float difference shows red.
    auto mark = [&count](float a, float b) {
        if (a == b) return kBlack;
        ++count;
        return kRed;
    };
    std::vector<TableInfoBox> boxes;
    boxes.push_back({5, name, -1});
    qint64 colour = mark(s.StartFreq, table.StartFreq);
    // A table that begins below the settings covers more than is needed, hence blue. With settings
    // at 100 and the table at 80, mark has already counted one and this adds another, so the count
    // is 2 for one box; treat it as "none or some", not as a number of boxes.
    if (s.StartFreq > table.StartFreq) {
        colour = kBlue;
        ++count;
    }
    boxes.push_back({0, formatted(table.StartFreq, "####0.000") + QStringLiteral(" MHz"), colour});
    colour = mark(s.StopFreq, table.StopFreq);
    // The mirror case for the upper end: settings stopping at 400 against a table up to 1000 give
    // blue.
    if (s.StopFreq < table.StopFreq) {
        colour = kBlue;
        ++count;
    }
    boxes.push_back({1, formatted(table.StopFreq, "####0.000") + QStringLiteral(" MHz"), colour});
    // The step is compared in percent, whichever unit the panel shows.
    colour = mark(s.StepPercent, table.Step);
    boxes.push_back({2, formatted(table.Step, "0.00") + QStringLiteral(" %"), colour});
    QString level;
    if (striplineMode != 1) {
        QString limit = table.LimitName.value();
        limit.remove(QChar(0));
        table.LimitName.set(limit);
        level = limit.trimmed();
    } else {
        level = formatted(table.TestLevel, "##.0") + QStringLiteral(" V");
    }
    // The colour comes from the test levels in both cases, also when the box shows a limit name.
    colour = mark(s.TestLevel, table.TestLevel);
    boxes.push_back({3, level, colour});
    boxes.push_back({4, table.Comment.value(), -1});
    QString device = table.Device.value();
    while (device.endsWith(QLatin1Char(' '))) device.chop(1);
    boxes.push_back({6, device, -1});
    if (differences) *differences = count;
    return boxes;
}

bool AutoShowTableData(Form& w, model::AutoTable& table, const QString& name) {
    int differences = 0;
    const GlobalStore& g = store();
    for (const TableInfoBox& b :
         tableInfoBoxes(table, g.AutoSettings, g.AutoDisplay.MethodOption, name, &differences)) {
        auto* box = w.textBox(QStringLiteral("tbTableData"), b.box);
        // A window without this box loses the text only; the difference is already counted in the
        // result.
        if (!box) continue;
        box->setText(b.text);
        if (b.color >= 0) box->setForeColor(b.color);
    }
    return differences > 0;
}

bool AutoCheckStepCount() {
    const model::TestSettings& s = store().AutoSettings;
    // A sweep of n steps has n + 1 points, so the steps may number one less than the table's
    // points: with 1701 points, 1700 steps pass and 1701 are refused.
    if (model::CountSweepSteps(s.StartFreq, s.StopFreq, s.StepPercent) <= model::TablePoints - 1) return true;
    MsgBox(QStringLiteral("Too many STEPs!\r\nReduce the RANGE or increase STEP value"), vbOKOnly | vbCritical,
           DefaultMsgTitle);
    return false;
}

QString proposedTableName(model::TestSettings& s, int standardOption) {
    return model::AutoTableName(QString(), s, qint16(standardOption)).trimmed();
}

// ---- instruments, break points, read-outs ---------------------------------------------------------------

bool CheckInstrumentsSelected(Form& w, model::TestMethod method) {
    const model::InstrumentSet& set = model::instruments();
    // The meter is tested for null before it is asked, so without a meter monitor is simply false.
    const bool monitor = set.SelPowerMeter && set.SelPowerMeter->MonitorOK();
    struct Check {
        bool missing;
        const char* message;
        int page;
    };
    // The order is the priority, as only the first missing entry is reported. Without any power
    // meter a BciClosedLoop run matches both the second row and the "Monitor position" row, and
    // the user is told the more basic one. Keep the general checks above the special ones.
    const Check checks[] = {
        {!set.SelGenerator, "No Generator selected", 0},
        {!set.SelPowerMeter, "No Power Meter selected", 1},
        {method == model::TestMethod::MakeStriplineTable && monitor,
         "No Power Meter for Monitor position must be selected", 1},
        {(method == model::TestMethod::BciClosedLoop || method == model::TestMethod::MakeTable) && !monitor,
         "No Power Meter for Monitor position selected", 1},
        {(method == model::TestMethod::Bci || method == model::TestMethod::Stripline) && monitor,
         "Power Meter must be dual.", 1},
        {method == model::TestMethod::MakeStriplineTable && !set.SelFieldMeter, "No Field meter selected", 2},
        {method != model::TestMethod::Stripline && method != model::TestMethod::MakeStriplineTable && !set.SelDevice,
         "No Device selected", 3},
        {method == model::TestMethod::BciClosedLoop && !set.SelCurrentProbe, "No Current Probe selected", 4},
    };
    for (const Check& c : checks) {
        if (!c.missing) continue;
        MsgBox(QString::fromLatin1(c.message), vbExclamation, DefaultMsgTitle);
        // Both tab strips are optional; the outer one is turned first, then the page of the
        // instrument concerned.
        if (auto* config = w.tabStrip(QStringLiteral("SSTConfig"))) config->setTab(1);
        if (auto* comp = w.tabStrip(QStringLiteral("SSTComp"))) comp->setTab(c.page);
        return false;
    }
    return true;
}

void ShowBreakPoints(Form& w) { windows::ShowBreakPoints(w, store().AutoSettings); }

void UpdateMonitorReadout(Form& w, model::TestMethod method) {
    const bool used = model::instruments().SelPowerMeter &&
                      (method == model::TestMethod::BciClosedLoop || method == model::TestMethod::MakeTable ||
                       method == model::TestMethod::MakeStriplineTable);
    charts::ShowMonitorFrame(w, store().AutoDisplay, used);
}

// ---- exit --------------------------------------------------------------------------------------------

QString standardTitle(int standardOption) {
    return standardOption == 0 ? QStringLiteral("ISO 11452_4") : QStringLiteral("ISO 11452_5");
}

QString exitQuestionText() { return QStringLiteral("Are You Sure you \r  want to EXIT  ?"); }

bool AutoConfirmExit(bool ask) {
    // AutoStandardTitle is filled by AutoShowScanParameters; if it is still empty, the general
    // title is used.
    const QString title = store().AutoStandardTitle.isEmpty() ? DefaultMsgTitle : store().AutoStandardTitle;
    return shell::confirmApplicationExit(
        model::App::Automotive, shell::ExitQuestion{exitQuestionText(), vbOKCancel | vbQuestion, title, vbOK}, ask);
}

}  // namespace tarvo::automotive
