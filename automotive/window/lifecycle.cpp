// The automotive window from its creation to its closing: load, the first activation that completes
// the window (default settings, instrument list, current limit), later activations and deactivations,
// and the close with its exit question.
#include "automotive/panel/autopanel.h"
#include "automotive/run/autorun.h"
#include "automotive/window/parts.h"
#include "automotive/window/vurizormainui.h"
#include "automotive/window/windowtable.h"
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "driverlink/driverlink.h"
#include "model/instrumentlist.h"
#include "model/levelling.h"
#include "model/limitrecord.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "model/settingsload.h"
#include "platform/files/programfolder.h"
#include "shell/appwindows.h"
#include "shell/launcher.h"
#include "shell/progresswindow.h"
#include "store/store.h"
#include "windows/closing.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPainter>

namespace tarvo::automotive {


// The result of Form_QueryUnload is written straight to cancel, so true keeps the window open.
LifeCycle::LifeCycle(VurizorMainUi& w) : w_(w) {
    w_.onLoad([this] { Form_Load(); });
    w_.onActivate([this] { Form_Activate(); });
    w_.onDeactivate([this] { Form_Deactivate(); });
    w_.onQueryUnload([this](bool& cancel, int) { cancel = Form_QueryUnload(); });
    w_.onClick(QStringLiteral("cmdExit"), [this](int) { ExitWindow(); });
    w_.onClick(QStringLiteral("mnuEutMonitoring"), [] { shell::showEutMonitoringOf(model::App::Automotive); });
}

// Prepares only what needs no settings file. formLoading stays true and the cover stays over the
// drawing until firstActivation has loaded the settings, instruments and limit.
void LifeCycle::Form_Load() {
    GlobalStore& g = store();
    auto* cover = w_.canvas(QStringLiteral("pctCover"));
    cover->setHeight(5880);
    cover->setWidth(9480);
    cover->setVisible(true);
    w_.state().formLoading = true;
    w_.moveTwips(0, 0);
    g.SettingsExt = QStringLiteral("TSA");
    g.TableExt = model::AutoStripTableExt;
    g.AutoUnitFactor = 1.0f;
    // Cleared here so that the next Form_Activate runs firstActivation again for a newly loaded
    // window.
    w_.state().windowActivated = false;
    g.DdeLinkMode = 2;
    g.ModulationNames = automotiveModulationNames();
    model::ReleaseInstruments();
    g.CurrentProbeRun = kFalse;
    g.MakingTable = kFalse;
    auto* modulations = w_.combo(QStringLiteral("cbModName"));
    // Emptied before filling, so a second load does not list the names twice.
    modulations->clear();
    for (const QString& name : g.ModulationNames) modulations->addItem(name);
    w_.frame(QStringLiteral("frSettingsDisplay"), 5)->setVisible(false);
    w_.tabStrip(QStringLiteral("SSTConfig"))->setTab(0);
    struct Place {
        const char* name;
        double left, top, width, height;
        bool visible;
    };
    // pctComponents, pctGraph and pctSetupTable share one rectangle, so only one of them may be
    // visible; the window starts with the drawing. Each name must match a control on the form,
    // since the loop uses the result of find directly.
    const Place places[] = {{"pctComponents", 30, 30, 9765, 6195, true},
                            {"frComponents", 0, 0, 9600, 5700, true},
                            {"pctGraph", 30, 30, 9765, 6195, false},
                            {"pctSetupTable", 30, 30, 9765, 6195, false}};
    for (const Place& p : places) {
        forms::Control* c = w_.find(QLatin1String(p.name));
        c->move(p.left, p.top, p.width, p.height);
        c->setVisible(p.visible);
    }
    w_.label(QStringLiteral("lbCurrFreq"))
        ->setCaption(model::fixedDecimal(w_.textBox(QStringLiteral("tbFreqStart"))->text()));
    w_.frame(QStringLiteral("frSetupTable"), 0)->setVisible(false);
    w_.frame(QStringLiteral("frSetupTable"), 1)->setVisible(false);
    w_.option(QStringLiteral("optLin"))->setValue(false);
    w_.option(QStringLiteral("optLog"))->setValue(true);
    g.AutoDisplay.AppKind = 2;
    // The chart handlers join the window here; attaching forgets another window's sweep file.
    charts::WindowChart::attach(w_, model::App::Automotive);
    g.SweepFilePath.clear();
    g.SweepFileTitle.clear();
    charts::SetCursorColor(w_, g.AutoDisplay.CursorColor);
    charts::SetBreakLineColor(w_, g.AutoDisplay.BreakColor);
    charts::HideLogMarkers(w_);
    charts::HideLinMarkers(w_);
    auto* limits = w_.combo(QStringLiteral("cbLimit"));
    for (const char* level : {"30", "50", "100", "150", "200"}) limits->addItem(QString::fromLatin1(level));
}

// Runs on each activation, because the chart quantity, active module and focus flag sit in the
// shared store and must describe this window again. Form_Deactivate clears the flag.
void LifeCycle::Form_Activate() {
    GlobalStore& g = store();
    g.ChartUnitKind = TestMethods::chartUnitKindOf(g.TestMethod);  // the chart's quantity is the method's
    g.ActiveModule = 2;
    g.MainFormActive = kTrue;
    if (!w_.state().windowActivated) firstActivation();
}

// The order matters: the settings are loaded first, since they name the limit; the limit and
// current axis follow; then the settings are applied to the finished window.
void LifeCycle::firstActivation() {
    GlobalStore& g = store();
    // Set before the work begins, so that another activation arriving in the meantime does not
    // start it a second time.
    w_.state().windowActivated = true;
    w_.tabStrip(QStringLiteral("SSTMain"))->setTab(1);
    w_.tabStrip(QStringLiteral("SSTConfig"))->setTab(0);
    // A preset without a matching option button leaves the method as it is.
    if (auto* method = w_.option(QStringLiteral("optVurizor"), g.AutoDisplay.PresetOption)) {
        method->setValue(true);
        w_.optVurizorClick(g.AutoDisplay.PresetOption);
    }

    // default settings: the default file, made from the defaults when it is missing
    const QString defaultFile = files::programPath(model::defaultSettingsFile(model::App::Automotive));
    // A folder with that name counts as missing too, because isFile is true only for files.
    if (!QFileInfo(defaultFile).isFile())
        AutoLoadDefaultSettings(w_, true, w_.isRunOn());
    else
        AutoLoadTestSettings(w_, defaultFile, w_.isRunOn());

    model::LoadInstrumentsFile(files::programPath(model::AutoInstrumentsFile));
    takeSettingsLimit();

    // Cleared before ApplySettings, so code that checks the flag treats the window as loaded from
    // that call on.
    w_.state().formLoading = false;
    charts::SetChartSettings(g.AutoDisplay);
    w_.settingsFiles().ApplySettings();
    // Uncovered only now, so the drawing first appears with the settings already applied.
    w_.canvas(QStringLiteral("pctCover"))->setVisible(false);
    shell::closeWaitingUi();
}

// Fills LimitData from the limit file named in the settings and derives the current axis from it,
// so the settings must be loaded first.
void LifeCycle::takeSettingsLimit() {
    GlobalStore& g = store();
    // the current limit the settings name, or the default limit
    QString name = g.AutoSettings.LimitFile.value();
    // QString::trimmed strips white space but not null characters. Without this, a name made up of
    // nulls alone would not count as empty and would miss the "Default" fallback.
    name.remove(QChar(0));
    if (name.trimmed().isEmpty()) name = QStringLiteral("Default");
    g.AutoSettings.LimitFile.set(name);
    const QString limitFile = model::limitFilePath(name);
    // The name is tested first, and && stops there, so a rejected name is neither looked up on
    // disk nor loaded.
    if (model::isSafeFileStem(name) && QFileInfo(limitFile).isFile())
        model::LoadLimitFile(limitFile, g.LimitData);
    else {
        // A rejected name is reported, while a missing file is passed over without a message. Both
        // end with SetDefaultLimit, which replaces the limit but keeps its tolerance and tolerance
        // position.
        if (!model::isSafeFileStem(name)) model::showBadName(QStringLiteral("Limit"), name.trimmed());
        w_.SetDefaultLimit();
    }
    // The name is read back and cleaned of nulls again before it is stored and shown, so the text
    // box gets a plain, trimmed name.
    name = g.AutoSettings.LimitFile.value();
    name.remove(QChar(0));
    g.AutoSettings.LimitFile.set(name);
    w_.textBox(QStringLiteral("tbLimit"))->setText(name.trimmed());

    // the current axis from the limit's highest current
    w_.SetARangeList(g.LimitData.MaxLevel / 1000);
    auto* range = w_.combo(QStringLiteral("cbARange"));
    // The span comes from the text the combo box shows, so the range list must be built
    // beforehand. The text is then rewritten from the parsed value, which keeps the label and
    // ASpan in step.
    g.AutoDisplay.ASpan = model::ParseUnitValue(range->text());
    range->setText(model::RangeLabelOf(g.AutoDisplay.ASpan) + QLatin1Char('A'));
}

void LifeCycle::Form_Deactivate() { store().MainFormActive = kFalse; }

// The instrument list is handed over as a save action rather than saved here, so closeTestWindow
// controls that step along with the exit question.
bool LifeCycle::Form_QueryUnload() {
    return windows::closeTestWindow(
        w_.link(), [] { model::SaveInstrumentsFile(model::AutoInstrumentsFile); }, AutoConfirmExit);
}

void LifeCycle::ExitWindow() {
    // A window inside the launcher closes with its frame; the close request reaches this window first.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(w_.parentWidget()))
        frame->close();
    else
        w_.close();
}

}  // namespace tarvo::automotive
