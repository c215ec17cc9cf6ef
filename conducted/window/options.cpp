// Test level, modulation, check boxes, CW, environment impedance, coupling method, standard options,
// the test type and the IEC 61000-4-6 defaults.
#include "conducted/panel/condpanel.h"
#include "conducted/window/condchart.h"
#include "conducted/window/parts.h"
#include "conducted/window/wirixmainui.h"
#include "platform/files/vbnum.h"
#include "store/store.h"
#include "windows/boxrules.h"
#include "windows/boxtext.h"
#include "windows/settingsfiles.h"

#include <cmath>

namespace tarvo::conducted {

namespace {

using windows::masked;

model::TestSettings& settings() { return store().CondSettings; }

// The standard of the "IEC 61000-4-6" option.
const QString kIec61000_4_6 = QStringLiteral("EN 61000-04-06");

// A coupling option of the "IEC 61000-4-6" standard (CDN/Clamp, Clamp + Current probe) shown as chosen
// without writing its defaults (the window's first activation, a settings file shown) still names the
// standard in a record that names none, so the test's report states the method it follows; the loaded
// parameters stay as they are.
void nameStandardOfCoupling(int index) {
    const bool iec = store().CondDisplay.condOption() == model::CondMethodOption::Iec61000_4_6;
    if (iec && (index == 0 || index == 1)) windows::settleStandardName(settings(), kIec61000_4_6);
}


bool optionChosen(WirixMainUi& w, const char* option, int index = -1) {
    auto* o = w.option(QLatin1String(option), index);
    return o && o->value();
}

int checkValue(WirixMainUi& w, const char* box) {
    auto* c = w.check(QLatin1String(box));
    return c ? c->value() : 0;
}

// Highest test level the settings reader accepts.
constexpr float kMaxTestLevel = 500;

}  // namespace

Options::Options(WirixMainUi& w) : w_(w) {
    w.onKeyPress("cbLimit", [this](EventArgs& a) {
        if (a.keyAscii != 13) return;
        a.keyAscii = 0;
        testLevelLostFocus();
    });
    w.onLostFocus("cbLimit", [this](int) { testLevelLostFocus(); });
    w.onClick("cbModName", [this] {
        if (!isSet(store().MainFormActive)) return;
        settings().ModIndex = qint16(w_.combo("cbModName")->listIndex());
        w_.CondShowScanParameters();
    });
    w.onClick("chkSatTest", [this] { store().CondDisplay.SatTest = qint16(checkValue(w_, "chkSatTest")); });
    w.onClick("chkStartDelay", [this] {
        const bool on = checkValue(w_, "chkStartDelay") == 1;
        w_.setEnabled("tbStartDelay", on);
        w_.setEnabled("lbDelaylU", on);
    });
    w.onClick("chkStep", [this] { stepUnitClick(); });
    w.onClick("cmdCW", [this] {
        model::TestSettings& s = settings();
        s.CWOn = s.CWOn ? 0 : -1;
        windows::showCwSwitch(w_, s.CWOn != 0);
        w_.runLostFocus("tbCW");
        w_.CondShowScanParameters();
    });
    w.onClick("chkPMAtt", [this] { pmAttenuatorClick(); });
    w.onClick("optMultiscan", [this] {
        model::TestSettings& s = settings();
        if (s.MsRowCount > 1) {
            const bool on = checkValue(w_, "optMultiscan") == 1;
            if (auto* header = w_.label("lbNewMultiscan")) header->setVisible(on);
            s.MultiScan = on ? -1 : 0;
        }
        w_.CondApplyMultiscanMode();
    });
    w.onClick("optEnvImp", [this](int index) {
        if (index != 0 && index != 1) return;
        const bool is150 = index == 0 ? optionChosen(w_, "optEnvImp", 0) : !optionChosen(w_, "optEnvImp", 1);
        store().CondDisplay.EnvImpOption = is150 ? -1 : 0;
        settings().EnvImpedance = is150 ? -1 : 0;
    });
    w.onClick("optCond", [this](int index) { couplingClick(index); });
    w.onClick("optCond06", [this] {
        if (auto* o = w_.option("optCond06")) o->setValue(true);
        if (auto* o = w_.option("optCondAuto")) o->setValue(false);
        couplingClick(optionChosen(w_, "optCond", 0) ? 0 : 1);
        for (int i : {0, 1}) w_.setEnabled("optCond", true, i);
        for (int i : {2, 3}) w_.setEnabled("optCond", false, i);
    });
    w.onClick("optCondAuto", [this] {
        if (auto* o = w_.option("optCondAuto")) o->setValue(true);
        if (auto* o = w_.option("optCond06")) o->setValue(false);
        couplingClick(optionChosen(w_, "optCond", 2) ? 2 : 3);
        for (int i : {0, 1}) w_.setEnabled("optCond", false, i);
        for (int i : {2, 3}) w_.setEnabled("optCond", true, i);
    });
}

void Options::testLevelLostFocus() {
    auto* list = w_.combo("cbLimit");
    if (!list || list->text().isEmpty()) return;
    model::TestSettings& s = settings();
    bool isNumber = false;
    const float level = windows::readNumber(list->text(), &isNumber);
    // The runs divide by the test level, and the settings reader refuses levels above its bound: such
    // a level is refused and the stored one shown again.
    if (!isNumber || !(level > 0) || level > kMaxTestLevel) {
        list->setText(windows::plain(s.TestLevel).trimmed());
        return;
    }
    s.TestLevel = level;
    w_.chart().SetLevelRangeList(s.TestLevel);
    w_.chart().SetARangeList(s.TestLevel);
    // A standard sets the tolerance to a quarter of the level. A user's own tolerance stays, unless the
    // level went below it: the settings would then not read back, so it takes the quarter too.
    if (s.StandardMode || s.Toller > s.TestLevel) {
        s.Toller = s.TestLevel / 100.0f * 25.0f;
        if (auto* box = w_.textBox("tbToller")) box->setText(masked(s.Toller, "##0.0##"));
        w_.runEnter("tbToller");
    }
    SetUpTable(w_);
}

void Options::stepUnitClick() {
    model::TestSettings& s = settings();
    const bool percent = checkValue(w_, "chkStep") == 1;
    s.CondStepInPercent = percent ? 1 : 0;
    if (auto* unit = w_.label("lbFreqU", 2)) {
        unit->setCaption(percent ? QStringLiteral("%") : QStringLiteral("MHz"));
        unit->setFontName(QStringLiteral("Arial"));
    }
    if (auto* box = w_.textBox("tbFreqStep"))
        box->setText(percent ? masked(s.StepPercent, "##0.0") : masked(s.StepFreq, "###0.000"));
}

void Options::pmAttenuatorClick() {
    model::TestSettings& s = settings();
    const bool on = checkValue(w_, "chkPMAtt") == 1;
    w_.setEnabled("tbPMAtt", on);
    w_.setEnabled("Label3", on, 0);
    s.PmAttOn = on ? -1 : 0;
    LayoutPmAttenuator(on);
    store().PmAttFactor = on ? float(std::pow(10.0, s.PmAttenuation / 10.0)) : 1.0f;
    // the attenuation typed in the box; a box without a whole 16-bit number keeps the stored one
    qint16 db = 0;
    bool isNumber = false;
    if (auto* box = w_.textBox("tbPMAtt")) {
        windows::readNumber(box->text(), &isNumber);
        if (isNumber && windows::readWhole16(box->text(), &db)) s.PmAttenuation = db;
    }
}

void Options::LayoutPmAttenuator(bool on) { w_.diagrams().layoutPmAttenuator(on); }

void Options::couplingClick(int index) {
    GlobalStore& g = store();
    if (index == 0 || index == 1) {
        SetTestType(index);
        for (int i : {1, 0})
            if (auto* o = w_.option("optTable", i)) o->setValue(false);
        for (int i : {0, 1})
            if (auto* f = w_.frame("frSetupTable", i)) f->setVisible(false);
        if (auto* f = w_.frame("frSetupTable", 2)) f->setVisible(true);
        setDWell2StepEnabled(index == 1);
        w_.setEnabled("cmdLimitsSetup", index == 1);
        if (index == 1) g.CondCalibrating = 0;
    }
    if (w_.state().FormReady) SetNormDefaults(index);
    nameStandardOfCoupling(index);
    g.CondDisplay.PresetOption = qint16(g.TestMethod);
    w_.chart().SetGraphYScale();
    w_.chart().ChangeFrequency();
    w_.chart().SetLimitOnGraph();
}

void Options::SetTestType(qint32 t) {
    GlobalStore& g = store();
    switch (t) {
        case 0:
            g.ChartUnitKind = 0;
            w_.diagrams().DrawSetupCdnOrClamp();
            break;
        case 1:
            g.setTestMethod(model::TestMethod::ConductedProbe);
            g.ChartUnitKind = 3;
            w_.diagrams().DrawSetupClamp();
            break;
        case 4:
            g.ChartUnitKind = 2;
            w_.diagrams().DrawSetupCoupling();
            break;
        default: break;
    }
    ArrangeMeasureFrames(w_, model::TestMethod(t));
    g.TestMethod = t;
}

void Options::SetNormDefaults(int option) {
    GlobalStore& g = store();
    if (isSet(g.LoadingSettings)) return;
    g.CondDisplay.PresetOption = qint16(option);
    if (option == 0 || option == 1) {
        model::TestSettings& s = settings();
        s.StandardMode = -1;
        s.StandardName.set(kIec61000_4_6);
        s.StartFreq = 0.15f;
        s.StopFreq = 230;
        s.CondStepInPercent = 1;
        s.StepPercent = 1.0f;
        s.ModIndex = 1;
        s.Depth = 80;
        s.TestLevel = 10;
        s.Toller = 2.5f;
        s.Dwell = 1000;
        s.Positions = 1;
    }
    w_.CondShowScanParameters();
    if (auto* list = w_.combo("cbModName")) list->setListIndex(settings().ModIndex);
}

void Options::setDWell2StepEnabled(bool enable) {
    for (const char* control : {"tbDwell2Step", "lbDwell2Step", "lbDwell2StepUnit"})
        if (auto* c = w_.find(QLatin1String(control))) c->setEnabled(enable);
}

}  // namespace tarvo::conducted
