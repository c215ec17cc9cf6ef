// The three applications' multi-scan dialogs as data: everything in which they differ.
#include "dialogs/multiscan.h"

#include "model/leveltables.h"
#include "store/store.h"

namespace tarvo::setup {

namespace {

// Builds the constant descriptions that drive one shared dialog engine, so the applications differ
// in data and not in dialog code. Three builders each fill a MultiScanProfile with entry ranges,
// captions, level lists, the settings flag to follow and the main-window methods to call by name;
// the conducted and automotive builders start from a common base. The profiles are built together
// on the first lookup and then stay unchanged. The table extension is held as a function, so each
// call reads the store's current value.
QString radiatedTableExtension() { return model::RadTableExt; }

QString conductedTableExtension() {
    const QString ext = store().TableExt.trimmed();
    // An extension of blanks only counts as unset, because it is trimmed before the test.
    return ext.isEmpty() ? model::CondTableExt : ext;
}

// The extension the automotive window set with the standard; by the standard when it set none.
QString automotiveTableExtension() {
    const QString ext = store().TableExt.trimmed();
    if (!ext.isEmpty()) return ext;
    // Every option other than Stripline falls to the BCI extension.
    return store().AutoDisplay.autoOption() == model::AutoMethodOption::Stripline ? model::AutoStripTableExt
                                                                                  : model::AutoBciTableExt;
}

// Both bounds pass: 1 and 100 are accepted, 0.5 and 101 refused. The builders copy this object, so
// it must be initialised before the first multiScanProfile call.
const EntryRange kCwTime{1, 100, QStringLiteral("Invalid C.W. DwellTime")};

MultiScanProfile radiatedProfile() {
    MultiScanProfile p;
    p.app = model::App::Radiated;
    p.formName = QStringLiteral("MultiSForm");
    p.caption = QStringLiteral("Fendra - Radiated -  MULTISCAN Setup");
    p.closeName = QStringLiteral("cmdClose");
    p.closeCaption = QStringLiteral("Close");
    p.commaIsPoint = true;
    p.start = {0.00001, 6000, QStringLiteral("Invalid START Value")};
    p.stop = {0.0001, 6000, QStringLiteral("Invalid STOP Value")};
    // The lower bound lies just under 0.00001 so that this step still passes as a float, which
    // widens to about 0.00000999999975.
    p.stepMHz = {0.000009999, 10, QStringLiteral("Invalid STEP Value")};
    p.dwell = {10, 60000, QStringLiteral("Invalid DWELL TIME Value")};
    // The trailing false excludes the lower bound: a depth of 0 is refused here, 0.5 and 100 pass.
    p.depth = {0, 100, QStringLiteral("Invalid Modulation DEPTH Value"), false};
    p.cw = {1, 6000, QStringLiteral("Invalid C.W. Value")};
    p.cwTime = kCwTime;
    p.stepMHzPattern = QStringLiteral("###0.0##");
    p.depthWholeOnActivate = false;
    p.stepInPercent = &model::TestSettings::StepInPercent;
    p.stepUnit = StepUnitShown::PerRow;
    p.stepMessageNamesScan = true;
    // The ceiling itself is clamped: 1000 becomes 999, while 999.5 stays.
    p.levels = {{"1", "3", "10", "30"}, QStringLiteral("V/m"), 1000, true, 999};
    p.modulations = ModulationList::AllNames;
    p.tableExtension = radiatedTableExtension;
    p.tableChoice = TableChoice::ReadRadiatedStep;
    p.tableQuestionCancels = true;
    p.focusStopAfterNewRow = true;
    p.topMost = true;
    p.sizeOnLoad = true;
    p.dwellUnit = QStringLiteral("ms");
    p.saveMethod = QStringLiteral("mnuSaveSetting");
    p.refreshMethod = QStringLiteral("RadShowScanParameters");
    return p;
}

// The conducted and automotive dialogs share their ranges and their way of reading entries.
MultiScanProfile conductedOrAutomotiveBase() {
    // Leaves stepInPercent and tableExtension null and app at Radiated, so each caller must set
    // these along with its names, step display, levels and callbacks.
    MultiScanProfile p;
    p.caption = QStringLiteral("T a r v o      MULTISCAN Setup");
    p.closeName = QStringLiteral("CommandExit");
    p.closeCaption = QStringLiteral("Exit");
    p.commaIsPoint = false;
    p.start = {0.001, 6000, QStringLiteral("Invalid START Value")};
    p.stop = {0.001, 6000, QStringLiteral("Invalid STOP Value")};
    p.stepMHz = {0.009999, 10, QStringLiteral("Invalid STEP Value")};
    p.dwell = {10, 10000, QStringLiteral("Invalid DWELL TIME Value")};
    p.depth = {0, 100, QStringLiteral("Invalid Modulation DEPTH Value")};
    p.cw = {1, 1000, QStringLiteral("Invalid C.W. Value")};
    p.cwTime = kCwTime;
    p.depthWholeOnActivate = true;
    p.stepMessageNamesScan = false;
    p.tableQuestionCancels = false;
    p.focusStopAfterNewRow = false;
    p.topMost = false;
    p.sizeOnLoad = false;
    p.dwellUnit = QStringLiteral("mSec");
    return p;
}

MultiScanProfile conductedProfile() {
    MultiScanProfile p = conductedOrAutomotiveBase();
    p.app = model::App::Conducted;
    p.formName = QStringLiteral("CondMultiSForm");
    p.stepMHzPattern = QStringLiteral("###0.000");
    // Conducted follows its own step-unit flag; the other two profiles share StepInPercent.
    p.stepInPercent = &model::TestSettings::CondStepInPercent;
    p.stepUnit = StepUnitShown::ColumnAndRows;
    p.levels = {{"1", "3", "10"}, QStringLiteral("V"), 100, false, 10};
    p.modulations = ModulationList::AllNames;
    p.tableExtension = conductedTableExtension;
    p.tableChoice = TableChoice::ReadConductedStep;
    p.saveMethod = QStringLiteral("SaveSettings");
    p.refreshMethod = QStringLiteral("CondShowScanParameters");
    return p;
}

// Stripline levels: the list offers 50 to 200 V/m; a typed level above 200 V/m becomes 200, the
// highest level the list offers.
MultiScanProfile automotiveProfile() {
    MultiScanProfile p = conductedOrAutomotiveBase();
    p.app = model::App::Automotive;
    p.formName = QStringLiteral("AutoMultiSForm");
    p.stepMHzPattern = QStringLiteral("###0.0##");
    p.stepInPercent = &model::TestSettings::StepInPercent;
    // The layout then creates no PanStepUnit labels, so code serving all profiles can't count on
    // them.
    p.stepUnit = StepUnitShown::Column;
    p.levels = {{"50", "100", "150", "200"}, QStringLiteral("V/m"), 200, false, 200};
    p.limitNamesUnderBci = true;
    p.modulations = ModulationList::AutomotiveSix;
    p.tableExtension = automotiveTableExtension;
    p.tableChoice = TableChoice::NameOnly;
    p.saveMethod = QStringLiteral("mnuSaveSetting");
    p.refreshMethod = QStringLiteral("AutoShowScanParameters");
    return p;
}

}  // namespace

const MultiScanProfile& multiScanProfile(model::App app) {
    // The order must match model::appIndex: radiated, conducted, automotive. Being static, the
    // array outlives the dialogs, which keep a reference to their profile.
    static const MultiScanProfile profiles[] = {radiatedProfile(), conductedProfile(), automotiveProfile()};
    return profiles[model::appIndex(app)];
}

}  // namespace tarvo::setup
