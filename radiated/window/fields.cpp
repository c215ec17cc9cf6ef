// The radiated settings boxes: one binding table, and the boxes with rules of their own. The chart
// reference box tbReference belongs to the chart component, which validates and applies it.
#include "charts/windowchart.h"
#include "model/numtext.h"
#include "model/tablenames.h"
#include "platform/files/vbnum.h"
#include "radiated/panel/radpanel.h"
#include "radiated/run/radiatedrun.h"
#include "radiated/window/aerixmainui.h"
#include "radiated/window/parts.h"
#include "store/store.h"
#include "windows/boxrules.h"
#include "windows/boxtext.h"

#include <cmath>

namespace tarvo::radiated {

namespace {

using windows::BoxRule;
using windows::masked;
using windows::NumberBox;
using windows::readNumber;

model::TestSettings& settings() { return store().RadSettings; }
model::DisplaySetting& display() { return store().RadDisplay; }

QString boxText(AerixMainUi& w, const char* box, int index = -1) {
    auto* t = w.textBox(QLatin1String(box), index);
    return t ? t->text() : QString();
}


// The number of a box as a Double, as the distance box reads it.
double readDouble(const QString& text) { return vb::Val(model::fixedDecimal(text)); }

// The table in use no longer matches the settings, and the set-up grid follows them: only on a real
// change, and not while a table's settings are taken over.
void settingsChangedTable(AerixMainUi& w, bool rebuildGrid) {
    if (isSet(store().FillingTableGrid)) return;
    store().RadTableData.StartFreq = 0;
    if (rebuildGrid) w.InitMakeSetupGrid();
}

void redrawChart(AerixMainUi& w) {
    if (auto* chart = charts::WindowChart::of(w)) {
        chart->SetGraphYScale();
        chart->ChangeFrequency();
    }
}

}  // namespace

Fields::Fields(AerixMainUi& w) : w_(w) {
    auto field = [](float model::TestSettings::*member) { return [member]() -> float& { return settings().*member; }; };
    const std::vector<BoxRule> rules = {
        BoxRule("tbFreqStart").enterMovesTo("tbFreqStop").lostFocus([this](int) { startStop(true); }),
        BoxRule("tbFreqStop").enterMovesTo("tbFreqStep").lostFocus([this](int) { startStop(false); }),
        BoxRule("tbFreqStep").enterMovesTo("tbDwell").lostFocus([this](int) { step(); }),
        BoxRule("tbDwell").noFocusSelection().enterMovesTo("cmdExec").lostFocus([this](int) { dwell(); }),
        BoxRule("tbCW").enterOnKeyCode().lostFocus(
            numberBox(w, "tbCW", NumberBox(field(&model::TestSettings::CWFreq), 1, 6000, "###0.000"))),
        BoxRule("tbDepth").enterReformats("###0.0").lostFocus([this](int) { depth(); }),
        // the tolerance typed is stored when it is above 0 and not above the test level
        BoxRule("tbToller").enterReformats("###0.0").lostFocus([&w](int) {
            auto* box = w.textBox("tbToller");
            if (!box) return;
            model::TestSettings& s = settings();
            const float v = readNumber(box->text());
            if (v > 0 && v <= s.TestLevel) s.Toller = v;
            box->setText(masked(s.Toller, "###0.0"));
        }),
        BoxRule("tbFwdCoupling").lostFocus([this](int) { forwardCoupling(); }),
        BoxRule("tbRevCoupling").lostFocus([this](int) { reverseCoupling(); }),
        BoxRule("tbAmpliGain").lostFocus([&w](int) { windows::storeAmplifierName(w, display()); }),
        BoxRule("tbMakeFile").lostFocus([&w](int) { windows::checkTypedTableName(w, model::RadTableExt); }),
        BoxRule("tbDistance").lostFocus([this](int) { distance(); }),
        BoxRule("tbStartDelay").noFocusSelection().lostFocus([&w](int index) {
            windows::validateStartDelay(w, QStringLiteral("tbStartDelay"), index, {0, 1});
        }),
    };
    windows::attachBoxRules(w, rules);
    w.onGotFocus("tbDwell", [this](int) { dwellGotFocus(); });
}

void Fields::startStop(bool start) {
    bool changed = false;
    if (!windows::storeSweepEdge(w_, start, start ? settings().StartFreq : settings().StopFreq, "###0.000", &changed))
        return;
    if (changed) {
        // a new start keeps the set-up grid of a calibration waiting to be resumed; a new stop rebuilds it
        settingsChangedTable(w_, !(start && w_.run().state().ResumingTable));
    }
    redrawChart(w_);
    RadShowScanParameters(w_);
}

void Fields::step() {
    auto* box = w_.textBox("tbFreqStep");
    if (!box) return;
    const float v = readNumber(box->text());
    model::TestSettings& s = settings();
    if (s.StepInPercent != 0) {
        const float before = s.StepPercent;
        s.StepPercent = windows::stepPercentWithin(v);
        box->setText(masked(s.StepPercent, "###0.0"));
        if (s.StepPercent != before) settingsChangedTable(w_, true);
    } else if (windows::isStepFrequency(v)) {
        // a step out of range leaves the typed text
        s.StepFreq = v;
        box->setText(masked(s.StepFreq, "###0.000"));
    }
}

void Fields::dwellGotFocus() {
    auto* box = w_.textBox("tbDwell");
    if (!box) return;
    // the dwell is always edited in milliseconds
    auto* unit = w_.label("lbDwellU", 0);
    if (unit && unit->caption() != QLatin1String("ms")) {
        box->setText(masked(settings().Dwell, "###0.0"));
        unit->setCaption(QStringLiteral("ms"));
    }
    box->setSelStart(0);
    box->setSelLength(int(box->text().size()));
}

void Fields::dwell() {
    const float v = readNumber(boxText(w_, "tbDwell"));
    if (v >= 10 && v < 1000000) settings().Dwell = v;
    RadSetDwellTimer(w_);
    store().DwellTicksLeft = 0;
    RadShowDwellTime(w_);
}

void Fields::depth() {
    auto* box = w_.textBox("tbDepth");
    if (!box) return;
    const double v = readDouble(box->text());
    const bool whole = std::isfinite(v) && v > -32768.5 && v < 32767.5;
    const qint16 d = whole ? vb::CInt(v) : 0;
    if (whole && d >= 0 && d <= 100) {
        box->setText(masked(float(v), "###0.0"));
        settings().Depth = d;
        return;
    }
    MsgBox(QStringLiteral("Modulation depth mast be from 0 to 100 %."), vbExclamation, DefaultMsgTitle);
    box->setSelStart(0);
    box->setSelLength(int(box->text().size()));
}

void Fields::forwardCoupling() {
    auto* box = w_.textBox("tbFwdCoupling");
    if (!box) return;
    const float v = readNumber(box->text());
    if (!(v >= 0 && v <= 80)) return;
    settings().Attenuation = v;
    store().PmAttFactor = float(std::pow(10.0, double(v) / 10.0));
    box->setText(masked(v, "#0.0"));
    for (int i : {0, 1}) w_.setCaption("lbFwdCoupling", QStringLiteral("-") + box->text() + QStringLiteral(" dB"), i);
    display().FwdCoupling = v;
}

void Fields::reverseCoupling() {
    auto* box = w_.textBox("tbRevCoupling");
    if (!box) return;
    const float v = readNumber(box->text());
    if (!(v >= 0 && v <= 80)) return;
    display().RevCoupling = v;
    box->setText(masked(v, "#0.0"));
    w_.setCaption("lbRevCoupling", QStringLiteral("-") + box->text() + QStringLiteral(" dB"));
}

void Fields::distance() {
    auto* box = w_.textBox("tbDistance");
    if (!box) return;
    const double v = readDouble(box->text());
    model::TestSettings& s = settings();
    if (v < 1000000 && std::isfinite(v * 1000.0)) {
        // kept to the nearest thousandth (a half to the even neighbour)
        const float metres = float(std::nearbyint(v * 1000.0) / 1000.0);
        s.SeptumDistance = metres;
        display().RadDistance = metres;
    }
    box->setText(masked(s.SeptumDistance, "##0.000"));
    w_.setCaption("lbSeptum", QStringLiteral("Septum distance ") + box->text() + QStringLiteral(" m"));
}

}  // namespace tarvo::radiated
