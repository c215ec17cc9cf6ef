// The conducted settings files and the display of both records in the window's controls.
#include "windows/settingsfiles.h"
#include "conducted/panel/condpanel.h"
#include "conducted/window/condchart.h"
#include "conducted/window/parts.h"
#include "conducted/window/wirixmainui.h"
#include "model/settingsload.h"
#include "platform/files/vbnum.h"
#include "store/store.h"
#include "windows/boxtext.h"

namespace tarvo::conducted {

namespace {

using windows::masked;
using windows::plain;

const windows::SettingsFileKind kKind{QStringLiteral("TSC"), QStringLiteral("cid")};

windows::SettingsInUse condInUse() { return windows::settingsInUse(model::App::Conducted); }

}  // namespace

SettingsFiles::SettingsFiles(WirixMainUi& w) : w_(w) {
    w.onClick("mnuOpen", [this] { open(); });
    w.onClick("mnuSaveSetting", [this] { SaveSettings(); });
    w.onClick("mnuSaveSettingAs", [this] { saveAs(); });
}

void SettingsFiles::open() {
    const QString name = windows::chooseSettingsFileToOpen(
        w_.commonDialog(),
        {QStringLiteral("Conducted Immunity Settings Files (*.TSC)|*.TSC"),
         QStringLiteral("Conducted Immunity Settings File Browsing && Opening"), QStringLiteral("tsc")},
        kKind);
    if (name.isEmpty()) return;
    const windows::SettingsInUse inUse = condInUse();
    inUse.settingsFile = name;
    w_.lifeCycle().loadSettingsFile(name);
    // the display settings the record names become the ones in use, when that file is there
    windows::takeDisplayFileNamed(windows::displayFileNamedIn(inUse.settings), inUse);
    windows::LoadingSettingsScope loading;
    ApplySettings();
}

void SettingsFiles::SaveSettings() {
    if (!windows::confirmSettingsChange(vbQuestion)) return;
    windows::writeEachFile(windows::pairInUse(condInUse()));
}

void SettingsFiles::saveAs() {
    CommonDialog& d = w_.commonDialog();
    const QString name = windows::chooseSettingsFileToSave(
        d,
        {QStringLiteral("Counducted Immunity Settings Files (*.TSC)|*.TSC"),
         QStringLiteral("Counducted Immunity Settings File Browsing && Saving"), QStringLiteral("TSC")},
        {QStringLiteral("No File selected"), vbOKOnly});
    if (name.isEmpty()) return;
    windows::saveAsPair(condInUse(), name, windows::displayFileForTitle(d.FileTitle, kKind));
}

// The default pair names the default display file; the settings in use keep naming their own, so a
// Save after a START still writes the pair that was opened.
void SettingsFiles::SaveDefaultSettings() { windows::writeEachFile(windows::defaultPair(condInUse())); }

void SettingsFiles::ApplySettings() {
    GlobalStore& g = store();
    model::TestSettings& s = g.CondSettings;
    model::DisplaySetting& d = g.CondDisplay;
    WirixMainUi& w = w_;
    auto text = [&w](const char* box, const QString& value, int index = -1) {
        if (auto* t = w.textBox(QLatin1String(box), index)) t->setText(value);
    };
    auto caption = [&w](const char* control, const QString& value, int index = -1) {
        if (auto* c = w.find(QLatin1String(control), index)) c->setCaption(value);
    };
    auto comboText = [&w](const char* list, const QString& value) {
        if (auto* c = w.combo(QLatin1String(list))) c->setText(value);
    };
    auto checked = [&w](const char* box, bool on) {
        if (auto* c = w.check(QLatin1String(box))) c->setValue(on ? 1 : 0);
    };
    auto chosen = [&w](const char* option, int index, bool on) {
        if (auto* o = w.option(QLatin1String(option), index)) o->setValue(on);
    };
    // The steps in their order; a step that cannot run leaves the others to run.
    const std::function<void()> steps[] = {
        // 1
        [&] { checked("chkSatTest", d.SatTest != 0); },
        // 2
        [&] {
            text("tbAtt", plain(s.Attenuation));
            w.runLostFocus("tbAtt");
        },
        // 3
        [&] {
            text("tbAmpliGain", windows::settleAmplifierName(d));
            w.runLostFocus("tbAmpliGain");
        },
        // 4
        [&] { windows::settleTablePath(s); },
        // 5 - 7
        [&] { windows::showRecordColours(w, d); },
        // 8
        [&] {
            chosen("optCond", d.PresetOption, true);
            w.runClick("optCond", d.PresetOption);
            if (d.condOption() == model::CondMethodOption::Iec61000_4_6)
                w.runClick("optCond06");
            else if (d.condOption() == model::CondMethodOption::Iso11452_4)
                w.runClick("optCondAuto");
        },
        // 9 - 13
        [&] { comboText("cbRange", plain(d.LevelSpan)); },
        [&] { text("tbReference", masked(d.RefLevel, "##0")); },
        [&] {
            text("tbFwdCoupling", masked(d.FwdCoupling, "##0"));
            caption("lbFwdCoupling", QStringLiteral("-") + masked(d.FwdCoupling, "##0") + QStringLiteral(" dB"));
        },
        [&] {
            text("tbRevCoupling", masked(d.RevCoupling, "##0"));
            caption("lbRevCoupling", QStringLiteral("-") + masked(d.RevCoupling, "##0") + QStringLiteral(" dB"));
        },
        [&] {
            comboText("cbVRange", plain(d.VSpan));
            comboText("cbARange", plain(d.ASpan));
        },
        // 14
        [&] {
            chosen("optEnvImp", 0, s.EnvImpedance != 0);
            chosen("optEnvImp", 1, s.EnvImpedance == 0);
        },
        // 15 - 20
        [&] {
            text("tbFreqStart", masked(s.StartFreq, "####0.000"));
            text("tbFreqStop", masked(s.StopFreq, "####0.000"));
        },
        [&] {
            if (s.CondStepInPercent != 0) {
                checked("chkStep", true);
                text("tbFreqStep", masked(s.StepPercent, "###0.0##"));
            } else {
                checked("chkStep", false);
                text("tbFreqStep", masked(s.StepFreq, "###0.000"));
            }
        },
        [&] {
            text("tbDwell", masked(s.Dwell, "####0"));
            text("tbDwell2Step", masked(s.Dwell2Step, "####0"));
        },
        [&] { comboText("cbLimit", masked(s.TestLevel, "###0")); },
        [&] { text("tbToller", masked(s.Toller, "###0.0##")); },
        [&] { text("tbCW", masked(s.CWFreq, "####0.000")); },
        // 21
        [&] { windows::showCwSwitch(w, s.CWOn != 0); },
        // 22
        [&] { text("tbMakeFile", windows::settleTableName(s)); },
        // 23 - 24
        [&] {
            w.chart().SetGraphYScale();
            w.chart().ChangeFrequency();
        },
        [&] {
            w.initComponentsGrid();
            w.initDevCPGrid();
        },
        // 25 - 26
        [&] {
            const model::InstrumentSet& set = model::instruments();
            if (set.SelGenerator) caption("lbGenName", set.SelGenerator->InstrName);
            if (set.SelDevice) caption("lbDevName", set.SelDevice->InstrName);
            if (set.SelCurrentProbe) caption("lbCPName", set.SelCurrentProbe->InstrName);
        },
        [&] {
            if (const model::InstrumentPtr& meter = model::instruments().SelPowerMeter)
                caption("lbPM", meter->MonitorSN(), 0);
        },
        // 27
        [&] {
            w.SetTestType(d.PresetOption);
            w.chart().SetLimitOnGraph();
        },
        // 28
        [&] {
            if (auto* list = w.combo("cbModName")) {
                list->clear();
                for (const QString& name : g.ModulationNames) list->addItem(name);
            }
        },
        // 29
        [&] {
            for (int i = 0; i < 5; ++i) {
                const float f = s.BreakFreq[std::size_t(i)];
                auto* line = w.line("lnLinBreak", i);
                if (s.StartFreq <= f && f <= s.StopFreq) {
                    w.chart().MoveBreakLine(i, f);
                    if (line) line->setVisible(true);
                } else if (line) {
                    line->setVisible(false);
                }
            }
        },
        // 30 - 31
        [&] { checked("chkPMAtt", s.PmAttOn != 0); },
        [&] {
            text("tbPMAtt", QString::number(s.PmAttenuation));
            caption("lbAtt", QString::number(s.PmAttenuation) + QStringLiteral(" dB"), 1);
            caption("lbAtt", QString::number(s.PmAttenuation) + QStringLiteral(" dB"), 2);
            w.runClick("chkPMAtt");
        },
        // 32 - 33
        [&] {
            if (auto* list = w.combo("cbModName")) list->setListIndex(s.ModIndex);
        },
        [&] { text("tbDepth", masked(s.Depth, "###0")); },
        // the break-point rows show the record just applied: rows left showing the values before
        // would store those again when the operator passes through them
        [&] { w.ShowBreakPoints(); },
    };
    for (const auto& step : steps) step();
}

}  // namespace tarvo::conducted
