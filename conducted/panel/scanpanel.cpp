// The conducted settings panel, the multi-scan mode switch, the table name and the table information.
#include "charts/graphlib.h"
#include "conducted/panel/condpanel.h"
#include "instrdialogs/formops.h"
#include "model/levelling.h"
#include "model/settingsload.h"
#include "model/tablenames.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "store/store.h"
#include "windows/boxtext.h"
#include "windows/scansummary.h"

#include <QFileInfo>
#include <cmath>

namespace tarvo::conducted {

using windows::masked;
using windows::plain;

namespace {


// Lowest start and highest stop over the multi-scan rows in use (a row with a negative start and a CW
// row aside); both 0 without such a row.
struct Span {
    float lowest = 0, highest = 0;
};
// The first row kept seeds both ends by way of `any`; a minimum that began at the initial 0 would
// stay at 0, since the starts let through are never negative. Rows of 30 to 80 and 10 to 40 MHz
// give a span of 10 to 80.
Span multiScanSpan(const model::TestSettings& s) {
    const int rows = s.msRowCountClamped();
    Span span;
    bool any = false;
    for (int i = 0; i < rows; ++i) {
        if (s.MsCWOn[i] || s.MsStartFreq[i] < 0) continue;
        span.lowest = any ? std::min(span.lowest, s.MsStartFreq[i]) : s.MsStartFreq[i];
        span.highest = any ? std::max(span.highest, s.MsStopFreq[i]) : s.MsStopFreq[i];
        any = true;
    }
    return span;
}

}  // namespace

// Besides showing the settings this writes some back: MultiScan, Depth and PmAttenuation can
// change here, and PmAttFactor is set anew. The numbered steps depend on their order, as several
// later ones overwrite a text or an enabled state that an earlier one has set.
void CondShowScanParameters(Form& w, int scanRow, bool runOn) {
    GlobalStore& g = store();
    model::TestSettings& s = g.CondSettings;
    // 1. start and stop
    w.setText("tbFreqStart", masked(s.StartFreq, "###0.000"));
    w.setText("tbFreqStop", masked(s.StopFreq, "###0.000"));
    // 2. multi-scan offered only with rows
    if (s.MsRowCount > 0) {
        w.setEnabled("optMultiscan", true);
    } else {
        // Without rows the mode itself is switched off in the settings, not just its check box.
        // This has to come before the header step, which reads MultiScan to choose its caption.
        w.setEnabled("optMultiscan", false);
        s.MultiScan = 0;
        if (auto* opt = w.check("optMultiscan")) opt->setValue(0);
    }
    // 3. the header
    if (auto* header = w.label("lbNewMultiscan")) {
        if (s.MultiScan) {
            header->setVisible(true);
            header->setCaption(QStringLiteral("Multiscan Parameters (") + plain(s.MsRowCount) + QStringLiteral(" )"));
            // A loaded row replaces the plain caption just set: with row 2 of 5 the header ends in
            // "(2 of 5)" instead of "(5 )".
            if (scanRow != 0) {
                header->setCaption(QStringLiteral("Multiscan Parameters ") + QStringLiteral(" (") + plain(scanRow) +
                                   QStringLiteral(" of ") + plain(s.MsRowCount) + QStringLiteral(")"));
            } else {
                // Only the two texts take the span. s.StartFreq and s.StopFreq stay as they are,
                // and the break lines further down are still placed by those two.
                const Span span = multiScanSpan(s);
                w.setText("tbFreqStart", masked(span.lowest, "###0.000"));
                w.setText("tbFreqStop", masked(span.highest, "###0.000"));
            }
        } else {
            header->setVisible(false);
            header->setCaption(QStringLiteral("Parameters (Single)"));
        }
    }
    // 4. CW frequency and depth
    w.setText("tbCW", masked(s.CWFreq, "###0.000"));
    w.setText("tbDepth", plain(s.Depth));
    // 5. break lines 0..4 on the chart in use
    charts::ShowBreakLinesInBand(w, s.BreakFreq.data(), s.StartFreq, s.StopFreq);
    // 6. the step in its unit
    if (s.CondStepInPercent) {
        if (auto* chk = w.check("chkStep")) chk->setValue(1);
        if (auto* unit = w.label("lbFreqU", 2)) unit->setCaption(QStringLiteral("%"));
        w.setText("tbFreqStep", masked(s.StepPercent, "###0.0##"));
    } else {
        w.setText("tbFreqStep", masked(s.StepFreq, "###0.000"));
        if (auto* unit = w.label("lbFreqU", 2)) unit->setCaption(QStringLiteral("MHz"));
        if (auto* chk = w.check("chkStep")) chk->setValue(0);
    }
    // 7. the depth entry by modulation (left alone while a run is on), and the generator that forces 80 %
    w.setEnabled("tbDepth", true);
    if (!runOn) {
        // The depth entries are offered for ModIndex 1 to 4 and from 12 up; 0 and 5 to 11 grey
        // them.
        const bool depthApplies = (s.ModIndex >= 1 && s.ModIndex <= 4) || s.ModIndex >= 12;
        for (const char* name : {"lbDepth", "tbDepth", "lbDepthPerc"}) w.setEnabled(name, depthApplies);
    }
    // This stands after the depth text and the modulation rule because it overrides both: the
    // fixed depth goes into the settings and the box, and the box is locked even where the
    // modulation would allow an entry. The match is on the driver's file name, in any letter case.
    const model::InstrumentPtr& gen = model::instruments().SelGenerator;
    if (gen && gen->FileName.contains(QLatin1String("TarvoQ50"), Qt::CaseInsensitive)) {
        s.Depth = 80;
        w.setText("tbDepth", plain(s.Depth));
        w.setEnabled("tbDepth", false);
    }
    // 8. dwell and the dwell timer
    w.setText("tbDwell", plain(s.Dwell));
    // In a second sweep the timer runs on Dwell2Step, while the box above still shows Dwell.
    if (auto* timer = w.timer("TimerDwell"))
        timer->setInterval(vb::CLng(isSet(g.SecondSweep) ? s.Dwell2Step : s.Dwell));
    // 9. level and tolerance
    if (auto* limit = w.combo("cbLimit")) limit->setText(plain(s.TestLevel));
    w.setText("tbToller", masked(s.Toller, "###0.0##"));
    // 10. the levelling timer
    if (auto* timer = w.timer("TimerProbe")) timer->setInterval(s.ProbeInterval);
    // 11. the sweep entries are not offered in CW mode
    if (!isSet(g.MeasureActive)) {
        // Reached only while no measurement is active, so a refresh during one leaves these
        // entries in the state they had. Any CWOn other than 0 greys them.
        const bool sweep = s.CWOn == 0;
        for (int i = 0; i < 3; ++i) {
            w.setEnabled("lbFreq", sweep, i);
            w.setEnabled("lbFreqU", sweep, i);
        }
        for (const char* name : {"tbFreqStart", "tbFreqStop", "tbFreqStep", "chkStep"}) w.setEnabled(name, sweep);
    }
    // 12. the power-meter attenuator: 0..40 dB
    if (s.PmAttenuation > 40) s.PmAttenuation = 40;
    // Both limits are applied before the factor is computed, so the power below sees 0 to 40 dB
    // and the settings keep the limited value.
    if (s.PmAttenuation < 0) s.PmAttenuation = 0;
    const bool attenuatorOn = w.check("chkPMAtt") && w.check("chkPMAtt")->value() == 1;
    // Decibels become a power ratio: 20 dB gives 10^(20/10) = 100, and the limit of 40 dB gives
    // 10000. With the box unticked or absent the factor is 1, whatever attenuation is set.
    g.PmAttFactor = attenuatorOn ? float(std::pow(10.0, s.PmAttenuation / 10.0)) : 1.0f;
    // 13. the CW entry is not offered in this window
    for (const char* name : {"cmdCW", "tbCW"}) {
        // CondApplyMultiscanMode enables both of these in single mode, but it calls this method
        // afterwards, so they end up disabled and hidden in either mode.
        w.setEnabled(name, false);
        if (auto* c = w.find(name)) c->setVisible(false);
    }
    // The unit label of the CW entry is member 3; the sweep loop above covers members 0 to 2 and
    // leaves it alone.
    w.setEnabled("lbFreqU", false, 3);
    if (auto* c = w.find("lbFreqU", 3)) c->setVisible(false);
}

void CondShowSettings(Form& w) { windows::showScanSummary(w, model::CondSettingsSummary(store().CondSettings)); }

void CondApplyMultiscanMode(Form& w, int scanRow, bool runOn) {
    // The mode is read once, before the refresh at the end, which may itself set MultiScan to 0.
    const bool single = store().CondSettings.MultiScan == 0;
    for (int i = 0; i <= 3; ++i)
        if (auto* frame = w.frame("frSettingsMeasure", i)) frame->setVisible(single);
    const char* fields[] = {"tbFreqStart", "tbFreqStop", "tbFreqStep", "tbDwell", "tbDepth",
                            "tbCW",        "cmdCW",      "cbLimit",    "tbToller"};
    for (const char* name : fields) w.setEnabled(name, single);
    w.setEnabled("frSetupTable", single, 1);
    if (!single) {
        // The boxes are emptied before the summary and the panel refresh run. Clearing them later
        // would wipe the start and stop span that the refresh writes into two of them.
        for (const char* name : {"tbFreqStart", "tbFreqStop", "tbFreqStep", "tbDwell", "tbDepth", "tbCW"})
            w.setText(name, QString());
        if (auto* limit = w.combo("cbLimit")) limit->setText(QString());
        CondShowSettings(w);
    }
    CondShowScanParameters(w, scanRow, runOn);
}

// The name is cleaned in stages and stored twice: first as shown in the caption, then trimmed at
// both ends for use as a file stem. The table is read last, from the cleaned name.
void CondShowTableName(Form& w) {
    model::TestSettings& s = store().CondSettings;
    QString name = s.TableName.value();
    // NUL characters go before the leading spaces, since a NUL in front would stop the loop that
    // strips the spaces.
    name.remove(QChar(0));
    while (name.startsWith(QLatin1Char(' '))) name.remove(0, 1);
    // a name an older version kept with its extension is the table's name without it, unless it names a table
    // of its own ("Run.FCT" for "Run.FCT.FCT")
    if (const QString kept = model::keptTableName(model::tableFolderOf(s), name, model::CondTableExt); !kept.isEmpty())
        name = kept;
    if (name.isEmpty()) name = QStringLiteral("None");
    s.TableName.set(name);
    if (auto* frame = w.frame("frTable", 1)) frame->setCaption(s.TableName.value());
    // This is a search inside the name, in any letter case, so "None" and "none2" both zero the
    // start frequency. The method goes on regardless, and a table file of that name is still read
    // if there is one.
    if (name.toUpper().contains(QLatin1String("NONE"))) store().CondTableData.StartFreq = 0;
    s.TablePath.set(s.TablePath.value().trimmed());
    s.TableName.set(name.trimmed());
    const QString stem = name.trimmed();
    // a name that would leave the table folder names no table of ours
    if (!model::isSafeFileStem(stem)) return;
    const QString folder = model::tableFolderOf(s);
    const model::TableFile file = model::findTableFile(folder, stem, model::CondTableExt);
    // The lookup's own file name is used, not one rebuilt from the stem. Without a file nothing is
    // read, and CondTableData keeps its contents apart from a start frequency zeroed above.
    if (file.exists) model::CondReadTableFile(folder, file.fileName(), store().CondTableData);
}

// Each comparison adds to `differences`, and one deviation may count twice, through mark and then
// blue. That does no harm to the result, which only asks whether the count is above zero.
bool CondShowTableData(Form& w, const model::CondTable& table, const QString& name) {
    const model::TestSettings& s = store().CondSettings;
    int differences = 0;
    auto mark = [&](int box, float a, float b) {
        if (instrdialogs::MarkIfDifferent(w.textBox("tbTableData", box), a, b)) ++differences;
    };
    // Called after mark for the same box, so that blue is the colour that remains.
    auto blue = [&](int box) {
        if (auto* b = w.textBox("tbTableData", box)) b->setForeColor(model::BoxBlue);
        ++differences;
    };
    QString shown = name;
    while (shown.startsWith(QLatin1Char(' '))) shown.remove(0, 1);
    w.setText("tbTableData", shown, 5);
    if (auto* box = w.textBox("tbTableData", 5)) box->setSelStart(0);  // the name in view, not its padding
    w.setText("tbTableData", masked(table.StartFreq, "####0.000") + QStringLiteral(" MHz"), 0);
    mark(0, s.StartFreq, table.StartFreq);
    // Blue tells that the sweep begins or ends inside the table's range, as opposed to reaching
    // beyond it. With a table of 0.15 to 230 MHz and a sweep of 1 to 80 MHz, both boxes turn blue.
    if (s.StartFreq > table.StartFreq) blue(0);
    w.setText("tbTableData", masked(table.StopFreq, "####0.000") + QStringLiteral(" MHz"), 1);
    mark(1, s.StopFreq, table.StopFreq);
    if (s.StopFreq < table.StopFreq) blue(1);
    const bool conducted = table.Kind.value() == QLatin1String("CND");
    if (conducted) {
        // The kind of step is compared before its size, so a size is set against the table's only
        // once the kinds have matched. The size is also passed over when start or stop differed,
        // in which case the result is already true.
        mark(2, s.StepInPercent, table.StepType);
        if (table.StepType != 0) {
            if (differences == 0) mark(2, s.StepPercent, table.Step);
            w.setText("tbTableData", masked(table.Step, "##0.0##") + QStringLiteral(" %"), 2);
        } else {
            if (differences == 0) mark(2, s.StepFreq, table.Step);
            w.setText("tbTableData", masked(table.Step, "###0.000") + QStringLiteral(" MHz"), 2);
        }
        // Both flags are reduced to true or false first, so two different non-zero values count as
        // the same impedance. Zero is shown as 50 ohm, anything else as 150.
        mark(7, s.EnvImpedance != 0, table.EnvImpedance != 0);
        w.setText("tbTableData", masked(table.EnvImpedance ? 150 : 50, "#00") + QStringLiteral(" ohm"), 7);
    } else {
        // A table of another kind has its step taken as percent, and its impedance is shown as a
        // fixed 150 ohm in black without being compared.
        mark(2, s.StepPercent, table.Step);
        w.setText("tbTableData", masked(table.Step, "0.00") + QStringLiteral(" %"), 2);
        if (auto* b = w.textBox("tbTableData", 7)) b->setForeColor(model::BoxBlack);
        w.setText("tbTableData", QStringLiteral("150 ohm"), 7);
    }
    w.setText("tbTableData", masked(table.TestLevel, "##.0") + QStringLiteral(" V"), 3);
    mark(3, s.TestLevel, table.TestLevel);
    w.setText("tbTableData", table.Comment.value().remove(QChar(0)), 4);
    // Only trailing spaces are cut from the device name; leading ones stay, unlike in the table
    // name above.
    QString device = table.Device.value();
    while (device.endsWith(QLatin1Char(' '))) device.chop(1);
    w.setText("tbTableData", device, 6);
    return differences > 0;
}

void CondDeleteFileIfAny(const QString& path) { files::removeFile(path); }

}  // namespace tarvo::conducted
