// The radiated settings files and the display of both records in the window's controls.
#include "windows/settingsfiles.h"
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "radiated/panel/radpanel.h"
#include "radiated/window/aerixmainui.h"
#include "radiated/window/parts.h"
#include "store/store.h"
#include "windows/boxtext.h"

namespace tarvo::radiated {

namespace {

using windows::masked;

const windows::SettingsFileKind kKind{QStringLiteral("TST"), QStringLiteral("rid")};
const QString kFilter = QStringLiteral("Radiated Immunity Settings Files (*.TST)|*.TST");

windows::SettingsInUse radInUse() { return windows::settingsInUse(model::App::Radiated); }

// A number as the boxes show a plain value ("10", "-12.5").
QString plainText(float v) { return windows::plain(v).trimmed(); }

// The calibration positions of a positions option.
qint16 positionsOf(int option) {
    switch (option) {
        case 1: return 4;
        case 3: return 9;
        case 4: return 1;
        default: return 16;
    }
}

bool isPositionsOption(int option) { return option == 0 || option == 1 || option == 3 || option == 4; }

}  // namespace

SettingsFiles::SettingsFiles(AerixMainUi& w) : w_(w) {}

void SettingsFiles::open() {
    const QString name = windows::chooseSettingsFileToOpen(
        w_.commonDialog(),
        {kFilter, QStringLiteral("Radiated Immunity Settings File Browsing && Opening"), QStringLiteral("tst")}, kKind);
    if (name.isEmpty()) return;
    // a file that cannot be taken changes nothing: settings, display and the file in use stay
    if (RadLoadTestSettings(w_, name) != 0) {
        MsgBox(QStringLiteral("BAD NAME"), vbCritical, QStringLiteral("OPENING FILE"));
        return;
    }
    // the display settings the record names become the ones in use, when that file is there
    const windows::SettingsInUse inUse = radInUse();
    windows::takeDisplayFileNamed(windows::displayFileNamedIn(inUse.settings), inUse);
    windows::LoadingSettingsScope loading;
    ApplySettingsToControls();
}

void SettingsFiles::mnuSaveSetting() {
    if (!windows::confirmSettingsChange(vbQuestion)) return;
    windows::writeEachFile(windows::pairInUse(radInUse()));
    // the default pair too
    SaveDefaultSettings();
}

void SettingsFiles::saveAs() {
    CommonDialog& d = w_.commonDialog();
    const QString name = windows::chooseSettingsFileToSave(
        d, {kFilter, QStringLiteral("Radiated Immunity Settings File Browsing && Saving"), QStringLiteral("TST")},
        {QStringLiteral("No File selected."), vbExclamation});
    if (name.isEmpty()) return;
    windows::saveAsPair(radInUse(), name, windows::displayFileForTitle(d.FileTitle, kKind));
}

void SettingsFiles::SaveDefaultSettings() { windows::writeSettingsThenDisplay(windows::defaultPair(radInUse())); }

void SettingsFiles::ApplySettingsToControls() {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    model::DisplaySetting& d = g.RadDisplay;
    AerixMainUi& w = w_;
    auto text = [&w](const char* control, const QString& value, int index = -1) {
        showText(w, QLatin1String(control), value, index);
    };
    auto chosen = [&w](const char* option, int index, bool on) {
        if (auto* o = w.option(QLatin1String(option), index)) o->setValue(on);
    };
    // 1.
    if (auto* sat = w.check("chkSatTest")) sat->setValue(d.SatTest ? 1 : 0);
    // 2.
    text("tbAmpliGain", windows::settleAmplifierName(d));
    w.runLostFocus("tbAmpliGain");
    // 3.
    windows::settleTablePath(s);
    // 4.
    windows::showRecordColours(w, d);
    // 5. - 6.
    w.initComponentsGrid();
    if (const model::InstrumentPtr& gen = model::instruments().SelGenerator) text("lbGenName", gen->InstrName);
    // 7. the standard, without its preset while a file is shown
    w.presets().SelectStandard(d.MethodOption, isSet(g.LoadingSettings));
    // 8. the calibration positions (an option that does not exist shows the first one)
    if (!isPositionsOption(d.PresetOption)) d.PresetOption = 0;
    chosen("optRad", d.PresetOption, true);
    w.state().RadPositionsOption = d.PresetOption;
    s.Positions = positionsOf(d.PresetOption);
    w.InitGridEUT(s.Positions);
    // 9. - 12.
    text("cbRange", plainText(d.LevelSpan));
    text("tbReference", plainText(d.RefLevel));
    text("tbFwdCoupling", masked(d.FwdCoupling, "##0.0"));
    chosen("optdBm", 0, d.VmUnitSelected == 0);
    chosen("optdBm", 1, d.VmUnitSelected != 0);
    text("tbRevCoupling", masked(d.RevCoupling, "##0.0"));
    // the couplings shown are the ones the run uses (power factor, labels), whatever the settings held
    w.fields().forwardCoupling();
    w.fields().reverseCoupling();
    // 13. - 14.
    text("tbFreqStart", masked(s.StartFreq, "###0.000"));
    text("tbFreqStop", masked(s.StopFreq, "###0.000"));
    if (auto* step = w.check("chkStep")) step->setValue(s.StepInPercent ? 1 : 0);
    text("tbFreqStep", s.StepInPercent ? masked(s.StepPercent, "###0.0") : masked(s.StepFreq, "###0.000"));
    // 15. the dwell with its unit label, so the two always agree; the level
    RadShowDwellTime(w);
    text("cbLimit", masked(s.TestLevel, "###0"));
    // 16. - 18.
    text("tbToller", masked(s.Toller, "###0.0"));
    text("tbCW", masked(s.CWFreq, "###0.000"));
    windows::showCwSwitch(w, s.CWOn != 0);
    // 19. - 22.
    if (auto* list = w.combo("cbModName")) list->selectWithoutClick(s.ModIndex);
    text("tbDepth", plainText(s.Depth));
    text("cbVMRange", plainText(d.VMSpan));
    text("tbDistance", masked(d.RadDistance, "###0.000"));
    w.fields().distance();  // and so is the septum distance
    text("tbMakeFile", windows::settleTableName(s));
    // 23. - 24.
    if (auto* chart = charts::WindowChart::of(w)) chart->ChangeFrequency();
    for (int i = 0; i < charts::kBreakLines; ++i) {
        const float f = s.BreakFreq[std::size_t(i)];
        auto* line = w.line("lnLinBreak", i);
        if (s.StartFreq <= f && f <= s.StopFreq) {
            charts::MoveBreakLine(w, i, f);
            if (line) line->setVisible(true);
        } else if (line) {
            line->setVisible(false);
        }
    }
}

}  // namespace tarvo::radiated
