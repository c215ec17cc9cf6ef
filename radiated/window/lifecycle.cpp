// How the radiated window comes to life and goes away, its File menu array and the multi-scan button.
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "dialogs/multiscan.h"
#include "driverlink/driverlink.h"
#include "model/instrumentlist.h"
#include "model/numtext.h"
#include "model/testsettings.h"
#include "platform/files/programfolder.h"
#include "radiated/panel/radpanel.h"
#include "radiated/run/radiatedrun.h"
#include "radiated/window/aerixmainui.h"
#include "radiated/window/parts.h"
#include "runcore/saturationstage.h"
#include "shell/launcher.h"
#include "shell/progresswindow.h"
#include "store/store.h"
#include "windows/boxtext.h"
#include "windows/closing.h"
#include "windows/opening.h"

#include <QFileInfo>

namespace tarvo::radiated {

namespace {

using windows::masked;

// The File menu array: what each item does (separators and submenu headers do nothing).
enum class FileItem { Open = 0, Save = 2, SaveAs = 3, SaveSweep = 5, LoadSweep = 6, Exit = 12 };

void closeWindow(AerixMainUi& w) {
    QWidget* frame = w.parentWidget() ? w.parentWidget() : &w;
    frame->close();
}

}  // namespace

LifeCycle::LifeCycle(AerixMainUi& w) : w_(w) {
    w.onLoad([this] { load(); });
    w.onActivate([this] { activate(); });
    w.onDeactivate([this] { deactivate(); });
    w.onQueryUnload([this](bool& cancel, int) { cancel = queryUnload(); });
    w.onClick("mnuFileChilds", [this](int index) { fileMenu(index); });
    w.onClick("cmdExit", [this](int) { closeWindow(w_); });
    w.onClick("mnuEnLogUi", [this] {
        if (auto* item = w_.menu("mnuEnLogUi")) item->setChecked(!item->checked());
    });
    w.onClick("cmdSetupMultiscan", [] { setup::showMultiScanDialog(model::App::Radiated); });
    w.onClick("mnuEutMonitoring", [] { shell::showEutMonitoringOf(model::App::Radiated); });
    // the space bar on the multi-scan button asks a measuring run to pause
    w.onKeyPress("cmdSetupMultiscan", [this](EventArgs& a) { windows::pauseOnSpaceBar(w_, a); });
}

void LifeCycle::load() {
    GlobalStore& g = store();
    RadWindowState& st = w_.state();
    charts::WindowChart::attach(w_, model::App::Radiated);
    // 1. - 3.
    st.RadRowChanged = false;
    if (auto* cover = w_.find("pctCover")) {
        cover->move(cover->left(), cover->top(), 9495, 5490);
        cover->setVisible(true);
    }
    g.ControlsEnabled = kTrue;
    windows::placeAtTopLeft(w_, st.widthCorrected);
    st.FormInitDone = false;
    // 4. the septum distance, the unit and the reference of the display record; the couplings too, so
    // the first activation validates the saved couplings, not the design texts
    const model::DisplaySetting& d = g.RadDisplay;
    if (auto* box = w_.textBox("tbDistance")) box->setText(masked(d.RadDistance, "###0.000"));
    if (auto* box = w_.textBox("tbFwdCoupling")) box->setText(masked(d.FwdCoupling, "##0.0"));
    if (auto* box = w_.textBox("tbRevCoupling")) box->setText(masked(d.RevCoupling, "##0.0"));
    if (auto* vm = w_.option("optdBm", 1)) vm->setValue(d.VmUnitSelected != 0);
    if (auto* dbm = w_.option("optdBm", 0)) dbm->setValue(d.VmUnitSelected == 0);
    if (auto* box = w_.textBox("tbReference")) box->setText(masked(d.RefLevel, "##0.0"));
    // 5. a chosen field unit starts at 10 V/m
    if (d.VmUnitSelected) {
        if (auto* level = w_.combo("cbLimit")) level->setText(QStringLiteral("10"));
        w_.runClick("cbLimit");
    }
    // 6. - 7.
    g.ModulationNames = modulationNameList();
    model::ReleaseInstruments();
    g.MakingTable = kFalse;
    g.RadSettings.MeterKind = 1;
    if (auto* list = w_.combo("cbModName")) {
        list->clear();
        for (const QString& name : g.ModulationNames) list->addItem(name);
    }
    // 8. the drawing in front
    if (auto* config = w_.tabStrip("SSTConfig")) config->setTab(0);
    for (const char* panel : {"pctComponents", "pctGraph", "pctSetupTable"})
        if (auto* c = w_.find(QLatin1String(panel))) c->move(30, 30, 9765, 6195);
    if (auto* drawing = w_.find("frComponents")) {
        drawing->move(0, 0, 9600, 5700);
        drawing->setVisible(true);
    }
    w_.ShowMainPanel(0);
    if (auto* freq = w_.label("lbCurrFreq"))
        if (auto* start = w_.textBox("tbFreqStart")) freq->setCaption(model::fixedDecimal(start->text()));
    // 9. the default settings, found without regard to case
    const QString defaultFile = files::programPath(model::defaultSettingsFile(model::App::Radiated));
    if (QFileInfo::exists(files::resolveNoCase(defaultFile))) {
        g.RadSettingsFile = defaultFile;
        if (RadLoadTestSettings(w_, defaultFile) != 0) {
            MsgBox(QStringLiteral("BAD NAME"), vbCritical, QStringLiteral("OPENING FILE"));
            // the default file that cannot be taken is replaced by the defaults
            RadLoadDefaultSettings(w_, false);
        }
    } else {
        RadLoadDefaultSettings(w_, true);
    }
    // 10. the calibration method, shown only
    const bool constantField = g.RadSettings.CalMethod != 0;
    if (auto* o = w_.option("optMakeMethod", constantField ? 0 : 1)) o->setValue(true);
    // 11. - 12.
    model::LoadInstrumentsFile(files::programPath(model::RadInstrumentsFile));
    for (int i : {0, 1})
        if (auto* frame = w_.frame("frSetupTable", i)) frame->setVisible(false);
    // 13. the logarithmic chart, through the options' own handling
    if (auto* lin = w_.option("optLin")) lin->setValue(false);
    w_.runClick("optLin");
    if (auto* log = w_.option("optLog")) log->setValue(true);
    w_.runClick("optLog");
    // 14. - 15.
    g.RadDisplay.AppKind = 0;
    charts::SetCursorColor(w_, g.RadDisplay.CursorColor);
    charts::SetBreakLineColor(w_, g.RadDisplay.BreakColor);
    charts::HideLinMarkers(w_);
    charts::HideLogMarkers(w_);
    // 16. - 18.
    if (auto* level = w_.combo("cbLimit"))
        for (const char* item : {"1", "3", "10", "30"}) level->addItem(QLatin1String(item));
    g.DdeLinkMode = 2;
    g.SweepFilePath.clear();
    g.SweepFileTitle.clear();
    w_.link().attachTo(driverlink::driverLink(model::App::Radiated));
}

void LifeCycle::activate() {
    GlobalStore& g = store();
    // 1.
    g.ChartUnitKind = 1;
    g.ActiveModule = 0;
    g.SatTestRunning = kFalse;
    g.MainFormActive = kTrue;
    // 2.
    if (w_.state().FormInitDone) return;
    firstActivation();
}

void LifeCycle::firstActivation() {
    GlobalStore& g = store();
    RadWindowState& st = w_.state();
    model::TestSettings& s = g.RadSettings;
    // 3.
    st.FormInitDone = true;
    st.FormReady = false;
    if (auto* item = w_.menu("mnuEnLogUi")) item->setChecked(true);
    // 4. the modulations beyond the fifth are not offered at the start
    if (s.ModIndex < 0 || s.ModIndex > 5) s.ModIndex = 0;
    if (auto* list = w_.combo("cbModName")) list->selectWithoutClick(s.ModIndex);
    // 5. - 6.
    w_.setCaption(QStringLiteral("Tarvo Fendra - Radiated"));
    w_.state().RadFreqValues.fill(-9999);
    // 7. the couplings and the septum distance of the boxes become the run's
    for (const char* box : {"tbFwdCoupling", "tbRevCoupling", "tbDistance"}) w_.runEnter(QLatin1String(box));
    // 8.
    if (auto* main = w_.tabStrip("SSTMain")) main->setTab(1);
    w_.ShowMainPanel(0);
    // 9.
    w_.ApplySettingsToControls();
    charts::SetChartSettings(g.RadDisplay);
    if (auto* chart = charts::WindowChart::of(w_)) {
        chart->SetGraphYScale();
        chart->ChangeFrequency();
    }
    // 10.
    if (auto* cover = w_.find("pctCover")) cover->setVisible(false);
    shell::closeWaitingUi();
    st.FormReady = true;
}

void LifeCycle::deactivate() { store().MainFormActive = kFalse; }

bool LifeCycle::queryUnload() {
    // a list that could not be read stays as it is
    const auto saveList = [] {
        if (model::instruments().unreadableListFile.isEmpty()) model::SaveInstrumentsFile(model::RadInstrumentsFile);
    };
    const bool cancel = windows::closeTestWindow(w_.link(), saveList, RadConfirmExit);
    // closed in the saturation test after a calibration: the window goes once the table is made
    if (!cancel && runcore::closeAfterSaturationTest(w_.run().context())) return true;
    if (!cancel) w_.link().detach();
    return cancel;
}

void LifeCycle::fileMenu(int index) {
    auto* chart = charts::WindowChart::of(w_);
    switch (FileItem(index)) {
        case FileItem::Open: w_.settingsFiles().open(); break;
        case FileItem::Save: w_.mnuSaveSetting(); break;
        case FileItem::SaveAs: w_.settingsFiles().saveAs(); break;
        case FileItem::SaveSweep:
            if (chart) chart->SaveSweepFile();
            break;
        case FileItem::LoadSweep:
            if (chart) chart->LoadSweepFile();
            break;
        case FileItem::Exit: closeWindow(w_); break;
    }
}

}  // namespace tarvo::radiated
