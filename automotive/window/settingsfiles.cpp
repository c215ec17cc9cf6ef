// The automotive settings files: a settings file (*.tsa) and its display-settings file (*.aid in \Var)
// opened, saved and saved as from the File menu, both records applied to every control, and the
// default pair written before each run.
#include "windows/settingsfiles.h"
#include "automotive/panel/autopanel.h"
#include "automotive/window/parts.h"
#include "automotive/window/vurizormainui.h"
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "model/numtext.h"
#include "model/settingsload.h"
#include "platform/files/vbnum.h"
#include "store/store.h"

namespace tarvo::automotive {

namespace {

using model::fixedDecimal;

// Makes a decimal comma a point after formatting, the form the entry rules read back; 30 with
// "###0.000" becomes 30.000.
QString shown(double value, const char* pattern) {
    return fixedDecimal(vb::Format(value, QString::fromLatin1(pattern)));
}
QString plain(float value) { return fixedDecimal(vb::CStrSingle(value)); }

const windows::SettingsFileKind kKind{QStringLiteral("TSA"), QStringLiteral("aid")};
const QString kFilter = QStringLiteral("Automotive Settings Files (*.tsa)|*.tsa");
// The longest relative path the settings record can name (DisplayFile holds 40 characters).
constexpr int kDisplayFileWidth = 40;

windows::SettingsInUse autoInUse() { return windows::settingsInUse(model::App::Automotive); }

}  // namespace

// The cases are item indexes of the File menu, so an item that moves needs its number changed
// here; a number without a case does nothing. The two sweep items also do nothing while
// WindowChart::of finds no chart for the window.
SettingsFiles::SettingsFiles(VurizorMainUi& w) : w_(w) {
    w_.onClick(QStringLiteral("mnuFileChilds"), [this](int index) {
        switch (index) {
            case 0: OpenSettings(); break;
            case 2: mnuSaveSetting(); break;
            case 3: SaveSettingsAs(); break;
            case 7:
                if (auto* chart = charts::WindowChart::of(w_)) chart->SaveSweepFile();
                break;
            case 8:
                if (auto* chart = charts::WindowChart::of(w_)) chart->LoadSweepFile();
                break;
            case 12: w_.ExitWindow(); break;
            default: break;
        }
    });
}

// The order matters: the settings record is loaded first, because the name of the display file is
// then read out of it. The limit and the controls come last, when both records hold their new
// values. A cancelled dialog returns before anything is changed.
void SettingsFiles::OpenSettings() {
    const QString path = windows::chooseSettingsFileToOpen(
        w_.commonDialog(),
        {kFilter, QStringLiteral("Automotive Immunity Settings File Browsing && Opening"), QStringLiteral("tsa")},
        kKind);
    if (path.isEmpty()) return;
    const windows::SettingsInUse inUse = autoInUse();
    inUse.settingsFile = path;
    AutoLoadTestSettings(w_, path, w_.isRunOn());
    // The display settings the record names come with it and are then the pair in use.
    windows::takeDisplayFileNamed(inUse.settings.DisplayFile.trimmed(), inUse);
    // The limit the opened settings name is the one shown, saved and used by a run.
    w_.lifeCycle().takeSettingsLimit();
    // This has to be a named object: it lasts until the method returns and so covers all of
    // ApplySettings, where a temporary would be gone before the first control is set.
    windows::LoadingSettingsScope loading;
    ApplySettings();
}

void SettingsFiles::mnuSaveSetting() {
    if (!windows::confirmSettingsChange(vbInformation)) return;
    windows::writeSettingsThenDisplay(windows::pairInUse(autoInUse()));
}

void SettingsFiles::SaveSettingsAs() {
    const QString path = windows::chooseSettingsFileToSave(
        w_.commonDialog(),
        {kFilter, QStringLiteral("Automotive Immunity Settings File Browsing && Saving"), QStringLiteral("tsa")},
        {QStringLiteral("No File selected"), vbOKOnly});
    if (path.isEmpty()) return;
    const QString displayFile = windows::displayFileForEnding(path, kKind);
    // Tested before anything is written, so a refused name leaves no half of a pair behind. A path
    // of 40 characters passes, one of 41 is refused.
    if (displayFile.size() > kDisplayFileWidth) {
        MsgBox(QStringLiteral("The settings file name is too long: its display settings file ") + displayFile +
                   QStringLiteral(" cannot be named in it."),
               vbExclamation, DefaultMsgTitle);
        return;
    }
    windows::saveAsPair(autoInUse(), path, displayFile);
}

void SettingsFiles::SaveDefaultSettings() { windows::writeSettingsThenDisplay(windows::defaultPair(autoInUse())); }

// Copies both records into the controls. Setting a box's text does not move the focus, so its
// lost-focus rule would not run; where the rule's further effects are wanted, such as a caption,
// leaveEntry is called by hand after the text is set.
void SettingsFiles::ApplySettings() {
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    model::DisplaySetting& d = g.AutoDisplay;

    // attenuators and amplifier
    w_.ApplyAttenuators();
    // ApplyAttenuators fills this box only for the bulk current injection option, so it is filled
    // here for the others too. Its rule then writes two lbAtt captions, 20 giving "20 dB".
    w_.textBox(QStringLiteral("tbPMAtt"))->setText(QString::number(s.PmAttenuation));
    w_.leaveEntry(QStringLiteral("tbPMAtt"));
    d.AmplifierName.set(model::amplifierNameShown(d));
    w_.textBox(QStringLiteral("tbAmpliGain"))->setText(d.AmplifierName.trimmed());
    w_.leaveEntry(QStringLiteral("tbAmpliGain"));
    windows::settleTablePath(s);

    // chart colours and scales
    windows::showRecordColours(w_, d);
    w_.combo(QStringLiteral("cbRange"))->setText(plain(d.LevelSpan));
    w_.textBox(QStringLiteral("tbReference"))->setText(shown(d.RefLevel, "##0"));
    w_.textBox(QStringLiteral("tbFwdCoupling"))->setText(shown(d.FwdCoupling, "##0"));
    w_.textBox(QStringLiteral("tbRevCoupling"))->setText(shown(d.RevCoupling, "##0"));
    w_.combo(QStringLiteral("cbVRange"))->setText(plain(d.VSpan));
    w_.combo(QStringLiteral("cbARange"))->setText(model::RangeLabelOf(d.ASpan) + QLatin1Char('A'));
    d.EnvImpOption = 0;
    s.EnvImpedance = 0;

    // sweep and level
    w_.textBox(QStringLiteral("tbFreqStart"))->setText(shown(s.StartFreq, "###0.000"));
    w_.textBox(QStringLiteral("tbFreqStop"))->setText(shown(s.StopFreq, "###0.000"));
    // Applied settings come up with the step in percent whatever the file held. StepFreq keeps its
    // loaded value, and chkStepClick shows it when the box is unticked.
    s.StepInPercent = 1;
    w_.check(QStringLiteral("chkStep"))->setValue(1);
    s.CondStepInPercent = kTrue;
    w_.textBox(QStringLiteral("tbFreqStep"))->setText(shown(s.StepPercent, "###0.0"));
    w_.textBox(QStringLiteral("tbDwell"))->setText(shown(s.Dwell, "####0"));
    w_.textBox(QStringLiteral("tbDwell2Step"))->setText(shown(s.Dwell2Step, "####0"));
    w_.setPowerLimit(isSet(s.PowerLimitInWatt));
    w_.combo(QStringLiteral("cbLimit"))->setText(shown(s.TestLevel, "###0"));
    // The limit's name without its padding: a name of blanks is no limit chosen.
    w_.textBox(QStringLiteral("tbLimit"))->setText(s.LimitFile.trimmed());
    // Runs the choice by hand: the level is read back from the list's text, and the level ranges
    // and the table are set up for it. In standard mode the tolerance becomes a tenth of the
    // level, so 60 gives 6.0.
    w_.settingsEntries().cbLimitChoose();
    w_.textBox(QStringLiteral("tbCW"))->setText(shown(s.CWFreq, "###0.000"));
    w_.check(QStringLiteral("cmdCW"))->setValue(isSet(s.CWOn) ? 1 : 0);
    w_.textBox(QStringLiteral("tbMakeFile"))->setText(windows::settleTableName(s));

    // instruments, method and standard
    w_.initComponentsGrid();
    w_.initDevCPGrid();
    const int method = d.PresetOption;
    // A PresetOption without a button of its own is still passed to the click procedure. The
    // automatic procedure follows, and an option that is neither of the two runs none.
    if (auto* option = w_.option(QStringLiteral("optVurizor"), method)) option->setValue(true);
    w_.optVurizorClick(method);
    if (d.autoOption() == model::AutoMethodOption::Bci)
        w_.optAuto06Click();
    else if (d.autoOption() == model::AutoMethodOption::Stripline)
        w_.testMethods().optStripLineAutoClick();
    w_.SetGraphYScale();
    w_.ChangeFrequency();

    // the chosen instruments' names on the drawing
    const model::InstrumentSet& set = model::instruments();
    w_.label(QStringLiteral("lbGenName"))->setCaption(set.SelGenerator ? set.SelGenerator->InstrName : QString());
    w_.label(QStringLiteral("lbDevName"))->setCaption(set.SelDevice ? set.SelDevice->InstrName : QString());
    w_.label(QStringLiteral("lbCPName"))->setCaption(set.SelCurrentProbe ? set.SelCurrentProbe->InstrName : QString());
    const model::InstrumentPtr& pm = set.SelPowerMeter;
    // The null test comes first because the serial number is read through the pointer. No meter,
    // or a monitor number of "Null", gives a blank; otherwise MonitorOK decides between True and
    // False.
    w_.label(QStringLiteral("lbPM"), 0)
        ->setCaption(!pm || pm->MonitorSN() == QLatin1String("Null")
                         ? QString()
                         : (pm->MonitorOK() ? QStringLiteral("True") : QStringLiteral("False")));

    // modulation, depth, break lines, peak conservation
    auto* modulations = w_.combo(QStringLiteral("cbModName"));
    modulations->clear();
    for (const QString& name : g.ModulationNames) modulations->addItem(name);
    // An index outside the list selects nothing here: with three names 0 to 2 are taken, while -1
    // and 3 are passed over.
    if (s.ModIndex >= 0 && s.ModIndex < modulations->listCount()) modulations->setListIndex(s.ModIndex);
    w_.textBox(QStringLiteral("tbDepth"))->setText(shown(s.Depth, "###0"));
    charts::ShowBreakLinesInBand(w_, s.BreakFreq.data(), s.StartFreq, s.StopFreq);
    w_.SetPeakConservation();
}

}  // namespace tarvo::automotive
