// The automotive window itself: it builds its form, owns its state and its driver link's view, makes
// its parts and its run, registers its public methods by name and forwards them to the parts.
#include "automotive/window/vurizormainui.h"

#include "automotive/panel/autopanel.h"
#include "automotive/run/autorun.h"
#include "automotive/window/parts.h"
#include "automotive/window/windowtable.h"
#include "driverlink/driverlink.h"
#include "model/levelling.h"
#include "shell/appwindows.h"
#include "store/store.h"
#include "windows/namedmethods.h"
#include "windows/readouts.h"

#include <QPainter>

namespace tarvo::automotive {

namespace {

// The marks of the level-table grid: a stored point, and a flagged or empty one.
QImage tableMark(bool stored) {
    // The pixels of a new QImage are undefined, so it is filled with transparent first; otherwise
    // the corners round the dot could show rubbish in the grid cell. The dot is 8 pixels across at
    // offset 2, which leaves a 2-pixel margin on each side of the 12-pixel image.
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(stored ? QColor(0, 160, 0) : QColor(160, 160, 160));
    p.drawEllipse(2, 2, 8, 8);
    return image;
}

// The window's methods the run calls.
class WindowCalls final : public AutoWindowCalls {
public:
    // Keeps a plain reference, which is enough because the window owns this object through
    // runCalls_ and so outlives it.
    explicit WindowCalls(VurizorMainUi& w) : w_(w) {}
    bool loadTableFile(bool browse) override { return w_.loadTableFile(browse); }
    void SaveDefaultSettings() override { w_.SaveDefaultSettings(); }
    void SetPosGridsTable(int mode) override { w_.SetPosGridsTable(mode); }
    void FillMakeTableGrid(int gridIndex, double levelWidth) override { w_.FillMakeTableGrid(gridIndex, levelWidth); }
    void leaveEntry(const QString& box) override { w_.leaveEntry(box); }

private:
    VurizorMainUi& w_;
};

}  // namespace

// The program's modulation list, with the automotive window's own spelling of the 1 kHz AM.
const std::array<QString, 13>& automotiveModulationNames() {
    // Built once, on the first call, by copying the shared list and replacing element 1 in the
    // copy; the other 12 names and their indexes stay as they are. Later calls return the same
    // static array, so the reference stays valid.
    static const std::array<QString, 13> names = [] {
        std::array<QString, 13> n = modulationNameList();
        n[1] = QStringLiteral("Int AM 1KHz");
        return n;
    }();
    return names;
}

Form* makeAutomotiveWindow(QWidget* parent) { return new VurizorMainUi(parent); }

// The order of the steps matters: controls first, then the parts, the run, the driver link, and
// load() last.
VurizorMainUi::VurizorMainUi(QWidget* parent)
    : Form(shell::appWindowName(model::App::Automotive), parent), link_(model::App::Automotive, *this) {
    setCaption(QStringLiteral("Tarvo Fendra - Automotive"));
    // image() below looks up Image1(0) and Image1(1) by name, and the parts are made over the
    // finished form, so nothing that needs a control may move above this line.
    build(vurizorControlTable());
    windows::keepReadOutsReadable(*this);
    image(QStringLiteral("Image1"), 0)->setPicture(tableMark(false));
    image(QStringLiteral("Image1"), 1)->setPicture(tableMark(true));
    // Leaves a margin round the table's controls: SSTMain ends at 9810 + 4260 = 14070 of 14190
    // twips across, and at 9105 of 9615 down. A wider strip in the table needs a larger figure
    // here.
    setClientSizeTwips(14190, 9615);
    // The forwarders below dereference these pointers without a check, so a part has to exist
    // before a method that uses it is called. The parts are destroyed in reverse order of their
    // declaration in the class, not of their creation here: lifeCycle_ goes first and chart_ last.
    chart_ = std::make_unique<ChartAttach>(*this);
    lifeCycle_ = std::make_unique<LifeCycle>(*this);
    layout_ = std::make_unique<WindowLayout>(*this);
    componentGrids_ = std::make_unique<ComponentGrids>(*this);
    instrumentDisplays_ = std::make_unique<InstrumentDisplays>(*this);
    testMethods_ = std::make_unique<TestMethods>(*this);
    setupDiagrams_ = std::make_unique<SetupDiagrams>(*this);
    settingsEntries_ = std::make_unique<SettingsEntries>(*this);
    tableEditor_ = std::make_unique<TableEditor>(*this);
    settingsFiles_ = std::make_unique<SettingsFiles>(*this);
    limits_ = std::make_unique<Limits>(*this);
    registerMethods();
    // Must exist before the attach in the next step, which takes it by reference.
    runCalls_ = std::make_unique<WindowCalls>(*this);
    run_ = AutoRun::attach(*this, link_, *runCalls_);  // the run's controls, timers and methods
    link_.setRun(run_);
    link_.attachTo(driverlink::driverLink(model::App::Automotive));
    // Comes last, when parts, named methods, run and link are in place, so code reached from the
    // load can use them.
    load();
}

// Takes the run out of the link while link_ is still alive. The run is a child of the window and
// outlasts the members, among them the runCalls_ it works with, so the link must not lead to it
// during the teardown.
VurizorMainUi::~VurizorMainUi() { link_.setRun(nullptr); }

// run_ stays null until AutoRun::attach returns, and the parts made before that may already ask,
// so a missing run counts as not running.
bool VurizorMainUi::isRunOn() const { return run_ && run_->isRunOn(); }

void VurizorMainUi::registerMethods() {
    // For methods without a result. loadTableFile returns a bool to its caller, so it goes through
    // registerMethod itself.
    auto method = [this](const char* name, std::function<void(const QVariantList&)> fn) {
        windows::registerAction(*this, name, std::move(fn));
    };
    // value(0) on an empty list gives an invalid QVariant, which converts to false, 0 or an empty
    // string. Called without arguments, this loads without browsing; by the same rule ShowView
    // shows the chart.
    registerMethod(QStringLiteral("loadTableFile"),
                   [this](const QVariantList& a) { return QVariant(loadTableFile(a.value(0).toBool())); });
    method("SaveDefaultSettings", [this](const QVariantList&) { SaveDefaultSettings(); });
    method("mnuSaveSetting", [this](const QVariantList&) { mnuSaveSetting(); });
    method("SetPosGridsTable", [this](const QVariantList& a) { SetPosGridsTable(a.value(0).toInt()); });
    method("ShowView", [this](const QVariantList& a) { ShowView(a.value(0).toInt()); });
    method("SetUpTable", [this](const QVariantList&) { SetUpTable(); });
    method("InitMakeSetupGrid", [this](const QVariantList&) { InitMakeSetupGrid(); });
    // the result grid (1) with its level column 1500 twips wide, unless told otherwise
    method("FillMakeTableGrid",
           [this](const QVariantList& a) { FillMakeTableGrid(a.value(0, 1).toInt(), a.value(1, 1500.0).toDouble()); });
    method("initComponentsGrid", [this](const QVariantList&) { initComponentsGrid(); });
    method("initDevCPGrid", [this](const QVariantList&) { initDevCPGrid(); });
    method("ShowGenerator", [this](const QVariantList& a) { ShowGenerator(a.value(0).toString()); });
    method("ShowDevice", [this](const QVariantList& a) { ShowDevice(a.value(0).toString()); });
    method("ShowCurrentProbe", [this](const QVariantList& a) { ShowCurrentProbe(a.value(0).toString()); });
    method("setPowerLimit", [this](const QVariantList& a) { setPowerLimit(a.value(0).toBool()); });
    method("reSetSetup", [this](const QVariantList&) { reSetSetup(); });
    // isRunOn() is read when the method is called, so the result follows the run's phase at that
    // moment and not the one at registration.
    method("AutoShowScanParameters", [this](const QVariantList&) { AutoShowScanParameters(*this, isRunOn()); });
    method("ShowBreakPoints", [this](const QVariantList&) { ShowBreakPoints(*this); });
}

void VurizorMainUi::Form_Activate() { lifeCycle_->Form_Activate(); }
void VurizorMainUi::Form_Deactivate() { lifeCycle_->Form_Deactivate(); }
void VurizorMainUi::ExitWindow() { lifeCycle_->ExitWindow(); }
void VurizorMainUi::SetPosGridsTable(int mode) { layout_->SetPosGridsTable(mode); }
void VurizorMainUi::ShowView(int index) { layout_->ShowView(index); }
void VurizorMainUi::initComponentsGrid() { componentGrids_->initComponentsGrid(); }
void VurizorMainUi::initDevCPGrid() { componentGrids_->initDevCPGrid(); }
void VurizorMainUi::ShowGenerator(const QString& name) { instrumentDisplays_->ShowGenerator(name); }
void VurizorMainUi::ShowDevice(const QString& name) { instrumentDisplays_->ShowDevice(name); }
void VurizorMainUi::ShowCurrentProbe(const QString& name) { instrumentDisplays_->ShowCurrentProbe(name); }
void VurizorMainUi::optAuto06Click() { testMethods_->optAuto06Click(); }
void VurizorMainUi::optVurizorClick(int index) { testMethods_->optVurizorClick(index); }
void VurizorMainUi::SetTestType(int method) { testMethods_->SetTestType(method); }
void VurizorMainUi::SetPeakConservation() { testMethods_->SetPeakConservation(); }
void VurizorMainUi::DrawSetupBciMonitor() { setupDiagrams_->DrawSetupBciMonitor(); }
void VurizorMainUi::DrawPMAttenuator(bool shown) { setupDiagrams_->DrawPMAttenuator(shown); }
void VurizorMainUi::ApplyAttenuators() { setupDiagrams_->ApplyAttenuators(); }
void VurizorMainUi::leaveEntry(const QString& box) { settingsEntries_->leaveEntry(box); }
bool VurizorMainUi::loadTableFile(bool browse) { return tableEditor_->loadTableFile(browse); }
void VurizorMainUi::SetUpTable() { tableEditor_->SetUpTable(); }
void VurizorMainUi::InitMakeSetupGrid() { tableEditor_->InitMakeSetupGrid(); }
void VurizorMainUi::FillMakeTableGrid(int gridIndex, double levelWidth) {
    tableEditor_->FillMakeTableGrid(gridIndex, levelWidth);
}
void VurizorMainUi::OpenSettings() { settingsFiles_->OpenSettings(); }
void VurizorMainUi::mnuSaveSetting() { settingsFiles_->mnuSaveSetting(); }
void VurizorMainUi::SaveSettingsAs() { settingsFiles_->SaveSettingsAs(); }
void VurizorMainUi::SaveDefaultSettings() { settingsFiles_->SaveDefaultSettings(); }
void VurizorMainUi::setPowerLimit(bool inWatt) { limits_->setPowerLimit(inWatt); }
void VurizorMainUi::SetDefaultLimit() { limits_->SetDefaultLimit(); }
void VurizorMainUi::SetGraphYScale() { chart_->SetGraphYScale(); }
void VurizorMainUi::ChangeFrequency() { chart_->ChangeFrequency(); }
void VurizorMainUi::SetLevelRangeList(float level) { chart_->SetLevelRangeList(level); }
void VurizorMainUi::SetARangeList(float amperes) { chart_->SetARangeList(amperes); }
void VurizorMainUi::ApplyLimit() { chart_->ApplyLimit(); }
void VurizorMainUi::SetLimit() { chart_->SetLimit(); }

}  // namespace tarvo::automotive
