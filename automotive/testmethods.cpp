// The standards (ISO 11452-4 bulk current injection, ISO 11452-5 stripline) and the test methods of the
// automotive window: what each choice changes in the window, the standard defaults a method choice
// writes into the settings, peak conservation and the environment impedance.
#include "automotive/panel.h"
#include "automotive/vurizormainui.h"
#include "model/leveltables.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "store/store.h"

#include <algorithm>

namespace tarvo::automotive {

namespace {

// The method each test-method option and table option stands for, with its chart quantity.
struct MethodRow {
    int method;
    qint32 chartUnitKind;
};
// Method numbers are unique here, so the lookup in SetTestType matches at most one row: method 3
// gives quantity 3, method 6 gives quantity 1.
constexpr MethodRow kMethods[] = {{2, 0}, {3, 3}, {4, 3}, {5, 0}, {6, 1}};

// The standard defaults a method choice writes (methods 2, 3 and 5).
struct NormDefaults {
    // Compared with the index handed to SetNormDefaults, which is the optVurizor index.
    int option;
    const char* standardName;
};
// Options 2 and 3 share a standard and differ from 5 only in the name; the numeric defaults are
// the same for all three. An option without a row gets no defaults.
constexpr NormDefaults kNormDefaults[] = {{2, "ISO 11452-4"}, {3, "ISO 11452-4"}, {5, "ISO 11452-5"}};

}  // namespace

// The handlers capture this, so they must not outlive the window. The standard and method clicks
// go through ordinary methods, which code can also call directly.
void VurizorMainUi::attachMethods() {
    onClick(QStringLiteral("optAuto06"), [this] { optAuto06Click(); });
    onClick(QStringLiteral("optStripLineAuto"), [this] { optStripLineAutoClick(); });
    onClick(QStringLiteral("optVurizor"), [this](int index) { optVurizorClick(index); });
    onClick(QStringLiteral("optPeakConservation"), [this] {
        // Only a box value of 1 stores a true flag; any other value stores false.
        store().AutoSettings.PeakConservation = toFlag(check(QStringLiteral("optPeakConservation"))->value() == 1);
    });
    onClick(QStringLiteral("optEnvImp"), [this](int index) {
        const bool chosen = option(QStringLiteral("optEnvImp"), index)->value();
        // Both options lead to the same flag: choosing index 0 sets it, choosing index 1 clears
        // it.
        const Flag impedance150 = toFlag(index == 0 ? chosen : !chosen);
        GlobalStore& g = store();
        g.AutoSettings.EnvImpedance = impedance150;
        g.AutoDisplay.EnvImpOption = impedance150;
    });
}

// Switches to the bulk current standard: options 2 and 3 open up and 5 is locked. It undoes what
// optStripLineAutoClick locks or shows, so a control added to one needs its counterpart in the
// other.
void VurizorMainUi::optAuto06Click() {
    GlobalStore& g = store();
    g.TableExt = model::AutoBciTableExt;
    option(QStringLiteral("optAuto06"))->setValue(true);
    option(QStringLiteral("optStripLineAuto"))->setValue(false);
    // Method 2 is kept if it is already selected; anything else, such as arriving from stripline
    // with 5, falls back to method 3.
    optVurizorClick(option(QStringLiteral("optVurizor"), 2)->value() ? 2 : 3);
    option(QStringLiteral("optVurizor"), 2)->setEnabled(true);
    option(QStringLiteral("optVurizor"), 3)->setEnabled(true);
    option(QStringLiteral("optVurizor"), 5)->setEnabled(false);
    g.AutoDisplay.MethodOption = 0;
    g.AutoStandardTitle = standardTitle(0);  // the run's and the exit question's title follow at once
    // Set again here because SetNormDefaults returns early while settings are loading and then
    // leaves this flag alone.
    g.AutoSettings.StandardMode = kTrue;
    ShowLimitControls(true);
    SetPeakConservation();
    frame(QStringLiteral("frWarning"), 0)->setVisible(false);
    frame(QStringLiteral("frWarning"), 1)->setVisible(false);
    frame(QStringLiteral("frOther"), 2)->setEnabled(true);
    frame(QStringLiteral("frOther"), 3)->setEnabled(true);
}

// Stripline has the single method 5, so no earlier choice is consulted and options 2 and 3 are
// locked.
void VurizorMainUi::optStripLineAutoClick() {
    GlobalStore& g = store();
    g.TableExt = model::AutoStripTableExt;
    option(QStringLiteral("optStripLineAuto"))->setValue(true);
    option(QStringLiteral("optAuto06"))->setValue(false);
    optVurizorClick(5);
    option(QStringLiteral("optVurizor"), 2)->setEnabled(false);
    option(QStringLiteral("optVurizor"), 3)->setEnabled(false);
    option(QStringLiteral("optVurizor"), 5)->setEnabled(true);
    option(QStringLiteral("optVurizor"), 5)->setValue(true);
    g.AutoDisplay.MethodOption = 1;
    g.AutoStandardTitle = standardTitle(1);
    g.AutoSettings.StandardMode = kTrue;
    ShowLimitControls(false);
    SetPeakConservation();
    frame(QStringLiteral("frOther"), 2)->setEnabled(false);
    frame(QStringLiteral("frOther"), 3)->setEnabled(false);
    frame(QStringLiteral("frWarning"), 0)->setVisible(true);
    frame(QStringLiteral("frWarning"), 1)->setVisible(true);
}

// The option index doubles as the method number. The method is switched first, then
// SetNormDefaults runs for every index, including those without a case.
void VurizorMainUi::optVurizorClick(int index) {
    auto leaveTables = [this] {
        option(QStringLiteral("optTable"), 0)->setValue(false);
        option(QStringLiteral("optTable"), 1)->setValue(false);
        frame(QStringLiteral("frSetupTable"), 0)->setVisible(false);
        frame(QStringLiteral("frSetupTable"), 1)->setVisible(false);
        frame(QStringLiteral("frSetupTable"), 2)->setVisible(true);
    };
    // The second dwell's box, label and unit are switched together; only method 3 enables them.
    auto secondDwell = [this](bool on) {
        for (const char* name : {"tbDwell2Step", "lbDwell2Step", "lbDwell2StepUnit"})
            find(QLatin1String(name))->setEnabled(on);
    };
    switch (index) {
        case 2:
            SetTestType(2);
            leaveTables();
            secondDwell(false);
            break;
        case 3:
            SetTestType(3);
            leaveTables();
            secondDwell(true);
            // Methods 3 and 5 clear the calibration sweep flag, while method 2 leaves it as it
            // was.
            store().AutoCalSweep = kFalse;
            break;
        case 5:
            leaveTables();
            SetTestType(5);
            secondDwell(false);
            store().AutoCalSweep = kFalse;
            break;
        default: break;
    }
    SetNormDefaults(index);
}

void VurizorMainUi::SetTestType(int method) {
    GlobalStore& g = store();
    g.TestMethod = method;
    // A method without a row keeps the chart quantity of the previous method.
    for (const MethodRow& m : kMethods)
        if (m.method == method) g.ChartUnitKind = m.chartUnitKind;
    drawMethod(method);
    UpdateMonitorReadout(*this, method);
}

void VurizorMainUi::SetNormDefaults(int index) {
    GlobalStore& g = store();
    // While settings are being loaded, nothing below may overwrite them. The method itself has
    // already been switched by SetTestType.
    if (isSet(g.LoadingSettings)) return;
    // Recorded even for an index without defaults.
    g.AutoDisplay.PresetOption = qint16(index);
    // A reference, so the writes below go straight into the store's record.
    model::TestSettings& s = g.AutoSettings;
    bool defaultsWritten = false;
    for (const NormDefaults& n : kNormDefaults) {
        if (n.option != index) continue;
        s.StandardMode = kTrue;
        s.StandardName.set(QString::fromLatin1(n.standardName));
        s.StartFreq = 0.09f;
        s.StopFreq = 400;
        s.ModIndex = 1;
        s.Depth = 80;
        s.StepPercent = 1;
        s.CondStepInPercent = 1;                 // the MHz mirror of the step unit, as the defaults write it
        // With a test level of 10 the tolerance becomes 2.5; with a level of 1 it becomes 1.
        s.Toller = std::min(2.5f, s.TestLevel);  // within the level, as the settings reader requires
        s.Dwell = 1000;
        s.Positions = 1;
        frame(QStringLiteral("frComponents"))->setToolTipText(QString());
        defaultsWritten = true;
    }
    // This refresh and the modulation choice also run when no defaults were written, using the
    // values already in the record.
    AutoShowScanParameters(*this);
    combo(QStringLiteral("cbModName"))->setListIndex(s.ModIndex);
    // The boxes show what the record now holds, so what is seen is what a START saves and runs.
    if (defaultsWritten) {
        // The format fixes three decimals, so a start of 0.09 is shown as 0.090.
        textBox(QStringLiteral("tbFreqStart"))->setText(model::fixedDecimal(vb::Format(s.StartFreq, "###0.000")));
        textBox(QStringLiteral("tbFreqStop"))->setText(model::fixedDecimal(vb::Format(s.StopFreq, "###0.000")));
        // The box follows the unit flag in the record: in percent, the default step of 1 appears
        // as 1.0; otherwise the record's frequency step is shown with three decimals.
        textBox(QStringLiteral("tbFreqStep"))
            ->setText(isSet(s.StepInPercent) ? model::fixedDecimal(vb::Format(s.StepPercent, "##0.0"))
                                             : model::fixedDecimal(vb::Format(s.StepFreq, "###0.000")));
        textBox(QStringLiteral("tbDwell"))->setText(model::fixedDecimal(vb::Format(s.Dwell, "###0")));
        textBox(QStringLiteral("tbToller"))->setText(model::fixedDecimal(vb::Format(s.Toller, "###0.0")));
    }
}

// Called by both standard choices after their defaults are written, so the box shows the stored
// flag rather than its earlier state.
void VurizorMainUi::SetPeakConservation() {
    frame(QStringLiteral("frSettingsMeasure"), 1)->setHeight(1365);
    auto* peak = check(QStringLiteral("optPeakConservation"));
    peak->setVisible(true);
    peak->setEnabled(true);
    // Any nonzero flag is turned into 1, the checked value that the click handler tests for.
    peak->setValue(store().AutoSettings.PeakConservation != 0 ? 1 : 0);
}

}  // namespace tarvo::automotive
