// The radiated test level, modulation, check boxes, CW, the calibration method, and the standards with
// the preset each calibration-positions option writes.
#include "charts/windowchart.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "radiated/panel/radpanel.h"
#include "radiated/window/aerixmainui.h"
#include "radiated/window/parts.h"
#include "store/store.h"
#include "windows/boxtext.h"
#include "windows/settingsfiles.h"

#include <algorithm>
#include <cmath>

namespace tarvo::radiated {

namespace {

using windows::masked;

model::TestSettings& settings() { return store().RadSettings; }

// The highest test level the settings reader accepts, V/m.
constexpr float kMaxTestLevel = 500;

bool chosen(AerixMainUi& w, const char* option, int index = -1) {
    auto* o = w.option(QLatin1String(option), index);
    return o && o->value();
}

void choose(AerixMainUi& w, const char* option, bool on, int index = -1) {
    if (auto* o = w.option(QLatin1String(option), index)) o->setValue(on);
}


int checkValue(AerixMainUi& w, const char* box, int index = -1) {
    auto* c = w.check(QLatin1String(box), index);
    return c ? c->value() : 0;
}

// A test level typed into the list: a whole number (halves to even) the settings reader accepts.
bool readTestLevel(const QString& text, qint16* level) {
    bool isNumber = false;
    windows::readNumber(text, &isNumber);
    const double v = vb::Val(model::fixedDecimal(text));
    if (!isNumber || !std::isfinite(v) || v < 0.5 || v > kMaxTestLevel + 0.5) return false;
    const qint16 whole = vb::CInt(v);
    if (whole < 1 || whole > kMaxTestLevel) return false;
    *level = whole;
    return true;
}

// What each calibration-positions option writes.
struct Preset {
    int option;
    qint16 positions;  // 0: unchanged
    qint16 tableMode;
    const char* standardName;
    float stop;
    qint16 modIndex;
    qint16 stepInPercent;
    float depth;
    qint16 methodOption;
};
constexpr Preset kPresets[] = {
    {0, 16, -1, "EN 61000-04-03", 1000, 1, 1, 80, 0},
    {1, 4, -1, "EN 61000-04-03", 1000, 1, 1, 80, 0},
    {3, 9, -1, "No Compliance", 1000, 1, 1, 80, 2},
    {4, 0, 0, "801-03-84", 90, 0, 0, 0, 3},
};

// A record that names no standard gets the one of the positions option chosen.
void nameStandardOf(int option) {
    for (const Preset& p : kPresets)
        if (p.option == option) windows::settleStandardName(store().RadSettings, QLatin1String(p.standardName));
}

// Which standard each calibration-positions option belongs to.
const char* standardOf(int option) {
    switch (option) {
        case 0:
        case 1: return "optRadMain";
        case 3: return "optNoComplMain";
        case 4: return "opt801Main";
        default: return nullptr;
    }
}

constexpr const char* kStandards[] = {"optRadMain", "optNoComplMain", "opt801Main"};

}  // namespace

Presets::Presets(AerixMainUi& w) : w_(w) {
    w.onChange("cbLimit", [this] {
        // a text written by code, not typed: the level stored until now is the one a refusal keeps
        auto* typedInto = w_.combo("cbLimit");
        if (!typedInto || w_.activeControl() != typedInto) levelBeforeEdit_ = settings().TestLevel;
        if (w_.state().FormReady) {
            // while typing only a level the reader accepts is taken; leaving the list settles the text
            qint16 level = 0;
            auto* list = w_.combo("cbLimit");
            // (a level below the tolerance waits for the list to be left, which takes the tolerance down);
            // the level a run's end writes back is the one held already: the chart keeps the run's picture
            if (list && !list->text().isEmpty() && readTestLevel(list->text(), &level) && level >= settings().Toller &&
                level != settings().TestLevel) {
                settings().TestLevel = level;
                if (auto* chart = charts::WindowChart::of(w_)) chart->SetLevelRangeList(settings().TestLevel);
            }
        }
    });
    // the level before the operator's edit, which a refused text brings back
    w.onGotFocus("cbLimit", [this](int) { levelBeforeEdit_ = settings().TestLevel; });
    w.onLostFocus("cbLimit", [this](int) { testLevelLostFocus(); });
    w.onClick("cbLimit", [this] { testLevelLostFocus(); });
    w.onLostFocus("cbModName", [this](int) { modulationLostFocus(); });
    w.onClick("cbModName", [this] { modulationLostFocus(); });
    w.onClick("chkSatTest", [this] { store().RadDisplay.SatTest = qint16(checkValue(w_, "chkSatTest")); });
    w.onClick("chkStartDelay", [this](int index) { startDelayClick(index); });
    w.onClick("chkStep", [this] { stepUnitClick(); });
    w.onClick("cmdCW", [this] { cwClick(); });
    w.onClick("optMultiscan", [this] { multiscanClick(); });
    w.onClick("optMakeMethod", [this](int) { calibrationMethodClick(); });
    w.onClick("optRadMain", [this] { SelectStandard(0, isSet(store().LoadingSettings)); });
    w.onClick("optNoComplMain", [this] { SelectStandard(2, isSet(store().LoadingSettings)); });
    w.onClick("opt801Main", [this] { SelectStandard(3, isSet(store().LoadingSettings)); });
    w.onClick("optRad", [this](int index) { positionsClick(index); });
}

void Presets::testLevelLostFocus() {
    auto* list = w_.combo("cbLimit");
    if (list && !list->text().isEmpty()) {
        model::TestSettings& s = settings();
        qint16 level = 0;
        if (readTestLevel(list->text(), &level)) {
            s.TestLevel = level;
            levelBeforeEdit_ = level;
            // the settings reader takes no tolerance above the level
            if (s.Toller > s.TestLevel) {
                s.Toller = s.TestLevel;
                if (auto* tolerance = w_.textBox("tbToller")) tolerance->setText(masked(s.Toller, "###0.0"));
            }
            if (auto* chart = charts::WindowChart::of(w_)) chart->SetLevelRangeList(s.TestLevel);
        } else {
            // a level the settings could not hold: the one stored before the edit stays
            if (levelBeforeEdit_ > 0) s.TestLevel = levelBeforeEdit_;
            list->setText(QString::number(qint64(s.TestLevel)));
            if (auto* chart = charts::WindowChart::of(w_)) chart->SetLevelRangeList(s.TestLevel);
        }
    }
    w_.SetUpTable();
}

void Presets::modulationLostFocus() {
    if (auto* list = w_.combo("cbModName")) settings().ModIndex = qint16(list->listIndex());
    RadShowScanParameters(w_);
}

void Presets::startDelayClick(int index) {
    const bool on = checkValue(w_, "chkStartDelay", index) == 1;
    for (int i : {0, 1}) {
        if (auto* box = w_.check("chkStartDelay", i)) box->setValue(on ? 1 : 0);
        w_.setEnabled("tbStartDelay", on, i);
    }
    w_.setEnabled("lbDwellU", on, 1);
    w_.setEnabled("lbDwellU", on, 2);
}

void Presets::stepUnitClick() {
    model::TestSettings& s = settings();
    const bool percent = checkValue(w_, "chkStep") == 1;
    s.StepInPercent = percent ? 1 : 0;
    s.CondStepInPercent = percent ? 0 : 1;
    if (auto* unit = w_.label("lbFreqU", 2)) {
        unit->setCaption(percent ? QStringLiteral("%") : QStringLiteral("MHz"));
        unit->setFontName(QStringLiteral("Arial"));
    }
    if (auto* box = w_.textBox("tbFreqStep"))
        box->setText(percent ? masked(s.StepPercent, "##0.0") : masked(s.StepFreq, "###0.000"));
}

void Presets::cwClick() {
    model::TestSettings& s = settings();
    s.CWOn = s.CWOn ? 0 : -1;
    windows::showCwSwitch(w_, s.CWOn != 0);
    w_.runLostFocus("tbCW");
    RadShowScanParameters(w_);
}

void Presets::multiscanClick() {
    model::TestSettings& s = settings();
    if (s.MsRowCount > 1) {
        const bool on = checkValue(w_, "optMultiscan") == 1;
        if (auto* header = w_.label("lbNewMultiscan")) header->setVisible(on);
        s.MultiScan = on ? -1 : 0;
    }
    RadApplyMultiscanMode(w_);
}

void Presets::calibrationMethodClick() { settings().CalMethod = chosen(w_, "optMakeMethod", 0) ? -1 : 0; }

void Presets::SelectStandard(int standard, bool loading) {
    // 1. the stored positions option is shown as chosen
    choose(w_, "optRad", true, store().RadDisplay.PresetOption);
    // 2. the standard and the positions options it offers
    std::vector<int> offered;
    switch (standard) {
        case 0: offered = {0, 1}; break;
        case 2: offered = {3}; break;
        case 3: offered = {4}; break;
        default: return;
    }
    const int chosenStandard = standard == 0 ? 0 : standard == 2 ? 1 : 2;
    for (int i = 0; i < 3; ++i) choose(w_, kStandards[i], i == chosenStandard);
    for (int option : {0, 1, 3, 4})
        w_.setEnabled("optRad", std::find(offered.begin(), offered.end(), option) != offered.end(), option);
    // 3. the chosen option among them writes its preset, unless a settings file is being shown: then it
    // only names its standard in a record that names none, so the test's report states its method
    for (int option : offered) {
        if (!chosen(w_, "optRad", option)) continue;
        if (loading)
            nameStandardOf(option);
        else
            w_.runClick("optRad", option);
    }
}

void Presets::writePreset(int option) {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    for (const Preset& p : kPresets) {
        if (p.option != option) continue;
        if (p.positions != 0) s.Positions = p.positions;
        if (option == 3) w_.InitGridEUT(9);
        s.StandardMode = p.tableMode;
        s.StandardName.set(QLatin1String(p.standardName));
        s.StartFreq = 80;
        s.StopFreq = p.stop;
        s.ModIndex = p.modIndex;
        s.StepInPercent = p.stepInPercent;
        s.StepPercent = 1.0f;
        s.Depth = p.depth;
        s.TestLevel = 10;
        s.Toller = 1.0f;
        s.Dwell = 1000;
        g.RadDisplay.MethodOption = p.methodOption;
        return;
    }
}

// The option's preset, or while the window shows the parameters it loaded only the option's standard
// for a record that names none.
void Presets::writePresetOrName(int option, bool keepLoaded) {
    if (keepLoaded)
        nameStandardOf(option);
    else
        writePreset(option);
}

void Presets::positionsClick(int index) {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    RadWindowState& st = w_.state();
    // 1. - 2.
    if (chosen(w_, "optRad", index)) st.RadPositionsOption = qint16(index);
    g.RadDisplay.PresetOption = st.RadPositionsOption;
    const int option = st.RadPositionsOption;
    const bool keepLoaded = s.StartFreq != 0 && s.StopFreq != 0 && !st.FormReady;
    const model::InstrumentSet& set = model::instruments();
    if (option == 4) {
        // 5. one point: no table to make, the run measures at once
        if (auto* main = w_.tabStrip("SSTMain")) main->setTab(1);
        writePresetOrName(option, keepLoaded);
        s.MeterKind = 0;
        w_.ShowForwardPM(false);
        w_.ShowReversePM(false);
        w_.components().SelectReadoutFrames(false);
        if (auto* drawing = w_.find("frComponents"))
            drawing->setToolTipText(QStringLiteral("801.3.84 - Double click for change setup"));
    } else if (option == 0 || option == 1 || option == 3) {
        // 3. - 4.
        writePresetOrName(option, keepLoaded);
        w_.InitGridEUT(s.Positions);
        w_.components().ShowReadoutFrames(true);
        if (const model::InstrumentPtr& meter = set.SelPowerMeter) {
            s.MeterKind = 1;
            w_.ShowForwardPM(meter->ForwardOK());
            w_.ShowReversePM(meter->ReverseOK());
        } else {
            s.MeterKind = 0;
            w_.ShowForwardPM(false);
            w_.ShowReversePM(false);
        }
        if (const model::InstrumentPtr& field = set.SelFieldMeter) w_.ShowFieldMeter(field->InstrName, field->FileName);
        if (auto* drawing = w_.find("frComponents")) drawing->setToolTipText(QString());
    }
    // 7.
    if (auto* list = w_.combo("cbModName")) list->selectWithoutClick(s.ModIndex);
    RadShowScanParameters(w_);
    g.RadTableData.StartFreq = 0;
    w_.InitMakeSetupGrid();
}

void Presets::SetNorma(int positionsOption) {
    const char* standard = standardOf(positionsOption);
    if (!standard) return;
    choose(w_, "optRad", true, positionsOption);
    for (const char* name : kStandards) choose(w_, name, qstrcmp(name, standard) == 0);
}

}  // namespace tarvo::radiated
