// The standards (ISO 11452-4 bulk current injection, ISO 11452-5 stripline) and the test methods of the
// automotive window: what each choice changes in the window, the standard defaults a method choice
// writes into the settings, peak conservation and the environment impedance.
#include "automotive/panel/autopanel.h"
#include "automotive/window/parts.h"
#include "automotive/window/vurizormainui.h"
#include "model/leveltables.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "store/store.h"

#include <algorithm>

namespace tarvo::automotive {

namespace {

// The method each test-method option and table option stands for, with its chart quantity.
struct MethodRow {
    // Methods 2, 3 and 5 share their numbers with the optVurizor options; 4 and 6 are the
    // table-making methods set by optTableClick.
    int method;
    qint32 chartUnitKind;
};
constexpr MethodRow kMethods[] = {{2, 0}, {3, 3}, {4, 3}, {5, 0}, {6, 1}};

// The standard defaults a method choice writes (methods 2, 3 and 5).
struct NormDefaults {
    // Compared with the optVurizor index, so a row takes effect only for its own option.
    int option;
    const char* standardName;
};
// The table-making methods 4 and 6 have no row, so they bring no defaults of their own.
constexpr NormDefaults kNormDefaults[] = {{2, "ISO 11452-4"}, {3, "ISO 11452-4"}, {5, "ISO 11452-5"}};

}  // namespace

// Connects the standard, method, peak and impedance controls. A choice of standard runs a method
// choice, which sets the test type and then the defaults.
TestMethods::TestMethods(VurizorMainUi& w) : w_(w) {
    w_.onClick(QStringLiteral("optAuto06"), [this] { optAuto06Click(); });
    w_.onClick(QStringLiteral("optStripLineAuto"), [this] { optStripLineAutoClick(); });
    w_.onClick(QStringLiteral("optVurizor"), [this](int index) { optVurizorClick(index); });
    w_.onClick(QStringLiteral("optPeakConservation"), [this] {
        store().AutoSettings.PeakConservation = toFlag(w_.check(QStringLiteral("optPeakConservation"))->value() == 1);
    });
    w_.onClick(QStringLiteral("optEnvImp"), [this](int index) {
        const bool chosen = w_.option(QStringLiteral("optEnvImp"), index)->value();
        // The two options are opposites, so either tells the state: option 0 chosen sets the flag,
        // option 1 chosen clears it. The flag goes into the settings and the display record, which
        // keeps both in step.
        const Flag impedance150 = toFlag(index == 0 ? chosen : !chosen);
        GlobalStore& g = store();
        g.AutoSettings.EnvImpedance = impedance150;
        g.AutoDisplay.EnvImpOption = impedance150;
    });
}

// Brings the window to the BCI standard: table extension, method, options, limit controls and
// title. Its counterpart optStripLineAutoClick sets the same items the other way, so a control
// added to one needs its line in the other.
void TestMethods::optAuto06Click() {
    GlobalStore& g = store();
    g.TableExt = model::AutoBciTableExt;
    w_.option(QStringLiteral("optAuto06"))->setValue(true);
    w_.option(QStringLiteral("optStripLineAuto"))->setValue(false);
    // Method 2 is kept if it was chosen; otherwise method 3 is taken, also when coming from the
    // stripline's method 5. The call writes the standard defaults into the settings too, unless
    // settings are being loaded.
    optVurizorClick(w_.option(QStringLiteral("optVurizor"), 2)->value() ? 2 : 3);
    w_.option(QStringLiteral("optVurizor"), 2)->setEnabled(true);
    w_.option(QStringLiteral("optVurizor"), 3)->setEnabled(true);
    w_.option(QStringLiteral("optVurizor"), 5)->setEnabled(false);
    g.AutoDisplay.setAutoOption(model::AutoMethodOption::Bci);
    g.AutoStandardTitle = standardTitle(0);  // the run's and the exit question's title follow at once
    g.AutoSettings.StandardMode = kTrue;
    w_.limits().ShowLimitControls(true);
    SetPeakConservation();
    w_.frame(QStringLiteral("frWarning"), 0)->setVisible(false);
    w_.frame(QStringLiteral("frWarning"), 1)->setVisible(false);
    w_.frame(QStringLiteral("frOther"), 2)->setEnabled(true);
    w_.frame(QStringLiteral("frOther"), 3)->setEnabled(true);
}

// The stripline has the single method 5, so options 2 and 3 are disabled and 5 is chosen outright.
void TestMethods::optStripLineAutoClick() {
    GlobalStore& g = store();
    g.TableExt = model::AutoStripTableExt;
    w_.option(QStringLiteral("optStripLineAuto"))->setValue(true);
    w_.option(QStringLiteral("optAuto06"))->setValue(false);
    optVurizorClick(5);
    w_.option(QStringLiteral("optVurizor"), 2)->setEnabled(false);
    w_.option(QStringLiteral("optVurizor"), 3)->setEnabled(false);
    w_.option(QStringLiteral("optVurizor"), 5)->setEnabled(true);
    w_.option(QStringLiteral("optVurizor"), 5)->setValue(true);
    g.AutoDisplay.setAutoOption(model::AutoMethodOption::Stripline);
    g.AutoStandardTitle = standardTitle(1);
    g.AutoSettings.StandardMode = kTrue;
    w_.limits().ShowLimitControls(false);
    SetPeakConservation();
    w_.frame(QStringLiteral("frOther"), 2)->setEnabled(false);
    w_.frame(QStringLiteral("frOther"), 3)->setEnabled(false);
    w_.frame(QStringLiteral("frWarning"), 0)->setVisible(true);
    w_.frame(QStringLiteral("frWarning"), 1)->setVisible(true);
}

// Leaves the table pages, sets the test type and the second dwell, and finishes with the defaults
// of the method.
void TestMethods::optVurizorClick(int index) {
    auto leaveTables = [this] {
        w_.option(QStringLiteral("optTable"), 0)->setValue(false);
        w_.option(QStringLiteral("optTable"), 1)->setValue(false);
        w_.frame(QStringLiteral("frSetupTable"), 0)->setVisible(false);
        w_.frame(QStringLiteral("frSetupTable"), 1)->setVisible(false);
        w_.frame(QStringLiteral("frSetupTable"), 2)->setVisible(true);
    };
    // The second dwell belongs to method 3 alone; its box, label and unit are switched together.
    auto secondDwell = [this](bool on) {
        for (const char* name : {"tbDwell2Step", "lbDwell2Step", "lbDwell2StepUnit"})
            w_.find(QLatin1String(name))->setEnabled(on);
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
            // Methods 3 and 5 end a calibration sweep mode; method 2 leaves the flag as it is.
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
    // Runs for an index without a case as well: it is then recorded as the preset, but no default
    // values are written.
    SetNormDefaults(index);
}

qint32 TestMethods::chartUnitKindOf(int method) {
    for (const MethodRow& m : kMethods)
        if (m.method == method) return m.chartUnitKind;
    // A method outside the list keeps the chart quantity in use.
    return store().ChartUnitKind;
}

// The store is written first, because the readout update takes the method back from it.
void TestMethods::SetTestType(int method) {
    GlobalStore& g = store();
    g.TestMethod = method;
    g.ChartUnitKind = chartUnitKindOf(method);
    w_.setupDiagrams().drawMethod(method);
    UpdateMonitorReadout(w_, g.testMethod());
}

// Records the chosen preset, writes the defaults of its standard into the settings and shows them.
void TestMethods::SetNormDefaults(int index) {
    GlobalStore& g = store();
    // While settings are being loaded, the defaults would overwrite the values just read.
    if (isSet(g.LoadingSettings)) return;
    g.AutoDisplay.PresetOption = qint16(index);
    model::TestSettings& s = g.AutoSettings;
    bool defaultsWritten = false;
    for (const NormDefaults& n : kNormDefaults) {
        if (n.option != index) continue;
        s.StandardMode = kTrue;
        s.StandardName.set(QString::fromLatin1(n.standardName));
        // The sweep is in MHz, so the defaults run from 90 kHz to 400 MHz.
        s.StartFreq = 0.09f;
        s.StopFreq = 400;
        s.ModIndex = 1;
        s.Depth = 80;
        s.StepPercent = 1;
        s.CondStepInPercent = 1;                 // the MHz mirror of the step unit, as the defaults write it
        // A test level of 10 gives a tolerance of 2.5, a level of 1 gives 1.
        s.Toller = std::min(2.5f, s.TestLevel);  // within the level, as the settings reader requires
        s.Dwell = 1000;
        s.Positions = 1;
        w_.frame(QStringLiteral("frComponents"))->setToolTipText(QString());
        defaultsWritten = true;
    }
    AutoShowScanParameters(w_, w_.isRunOn());
    w_.combo(QStringLiteral("cbModName"))->setListIndex(s.ModIndex);
    // The boxes show what the record now holds, so what is seen is what a START saves and runs.
    if (defaultsWritten) {
        // The boxes are filled from the record and not from the constants, so an adjusted value
        // such as the tolerance is shown as stored.
        w_.textBox(QStringLiteral("tbFreqStart"))->setText(model::fixedDecimal(vb::Format(s.StartFreq, "###0.000")));
        w_.textBox(QStringLiteral("tbFreqStop"))->setText(model::fixedDecimal(vb::Format(s.StopFreq, "###0.000")));
        // StepInPercent is not among the defaults written above, so the box follows the unit
        // already in use.
        w_.textBox(QStringLiteral("tbFreqStep"))
            ->setText(isSet(s.StepInPercent) ? model::fixedDecimal(vb::Format(s.StepPercent, "##0.0"))
                                             : model::fixedDecimal(vb::Format(s.StepFreq, "###0.000")));
        w_.textBox(QStringLiteral("tbDwell"))->setText(model::fixedDecimal(vb::Format(s.Dwell, "###0")));
        w_.textBox(QStringLiteral("tbToller"))->setText(model::fixedDecimal(vb::Format(s.Toller, "###0.0")));
    }
}

// Both standards offer peak conservation. The check box is set from the stored flag, so changing
// the standard keeps the operator's choice.
void TestMethods::SetPeakConservation() {
    w_.frame(QStringLiteral("frSettingsMeasure"), 1)->setHeight(1365);
    auto* peak = w_.check(QStringLiteral("optPeakConservation"));
    peak->setVisible(true);
    peak->setEnabled(true);
    peak->setValue(store().AutoSettings.PeakConservation != 0 ? 1 : 0);
}

}  // namespace tarvo::automotive
