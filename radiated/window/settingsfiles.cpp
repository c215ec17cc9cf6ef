// The radiated settings files and the display of both records in the window's controls.
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "windows/boxtext.h"
#include "windows/settingsdialogs.h"
#include "model/modelmessages.h"
#include "model/settingsload.h"
#include "platform/files/programfolder.h"
#include "radiated/run/radrun.h"
#include "radiated/window/aerixmainui.h"
#include "radiated/window/parts.h"
#include "store/store.h"

namespace tarvo::radiated {

namespace {

using windows::masked;

const windows::SettingsFileKind kKind{QStringLiteral("TST"), QStringLiteral("rid")};
const QString kDefaultDisplayFile = QStringLiteral("\\Var\\RadDisplaySetting.rid");

bool writeSettings(const QString& path, const model::TestSettings& settings = store().RadSettings) {
    files::FileError err;
    if (model::RadSaveTestSettings(path, settings, &err)) return true;
    model::showFileFailure(err);
    return false;
}

bool writeDisplay(const QString& relativePath) {
    files::FileError err;
    if (model::SaveDisplaySetting(relativePath, store().RadDisplay, &err) == 0) return true;
    model::showFileFailure(err);
    return false;
}

QString withoutNuls(QString text) { return text.remove(QChar(0)); }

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

// Clears LoadingSettings however the settings display ends.
struct LoadingSettingsScope {
    LoadingSettingsScope() { store().LoadingSettings = kTrue; }
    ~LoadingSettingsScope() { store().LoadingSettings = kFalse; }
};

}  // namespace

SettingsFiles::SettingsFiles(AerixMainUi& w) : w_(w) {}

void SettingsFiles::open() {
    GlobalStore& g = store();
    CommonDialog& d = w_.commonDialog();
    windows::prepareSettingsDialog(d, QStringLiteral("Radiated Immunity Settings Files (*.TST)|*.TST"),
                                   QStringLiteral("Radiated Immunity Settings File Browsing && Opening"),
                                   QStringLiteral("tst"));
    const QString name = d.ShowOpen() ? d.FileName : QString();
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("No File selected."), vbExclamation, DefaultMsgTitle);
        return;
    }
    if (!windows::hasSettingsExtension(name, kKind)) {
        MsgBox(QStringLiteral("Bad file extension"), vbOKOnly, DefaultMsgTitle);
        return;
    }
    // a file that cannot be taken changes nothing: settings, display and the file in use stay
    if (RadLoadTestSettings(w_, name) != 0) {
        MsgBox(QStringLiteral("BAD NAME"), vbCritical, QStringLiteral("OPENING FILE"));
        return;
    }
    // the display settings the record names become the ones in use, when that file is there
    const QString display = withoutNuls(g.RadSettings.DisplayFile.value()).trimmed();
    if (!display.isEmpty() && model::LoadDisplaySetting(display, g.RadDisplay) == model::DisplayReadOk)
        g.RadDisplayFile = display;
    LoadingSettingsScope loading;
    ApplySettingsToControls();
}

void SettingsFiles::mnuSaveSetting() {
    if (MsgBox(QStringLiteral("The settings file will be changed, are you sure?"), vbYesNo | vbQuestion,
               DefaultMsgTitle) != vbYes)
        return;
    GlobalStore& g = store();
    writeSettings(g.RadSettingsFile);
    writeDisplay(g.RadDisplayFile);
    // the default pair too
    SaveDefaultSettings();
}

void SettingsFiles::saveAs() {
    GlobalStore& g = store();
    CommonDialog& d = w_.commonDialog();
    windows::prepareSettingsDialog(d, QStringLiteral("Radiated Immunity Settings Files (*.TST)|*.TST"),
                                   QStringLiteral("Radiated Immunity Settings File Browsing && Saving"),
                                   QStringLiteral("TST"));
    if (!d.ShowSave() || d.FileName.isEmpty()) {
        MsgBox(QStringLiteral("No File selected."), vbExclamation, DefaultMsgTitle);
        return;
    }
    // the pair written becomes the one in use only when both files are written; else the settings keep
    // naming their own display file
    const QString displayFile = windows::displayFileForTitle(d.FileTitle, kKind);
    const QString namedBefore = g.RadSettings.DisplayFile.value();
    g.RadSettings.DisplayFile.set(displayFile);
    if (!writeSettings(d.FileName) || !writeDisplay(displayFile)) {
        g.RadSettings.DisplayFile.set(namedBefore);
        return;
    }
    g.RadDisplayFile = displayFile;
    g.RadSettingsFile = d.FileName;
}

void SettingsFiles::SaveDefaultSettings() {
    // The default file names the default display file; the settings in use keep naming the display
    // file of their own pair, so a later Save does not pair them with the default one.
    model::TestSettings defaults = store().RadSettings;
    defaults.DisplayFile.set(kDefaultDisplayFile);
    if (writeSettings(files::programPath(model::defaultSettingsFile(model::App::Radiated)), defaults))
        writeDisplay(kDefaultDisplayFile);
}

void SettingsFiles::ApplySettingsToControls() {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    model::DisplaySetting& d = g.RadDisplay;
    AerixMainUi& w = w_;
    auto text = [&w](const char* control, const QString& value, int index = -1) {
        showText(w, QLatin1String(control), value, index);
    };
    auto back = [&w](const char* control, qint32 colour, int index = -1) {
        if (auto* c = w.find(QLatin1String(control), index)) c->setBackColor(colour);
    };
    auto chosen = [&w](const char* option, int index, bool on) {
        if (auto* o = w.option(QLatin1String(option), index)) o->setValue(on);
    };
    // 1.
    if (auto* sat = w.check("chkSatTest")) sat->setValue(d.SatTest ? 1 : 0);
    // 2.
    QString amplifier = withoutNuls(d.AmplifierName.value()).trimmed();
    if (amplifier.isEmpty()) {
        amplifier = QStringLiteral("TarvoQ70");
        d.AmplifierName.set(amplifier);
    }
    text("tbAmpliGain", amplifier);
    w.runLostFocus("tbAmpliGain");
    // 3.
    const QString folder = withoutNuls(s.TablePath.value().trimmed()).trimmed();
    s.TablePath.set(folder.isEmpty() ? model::defaultTablePath() : folder);
    // 4.
    back("pctChart", d.ChartColors[0], 0);
    back("pctChart", d.ChartColors[1], 1);
    back("pctBreak", d.BreakColor);
    back("pctCursor", d.CursorColor);
    back("pctLimit", d.LimitColor);
    for (int i = 0; i < 4; ++i) back("pctTraces", d.TraceStyles[std::size_t(i)].Color, i);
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
    const bool cw = s.CWOn != 0;
    text("cmdCW", cw ? QStringLiteral("CW ON") : QStringLiteral("CW OFF"));
    if (auto* c = w.find("tbCW")) c->setEnabled(cw);
    if (auto* c = w.find("lbFreqU", 3)) c->setEnabled(cw);
    // 19. - 22.
    if (auto* list = w.combo("cbModName")) list->selectWithoutClick(s.ModIndex);
    text("tbDepth", plainText(s.Depth));
    text("cbVMRange", plainText(d.VMSpan));
    text("tbDistance", masked(d.RadDistance, "###0.000"));
    w.fields().distance();  // and so is the septum distance
    const QString table = withoutNuls(s.TableName.value());
    s.TableName.set(table);
    text("tbMakeFile", table.trimmed());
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
