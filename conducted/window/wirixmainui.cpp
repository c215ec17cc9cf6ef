/*
 * Builds the conducted main window, gives each job to a part object and joins the window to its
 * run and its driver link. Calls reach it in three ways: directly, by name through the methods
 * registered at construction, and from the run through WindowCalls. They end in the same short
 * forwarding methods, which pass them on to the part that does the work. The parts and the run
 * hold on to this window, so the controls are built before them and the link lets go of the run
 * before the run is destroyed.
 */
#include "conducted/window/wirixmainui.h"

#include "conducted/panel/condpanel.h"
#include "conducted/run/conductedrun.h"
#include "conducted/window/condchart.h"
#include "conducted/window/parts.h"
#include "shell/appwindows.h"
#include "windows/condlayout.h"
#include "windows/namedmethods.h"
#include "windows/readouts.h"

namespace tarvo::conducted {

namespace {

// The window's methods the run calls.
class WindowCalls final : public CondWindowCalls {
public:
    // Keeps only a reference: the window owns this object through runCalls_, so the reference
    // holds for as long as the object lives.
    explicit WindowCalls(WirixMainUi& w) : w_(w) {}
    bool loadTableFile(bool showDialog) override { return w_.loadTableFile(showDialog); }
    void SaveDefaultSettings() override { w_.SaveDefaultSettings(); }
    void setDWell2StepEnabled(bool enable) override { w_.setDWell2StepEnabled(enable); }
    void ShowMainPanel(int panel) override { w_.ShowMainPanel(panel); }
    void SetPosGridsTable(int layout) override { w_.SetPosGridsTable(layout); }
    // The width is passed on as given, so the window's own default of 1500 plays no part in a call
    // that comes this way.
    void FillMakeTableGrid(double levelColumnWidth) override { w_.FillMakeTableGrid(levelColumnWidth); }

private:
    WirixMainUi& w_;
};

}  // namespace

// The order matters. The control table is built first because the parts are made on a window that
// has its controls, and load() comes last so that whatever it sets off finds the parts, the run
// and the named methods in place.
WirixMainUi::WirixMainUi(QWidget* parent)
    : Form(shell::appWindowName(model::App::Conducted), parent), link_(model::App::Conducted, *this) {
    setCaption(QStringLiteral(" Conducted"));
    build(windows::conductedWindowTable());
    windows::keepReadOutsReadable(*this);
    setClientSizeTwips(windows::kCondDesignWidth, windows::kCondDesignHeight);
    chart_ = std::make_unique<CondChart>(*this);
    diagrams_ = std::make_unique<Diagrams>(*this);
    tableGrids_ = std::make_unique<TableGrids>(*this);
    fields_ = std::make_unique<Fields>(*this);
    options_ = std::make_unique<Options>(*this);
    breakPoints_ = std::make_unique<BreakPoints>(*this);
    instrumentGrids_ = std::make_unique<InstrumentGrids>(*this);
    tableEditor_ = std::make_unique<TableEditor>(*this);
    settingsFiles_ = std::make_unique<SettingsFiles>(*this);
    panels_ = std::make_unique<Panels>(*this);
    lifeCycle_ = std::make_unique<LifeCycle>(*this);
    runCalls_ = std::make_unique<WindowCalls>(*this);
    // The run is given a reference to runCalls_, so that is made first. Members are destroyed in
    // reverse order of declaration, so run_ also goes before runCalls_ and the parts.
    run_ = std::make_unique<ConductedRun>(*this, *runCalls_);
    // Attached before the link learns of it, so the link is never given a run that has no handlers
    // yet.
    run_->attach();
    link_.setRun(run_.get());
    registerMethods();
    load();
}

// link_ is declared before run_ and so outlives it; without this reset it would keep a pointer to
// a destroyed run until its own destruction.
WirixMainUi::~WirixMainUi() { link_.setRun(nullptr); }

// Arguments are read with value(0), which gives an invalid QVariant for an empty list: a call
// without arguments then means false or 0, so loadTableFile shows no file dialog and
// SetPosGridsTable gets layout 0.
void WirixMainUi::registerMethods() {
    using windows::registerAction;
    registerMethod(QStringLiteral("loadTableFile"),
                   [this](const QVariantList& a) { return QVariant(loadTableFile(a.value(0).toBool())); });
    registerAction(*this, "initComponentsGrid", [this](const QVariantList&) { initComponentsGrid(); });
    registerAction(*this, "initDevCPGrid", [this](const QVariantList&) { initDevCPGrid(); });
    registerAction(*this, "SaveSettings", [this](const QVariantList&) { SaveSettings(); });
    registerAction(*this, "setDWell2StepEnabled",
                   [this](const QVariantList& a) { setDWell2StepEnabled(a.value(0).toBool()); });
    registerAction(*this, "SetPosGridsTable", [this](const QVariantList& a) { SetPosGridsTable(a.value(0).toInt()); });
    // the multi-scan dialog and the chart's axis options refresh the scan panel by name
    registerAction(*this, "CondShowScanParameters", [this](const QVariantList&) { CondShowScanParameters(); });
    registerAction(*this, "SetUpTable", [this](const QVariantList&) { SetUpTable(*this); });
    registerAction(*this, "InitMakeSetupGrid", [this](const QVariantList&) { InitMakeSetupGrid(); });
}

bool WirixMainUi::loadTableFile(bool browse) { return tableEditor_->loadTableFile(browse); }
void WirixMainUi::initComponentsGrid() { instrumentGrids_->initComponentsGrid(); }
void WirixMainUi::initDevCPGrid() { instrumentGrids_->initDevCPGrid(); }
void WirixMainUi::SaveSettings() { settingsFiles_->SaveSettings(); }
void WirixMainUi::setDWell2StepEnabled(bool enable) { options_->setDWell2StepEnabled(enable); }
void WirixMainUi::SetPosGridsTable(qint32 mode) { tableGrids_->SetPosGridsTable(mode); }
void WirixMainUi::InitMakeSetupGrid() { tableGrids_->InitMakeSetupGrid(); }
void WirixMainUi::SaveDefaultSettings() { settingsFiles_->SaveDefaultSettings(); }
void WirixMainUi::ShowBreakPoints() { breakPoints_->ShowBreakPoints(); }
void WirixMainUi::ApplySettings() { settingsFiles_->ApplySettings(); }
void WirixMainUi::SetTestType(qint32 testType) { options_->SetTestType(testType); }
void WirixMainUi::FillMakeTableGrid(double levelColumnWidth) { tableGrids_->FillMakeTableGrid(levelColumnWidth); }

// The flags go to the panels in the order components, set-up table, chart, so the last two are
// swapped against the panel numbers: panel 1 becomes show(false, false, true).
void WirixMainUi::ShowMainPanel(int panel) {
    if (panel >= 0 && panel <= 2) panels_->show(panel == 0, panel == 2, panel == 1);
}
void WirixMainUi::CondShowScanParameters() {
    // The namespace must be written out, as the plain name would find this method and hide the
    // free function. run_ is still empty while the constructor makes the parts; row 0 and "not
    // running" stand in for it then.
    conducted::CondShowScanParameters(*this, run_ ? run_->state().CondScanRow : 0, run_ && run_->isRunOn());
}
void WirixMainUi::CondApplyMultiscanMode() {
    conducted::CondApplyMultiscanMode(*this, run_ ? run_->state().CondScanRow : 0, run_ && run_->isRunOn());
}

// The three name displays look their label up at each call and do nothing when the window has none
// of that name.
void WirixMainUi::ShowDevice(const QString& name) {
    if (auto* l = label("lbDevName")) l->setCaption(name);
}
void WirixMainUi::ShowCurrentProbe(const QString& name) {
    if (auto* l = label("lbCPName")) l->setCaption(name);
}
void WirixMainUi::ShowGenerator(const QString& name) {
    if (auto* l = label("lbGenName")) l->setCaption(name);
}

Form* makeConductedWindow(QWidget* parent) { return new WirixMainUi(parent); }

}  // namespace tarvo::conducted
