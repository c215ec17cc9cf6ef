// How the conducted window comes to life and goes away.
#include "conducted/panel/condpanel.h"
#include "conducted/run/conductedrun.h"
#include "conducted/window/condchart.h"
#include "conducted/window/parts.h"
#include "conducted/window/wirixmainui.h"
#include "dialogs/cpmode.h"
#include "dialogs/multiscan.h"
#include "driverlink/procedures.h"
#include "model/instrumentlist.h"
#include "model/numtext.h"
#include "model/settingsload.h"
#include "model/textfiles.h"
#include "platform/files/programfolder.h"
#include "runcore/saturationstage.h"
#include "shell/appwindows.h"
#include "shell/launcher.h"
#include "shell/progresswindow.h"
#include "store/store.h"
#include "windows/boxtext.h"
#include "windows/closing.h"
#include "windows/opening.h"
#include "windows/settingsfiles.h"

#include <QFileInfo>

namespace tarvo::conducted {

namespace {

const QString kInstrumentList = QStringLiteral("\\Var\\CondInstrumentsData.asc");

}  // namespace

// A single shared set of dialog openers, handed out by reference so that an entry can be replaced.
// The click handlers test each entry first, so an empty one simply opens nothing.
CondWindowDialogs& condWindowDialogs() {
    static CondWindowDialogs dialogs{
        .showMultiScan = [](WirixMainUi&) { setup::showMultiScanDialog(model::App::Conducted); },
        .showCPMode = [](WirixMainUi&) { setup::showCPModeDialog(); },
    };
    return dialogs;
}

LifeCycle::LifeCycle(WirixMainUi& w) : w_(w) {
    w.onLoad([this] { load(); });
    w.onActivate([this] { activate(); });
    w.onDeactivate([this] { deactivate(); });
    w.onQueryUnload([this](bool& cancel, int) { cancel = queryUnload(); });
    // Closes the parent widget when there is one, since closing just the inner window would leave
    // its frame standing. The lambda is copied into both the button and the menu handler.
    auto exit = [this] {
        QWidget* frame = w_.parentWidget() ? w_.parentWidget() : &w_;
        frame->close();
    };
    w.onClick("cmdExit", [exit](int) { exit(); });
    w.onClick("mnuExit", [exit] { exit(); });
    w.onClick("mnuEutMonitoring", [] { shell::showEutMonitoringOf(model::App::Conducted); });
    w.onClick("cmdLimitsSetup", [this] {
        if (condWindowDialogs().showCPMode) condWindowDialogs().showCPMode(w_);
    });
    w.onClick("cmdSetupMultiscan", [this] {
        if (condWindowDialogs().showMultiScan) condWindowDialogs().showMultiScan(w_);
    });
    // the space bar asks a measuring run to pause, wherever the focus is
    w.setKeyPreview(true);
    w.onWindowKeyPress([this](EventArgs& a) { windows::pauseOnSpaceBar(w_, a); });
}

// Puts the controls and the shared store into their starting state. Settings and instruments are
// not read yet: clearing FormInitDone makes the next activation do that through firstActivation.
void LifeCycle::load() {
    GlobalStore& g = store();
    CondWindowState& st = w_.state();
    // 1. at the top left, widened once by the launcher's width correction for this opening
    windows::placeAtTopLeft(w_, st.widthCorrected);
    // 2.
    g.SettingsExt = QStringLiteral("TSC");
    g.RunMsgTitle.clear();  // the radiated scan panel's standard is no title of a conducted box
    g.TableExt = model::CondTableExt;
    st.TraceBreakPending = false;
    w_.run().state().CurrentDivisor = 1.0f;
    // 3. a chosen voltage unit starts at 10 V
    if (g.CondDisplay.VmUnitSelected) {
        // The text is set first and the lost-focus handler then run by hand, so that the 10 is
        // taken over in the same way as a typed level.
        if (auto* level = w_.combo("cbLimit")) level->setText(QStringLiteral("10"));
        w_.runLostFocus("cbLimit");
    }
    // 4.
    st.FormInitDone = false;
    g.ModulationNames = modulationNameList();
    // 5.
    model::ReleaseInstruments();
    // mainTabChanged tests this flag, and with it off a change to tab 1 resets the table options
    // and frames.
    g.MakingTable = kFalse;
    // 6. - 7. the drawing in front
    if (auto* config = w_.tabStrip("SSTConfig")) config->setTab(0);
    // All three panels get the same rectangle, so the show call below swaps one for another in
    // place.
    for (const char* panel : {"pctComponents", "pctGraph", "pctSetupTable"})
        if (auto* c = w_.find(QLatin1String(panel))) c->move(30, 30, 9765, 6195);
    if (auto* drawing = w_.find("frComponents")) {
        drawing->move(0, 0, 9600, 5700);
        drawing->setVisible(true);
    }
    w_.panels().show(true, false, false);
    // 8.
    if (auto* freq = w_.label("lbCurrFreq"))
        if (auto* start = w_.textBox("tbFreqStart")) freq->setCaption(model::fixedDecimal(start->text()));
    // 9.
    for (int i : {0, 1})
        if (auto* frame = w_.frame("frSetupTable", i)) frame->setVisible(false);
    // 10. the logarithmic chart, without the options' own handling
    if (auto* lin = w_.option("optLin")) lin->setValue(false);
    if (auto* log = w_.option("optLog")) log->setValue(true);
    // 11. - 12.
    g.CondDisplay.AppKind = 1;
    w_.chart().attach();
    w_.chart().SetCursorColor(g.CondDisplay.CursorColor);
    w_.chart().SetBreakLineColor(g.CondDisplay.BreakColor);
    w_.chart().HideMarkers();
    // 13.
    if (auto* level = w_.combo("cbLimit"))
        for (const char* item : {"1", "3", "10", "30"}) level->addItem(QLatin1String(item));
    // 14. - 16.
    g.SweepFilePath.clear();
    g.SweepFileTitle.clear();
    g.DdeLinkMode = 2;
    model::ClearDebugLog();
    // Ties the window to the conducted driver link; queryUnload undoes it once the window may
    // really go.
    w_.link().attachTo(driverlink::cond());
}

// Runs each time the window comes to the front. It marks conducted as the active module, and only
// the first time after load does it go on to read files.
void LifeCycle::activate() {
    GlobalStore& g = store();
    // a run in progress keeps its flag: only an idle window forgets it
    if (!w_.link().run().isRunOn()) w_.run().state().CondTestRunning = false;
    g.ActiveModule = 1;
    g.MainFormActive = kTrue;
    if (w_.state().FormInitDone) return;
    firstActivation();
}

void LifeCycle::loadSettingsFile(const QString& path) {
    windows::loadSettingsFile(model::App::Conducted, path);
    // The check box takes its state from the settings just loaded, so it must come after the load
    // and before the multiscan mode is applied.
    if (auto* multi = w_.check("optMultiscan")) multi->setValue(store().CondSettings.MultiScan ? 1 : 0);
    w_.CondApplyMultiscanMode();
}

void LifeCycle::firstActivation() {
    GlobalStore& g = store();
    CondWindowState& st = w_.state();
    // Set before the work starts, so that another activation arriving while files load does not
    // begin it again. FormReady stays false until the last line, which tells the two stages apart:
    // begun, and finished.
    st.FormInitDone = true;
    st.FormReady = false;
    if (auto* main = w_.tabStrip("SSTMain")) main->setTab(1);
    if (auto* config = w_.tabStrip("SSTConfig")) config->setTab(0);
    if (auto* coupling = w_.option("optCond", g.CondDisplay.PresetOption)) coupling->setValue(true);
    // the default settings file, found without regard to case; created from the defaults when missing
    const QString defaultFile = files::programPath(model::defaultSettingsFile(model::App::Conducted));
    if (QFileInfo::exists(defaultFile)) {
        // The path is noted only when the file exists; the other branch works from defaults and
        // leaves CondSettingsFile alone.
        g.CondSettingsFile = defaultFile;
        loadSettingsFile(defaultFile);
    } else {
        windows::loadDefaultSettings(model::App::Conducted, model::DefaultsFile::LoadIfPresent);
        w_.CondShowScanParameters();
    }
    // load released the instruments, so the list is read afresh here.
    model::LoadInstrumentsFile(files::programPath(kInstrumentList));
    // The option is set and its click handler then run explicitly, so that the effects of choosing
    // it take place as well.
    if (g.CondDisplay.condOption() == model::CondMethodOption::Iec61000_4_6) {
        if (auto* iec = w_.option("optCond06")) iec->setValue(true);
        w_.runClick("optCond06");
    }
    // A missing level box counts as level 0. The same level feeds both range lists, and the
    // current span is read from its box only after they are set.
    const float level = w_.combo("cbLimit") ? windows::readNumber(w_.combo("cbLimit")->text()) : 0;
    w_.chart().SetARangeList(level);
    w_.chart().SetLevelRangeList(level);
    if (auto* range = w_.combo("cbARange")) {
        const float span = model::ParseUnitValue(range->text());
        if (span > 0) {  // a span of 0 would flatten the current axis
            // The span is stored as a number and the box rewritten from it, so the text takes the
            // standard label form whatever was there before.
            g.CondDisplay.ASpan = span;
            range->setText(model::RangeLabelOf(span) + QStringLiteral("A"));
        }
    }
    // The two options are always set as opposites: a non-zero EnvImpedance selects entry 0, and
    // zero selects entry 1.
    if (auto* imp150 = w_.option("optEnvImp", 0)) imp150->setValue(g.CondSettings.EnvImpedance != 0);
    if (auto* imp50 = w_.option("optEnvImp", 1)) imp50->setValue(g.CondSettings.EnvImpedance == 0);
    w_.ApplySettings();
    w_.chart().SetChartSettings(g.CondDisplay);
    // The cover is taken away and the waiting window closed only after settings, instruments and
    // chart are in place, so the half-filled controls stay behind it until then.
    if (auto* cover = w_.find("pctCover")) cover->setVisible(false);
    shell::closeWaitingUi();
    st.FormReady = true;
}

// Clears just the active flag. FormInitDone stays set, so coming back to the window does not load
// the files again.
void LifeCycle::deactivate() { store().MainFormActive = kFalse; }

// Returns true to keep the window open. The list-saving step is handed to closeTestWindow as a
// callback and does nothing if the list file could not be read, so that file is not overwritten.
bool LifeCycle::queryUnload() {
    // a list that could not be read stays as it is
    const auto saveList = [] {
        if (model::instruments().unreadableListFile.isEmpty()) model::SaveInstrumentsFile(kInstrumentList);
    };
    const bool cancel = windows::closeTestWindow(w_.link(), saveList, CondConfirmExit);
    // closed in the saturation test after a calibration: the window goes once the table is made
    if (!cancel && runcore::closeAfterSaturationTest(w_.run().context())) return true;
    // Detaching happens only when the window really closes. Both a cancelled close and the wait
    // for the saturation test keep the link, which the window still needs.
    if (!cancel) w_.link().detach();
    return cancel;
}

}  // namespace tarvo::conducted
