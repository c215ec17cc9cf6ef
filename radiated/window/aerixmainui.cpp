/*
 * Builds the radiated main window and passes its public methods on to the objects and panel
 * functions that do the work. The constructor lays out the form, creates the parts on top of it,
 * registers the methods that can be called by name, then creates the run, attaches it and gives it
 * to the driver link before loading the form. A call can arrive directly, by name with a list of
 * variants, or from the run through a small adapter, and ends in the same window method. Parts
 * reach each other through the window they are given.
 */
#include "radiated/window/aerixmainui.h"

#include "radiated/panel/radpanel.h"
#include "radiated/run/radiatedrun.h"
#include "radiated/window/parts.h"
#include "radiated/window/radlayout.h"
#include "shell/appwindows.h"
#include "windows/namedmethods.h"
#include "windows/readouts.h"

namespace tarvo::radiated {

namespace {

// The window's methods the run calls.
class WindowCalls final : public RadWindowCalls {
public:
    // Keeps only a reference. The window owns this object through runCalls_, so the reference
    // stays valid for as long as the adapter exists.
    explicit WindowCalls(AerixMainUi& w) : w_(w) {}
    bool loadTableFile(bool showDialog) override { return w_.loadTableFile(showDialog); }
    void SetNorma(int option) override { w_.SetNorma(option); }
    void ShowMainPanel(int panel) override { w_.ShowMainPanel(panel); }
    void InitMakeSetupGrid() override { w_.InitMakeSetupGrid(); }
    void ReloadMakeSetupGrid() override { w_.ReloadMakeSetupGrid(); }
    void SetPosGridsTable(int layout) override { w_.SetPosGridsTable(layout); }
    void SaveDefaultSettings() override { w_.SaveDefaultSettings(); }

private:
    AerixMainUi& w_;
};

}  // namespace

AerixMainUi::AerixMainUi(QWidget* parent)
    : Form(shell::appWindowName(model::App::Radiated), parent), link_(model::App::Radiated, *this) {
    setCaption(QStringLiteral(" Radiated"));
    // The controls have to exist before the parts below are made: Fields and BreakPoints, for
    // example, attach their handlers to the window in their constructors.
    build(aerixWindowTable());
    windows::keepReadOutsReadable(*this);
    setClientSizeTwips(kRadDesignWidth, kRadDesignHeight);
    components_ = std::make_unique<Components>(*this);
    tableGrids_ = std::make_unique<TableGrids>(*this);
    // The handlers that Fields attaches use run() only when a box loses focus, so it does no harm
    // that run_ is still null here.
    fields_ = std::make_unique<Fields>(*this);
    presets_ = std::make_unique<Presets>(*this);
    breakPoints_ = std::make_unique<BreakPoints>(*this);
    instrumentGrids_ = std::make_unique<InstrumentGrids>(*this);
    tableEditor_ = std::make_unique<TableEditor>(*this);
    settingsFiles_ = std::make_unique<SettingsFiles>(*this);
    panels_ = std::make_unique<Panels>(*this);
    lifeCycle_ = std::make_unique<LifeCycle>(*this);
    registerMethods();
    // The run takes the adapter by reference, so the adapter is made first. It is also declared
    // before run_, which means it is destroyed after it.
    runCalls_ = std::make_unique<WindowCalls>(*this);
    run_ = std::make_unique<RadRun>(*this, *runCalls_);
    run_->attach();
    // The link gets a plain pointer; run_ keeps the ownership.
    link_.setRun(run_.get());
    // Loading comes last, so whatever it triggers finds the parts, the named methods and the run
    // in place.
    load();
}

// The body runs before the members are destroyed, so the link lets go of the run while it still
// exists. link_ is declared ahead of run_ and outlives it; without this it would be left holding a
// pointer to a deleted run.
AerixMainUi::~AerixMainUi() { link_.setRun(nullptr); }

// Arguments are read with value(i), which gives an invalid variant past the end of the list, and
// that converts to false, 0 or an empty string. A short list therefore does not fail: SetDoneDot
// called with just 4 runs as current 4, positions 0.
void AerixMainUi::registerMethods() {
    using windows::registerAction;
    // Registered directly and not as an action because the caller gets the bool back.
    registerMethod(QStringLiteral("loadTableFile"),
                   [this](const QVariantList& a) { return QVariant(loadTableFile(a.value(0).toBool())); });
    registerAction(*this, "initComponentsGrid", [this](const QVariantList&) { initComponentsGrid(); });
    registerAction(*this, "mnuSaveSetting", [this](const QVariantList&) { mnuSaveSetting(); });
    registerAction(*this, "SetPosGridsTable", [this](const QVariantList& a) { SetPosGridsTable(a.value(0).toInt()); });
    registerAction(*this, "InitMakeSetupGrid", [this](const QVariantList&) { InitMakeSetupGrid(); });
    registerAction(*this, "ReloadMakeSetupGrid", [this](const QVariantList&) { ReloadMakeSetupGrid(); });
    registerAction(*this, "SetNorma", [this](const QVariantList& a) { SetNorma(a.value(0).toInt()); });
    // The caption comes first and the model second. With the model left out, the empty text hides
    // the meter pictures while the caption is still written.
    registerAction(*this, "ShowFieldMeter",
                   [this](const QVariantList& a) { ShowFieldMeter(a.value(0).toString(), a.value(1).toString()); });
    registerAction(*this, "ShowGenerator", [this](const QVariantList& a) { ShowGenerator(a.value(0).toString()); });
    // No argument means an empty name, which ShowPowerMeter takes as the request to show the whole
    // power-meter drawing.
    registerAction(*this, "ShowPowerMeter", [this](const QVariantList& a) { ShowPowerMeter(a.value(0).toString()); });
    registerAction(*this, "ShowForwardPM", [this](const QVariantList& a) { ShowForwardPM(a.value(0).toBool()); });
    registerAction(*this, "ShowReversePM", [this](const QVariantList& a) { ShowReversePM(a.value(0).toBool()); });
    registerAction(*this, "RadShowScanParameters", [this](const QVariantList&) { RadShowScanParameters(); });
    registerAction(*this, "InitGridEUT", [this](const QVariantList& a) { InitGridEUT(a.value(0).toInt()); });
    registerAction(*this, "ResetDot", [this](const QVariantList& a) { ResetDot(a.value(0).toInt()); });
    registerAction(*this, "SetLoadedDot",
                   [this](const QVariantList& a) { SetLoadedDot(a.value(0).toInt(), a.value(1).toInt()); });
    registerAction(*this, "SetDoneDot",
                   [this](const QVariantList& a) { SetDoneDot(a.value(0).toInt(), a.value(1).toInt()); });
    registerAction(*this, "SetDots",
                   [this](const QVariantList& a) { SetDots(a.value(0).toInt(), a.value(1).toInt()); });
}

bool AerixMainUi::loadTableFile(bool browse) { return tableEditor_->loadTableFile(browse); }
void AerixMainUi::initComponentsGrid() { instrumentGrids_->initComponentsGrid(); }
void AerixMainUi::mnuSaveSetting() { settingsFiles_->mnuSaveSetting(); }
void AerixMainUi::SetPosGridsTable(qint32 mode) { tableGrids_->SetPosGridsTable(mode); }
void AerixMainUi::InitMakeSetupGrid() { tableGrids_->InitMakeSetupGrid(); }
void AerixMainUi::ReloadMakeSetupGrid() { tableGrids_->ReloadMakeSetupGrid(); }
void AerixMainUi::SetNorma(qint32 positionsOption) { presets_->SetNorma(positionsOption); }
void AerixMainUi::ShowFieldMeter(const QString& caption, const QString& model) {
    components_->ShowFieldMeter(caption, model);
}
void AerixMainUi::ShowGenerator(const QString& name) { components_->ShowGenerator(name); }
void AerixMainUi::ShowPowerMeter(const QString& name) { components_->ShowPowerMeter(name); }
void AerixMainUi::ShowForwardPM(bool visible) { components_->ShowForwardPM(visible); }
void AerixMainUi::ShowReversePM(bool visible) { components_->ShowReversePM(visible); }
// The namespace has to be spelled out here and in the dot methods below: inside the class the
// plain name finds the member of the same name, which does not take the window as an argument.
void AerixMainUi::RadShowScanParameters() { radiated::RadShowScanParameters(*this); }
void AerixMainUi::InitGridEUT(int positions) { radiated::InitGridEUT(*this, positions); }
void AerixMainUi::ResetDot(int positions) { radiated::ResetDot(*this, positions); }
void AerixMainUi::SetLoadedDot(int current, int positions) { radiated::SetLoadedDot(*this, current, positions); }
void AerixMainUi::SetDoneDot(int current, int positions) { radiated::SetDoneDot(*this, current, positions); }
void AerixMainUi::SetDots(int current, int positions) { radiated::SetDots(*this, current, positions); }
void AerixMainUi::SaveDefaultSettings() { settingsFiles_->SaveDefaultSettings(); }
void AerixMainUi::ApplySettingsToControls() { settingsFiles_->ApplySettingsToControls(); }
void AerixMainUi::ShowBreakPoints() { breakPoints_->ShowBreakPoints(); }
void AerixMainUi::ShowMainPanel(int panel) { panels_->ShowMainPanel(panel); }
void AerixMainUi::FillTableGrid(double levelColumnWidth) { tableGrids_->FillTableGrid(levelColumnWidth); }
void AerixMainUi::SetUpTable() { tableEditor_->SetUpTable(); }

Form* makeRadiatedWindow(QWidget* parent) { return new AerixMainUi(parent); }

}  // namespace tarvo::radiated
