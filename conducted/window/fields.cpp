// The conducted settings boxes: one binding table, and the few boxes with rules of their own.
#include "conducted/window/condchart.h"
#include "conducted/window/parts.h"
#include "conducted/window/wirixmainui.h"
#include "model/tablenames.h"
#include "platform/files/vbnum.h"
#include "store/store.h"
#include "windows/boxrules.h"
#include "windows/boxtext.h"

#include <cmath>

namespace tarvo::conducted {

namespace {

using windows::BoxRule;
using windows::Enter;
using windows::Focus;
using windows::masked;
using windows::NumberBox;
using windows::readNumber;

model::TestSettings& settings() { return store().CondSettings; }
model::DisplaySetting& display() { return store().CondDisplay; }

// Gives an empty string when the window has no such box, so a coupling caption then reads "- dB"
// and nothing is dereferenced.
QString boxText(WirixMainUi& w, const char* box) {
    auto* t = w.textBox(QLatin1String(box));
    return t ? t->text() : QString();
}


// An empty box changes neither the setting nor the caption. Text that readWhole16 refuses is
// replaced by the stored value, so box and setting agree again before the early return.
void attenuator(WirixMainUi& w) {
    auto* box = w.textBox("tbAtt");
    qint16 db = 0;
    if (!box || box->text().isEmpty()) return;
    if (!windows::readWhole16(box->text(), &db)) {
        // beyond a 16-bit whole number: the stored attenuation stays
        box->setText(QString::number(qint64(settings().Attenuation)));
        return;
    }
    settings().Attenuation = db;
    // lbAtt is an indexed label: entry 0 belongs to this box, while entries 1 and 2 are written by
    // pmAttenuator.
    w.setCaption("lbAtt", QString::number(db) + QStringLiteral(" dB"), 0);
}

void pmAttenuator(WirixMainUi& w) {
    auto* box = w.textBox("tbPMAtt");
    qint16 db = 0;
    if (!box || box->text().isEmpty()) return;
    if (!windows::readWhole16(box->text(), &db)) {
        box->setText(QString::number(settings().PmAttenuation));
        return;
    }
    settings().PmAttenuation = db;
    // The decibel figure is also kept as a linear power ratio: 20 dB gives 10^(20/10) = 100 and 3
    // dB gives about 2. Dividing by 10.0 rather than 10 keeps the fraction, without which 3 dB
    // would come out as 1. Setting and factor have to change together.
    store().PmAttFactor = float(std::pow(10.0, db / 10.0));
    for (int i : {1, 2}) w.setCaption("lbAtt", QString::number(db) + QStringLiteral(" dB"), i);
}

}  // namespace

Fields::Fields(WirixMainUi& w) : w_(w) {
    // Builds the follow-up action for a coupling box, which rewrites its label from the box text
    // with a minus in front, so 40 shows as "-40 dB". The two names are kept as bare pointers, so
    // callers must pass string literals or other text that outlives the window's handlers.
    auto couplingLabel = [&w](const char* box, const char* label) {
        return [&w, box, label] { w.setCaption(label, QStringLiteral("-") + boxText(w, box) + QStringLiteral(" dB")); };
    };
    // Turns a member pointer into a function that looks the setting up in the store on each call,
    // so a rule holds no reference of its own to the value.
    auto field = [](float model::TestSettings::*member) { return [member]() -> float& { return settings().*member; }; };
    auto displayField = [](float model::DisplaySetting::*member) {
        return [member]() -> float& { return display().*member; };
    };
    // Passes the stored dwell on to the running timer's interval; without this the timer would
    // keep its former interval after an edit.
    auto dwellTimer = [&w] {
        if (auto* t = w.timer("TimerDwell")) t->setInterval(vb::CLng(settings().Dwell));
    };
    using M = model::TestSettings;
    using D = model::DisplaySetting;
    // Enter leads from start to stop to step to dwell. Boxes with a plain range use numberBox;
    // those that touch the sweep, the table or another setting call a method of this class. Those
    // handlers capture this, so the Fields object must live as long as the window can raise focus
    // events.
    const std::vector<BoxRule> rules = {
        BoxRule("tbFreqStart").enterMovesTo("tbFreqStop").lostFocus([this](int) { startStop(true); }),
        BoxRule("tbFreqStop").enterMovesTo("tbFreqStep").lostFocus([this](int) { startStop(false); }),
        BoxRule("tbFreqStep").enterMovesTo("tbDwell").lostFocus([this](int) { step(); }),
        BoxRule("tbDwell").lostFocus(
            numberBox(w, "tbDwell", NumberBox(field(&M::Dwell), 10, 1000000, "###0").then(dwellTimer, true))),
        BoxRule("tbDwell2Step")
            .lostFocus(numberBox(w, "tbDwell2Step", NumberBox(field(&M::Dwell2Step), 10, 1000000, "###0"))),
        BoxRule("tbCW").enterOnKeyCode().lostFocus(
            numberBox(w, "tbCW", NumberBox(field(&M::CWFreq), 1, 6000, "###0.000"))),
        BoxRule("tbToller").lostFocus([this](int) { tolerance(); }),
        BoxRule("tbAtt").lostFocus([&w](int) { attenuator(w); }),
        BoxRule("tbPMAtt").lostFocus([&w](int) { pmAttenuator(w); }),
        BoxRule("tbFwdCoupling")
            .lostFocus(numberBox(w, "tbFwdCoupling",
                                 NumberBox(displayField(&D::FwdCoupling), 0, 80, "##0")
                                     .keepsRefusedText()
                                     .then(couplingLabel("tbFwdCoupling", "lbFwdCoupling")))),
        BoxRule("tbRevCoupling")
            .lostFocus(numberBox(w, "tbRevCoupling",
                                 NumberBox(displayField(&D::RevCoupling), 0, 80, "##0")
                                     .keepsRefusedText()
                                     .then(couplingLabel("tbRevCoupling", "lbRevCoupling")))),
        BoxRule("tbAmpliGain").lostFocus([&w](int) { windows::storeAmplifierName(w, display()); }),
        BoxRule("tbMakeFile").lostFocus([&w](int) { windows::checkTypedTableName(w, model::CondTableExt); }),
        BoxRule("tbStartDelay").noFocusSelection().lostFocus([&w](int) {
            windows::validateStartDelay(w, QStringLiteral("tbStartDelay"), -1, {-1});
        }),
        // the depth takes the settings' modulation depth, within what the settings reader accepts
        BoxRule("tbDepth").enterReformats("###0.0").lostFocus(
            numberBox(w, "tbDepth", NumberBox(field(&M::Depth), 1, 100, "###0.0"))),
    };
    windows::attachBoxRules(w, rules);
}

// Serves both sweep edges, with start telling which one. When storeSweepEdge reports failure,
// neither the table nor the chart is touched.
void Fields::startStop(bool start) {
    bool changed = false;
    if (!windows::storeSweepEdge(w_, start, start ? settings().StartFreq : settings().StopFreq, "####0.000", &changed))
        return;
    // the table in use no longer matches a changed sweep (not while a table's settings are taken over)
    if (!isSet(store().FillingTableGrid) && changed) {
        // A start frequency of 0 marks the table data as not belonging to the sweep, and the
        // set-up grid is then rebuilt from that state.
        store().CondTableData.StartFreq = 0;
        w_.InitMakeSetupGrid();
    }
    // The chart and the scan parameters are refreshed even when the edge kept its value, because
    // only the table part depends on changed.
    w_.chart().SetGraphYScale();
    w_.chart().ChangeFrequency();
    w_.CondShowScanParameters();
    w_.chart().SetLimitOnGraph();
}

// One box serves two settings: CondStepInPercent decides whether the number is a percentage or a
// frequency step, and each has its own limits and mask.
void Fields::step() {
    auto* box = w_.textBox("tbFreqStep");
    if (!box) return;
    const float v = readNumber(box->text());
    model::TestSettings& s = settings();
    if (s.CondStepInPercent != 0) {
        // The old value is kept because the next line overwrites it. The comparison uses the
        // stored result, so text that stepPercentWithin brings back to the same percentage does
        // not drop the table.
        const float before = s.StepPercent;
        s.StepPercent = windows::stepPercentWithin(v);
        box->setText(masked(s.StepPercent, "###0.0##"));
        if (!isSet(store().FillingTableGrid) && s.StepPercent != before) {
            store().CondTableData.StartFreq = 0;
            w_.InitMakeSetupGrid();
        }
    } else {
        // A refused frequency leaves StepFreq alone, and the box is rewritten either way, so it
        // ends up showing the stored step.
        if (windows::isStepFrequency(v)) s.StepFreq = v;
        box->setText(masked(s.StepFreq, "###0.000"));
    }
}

void Fields::tolerance() {
    auto* box = w_.textBox("tbToller");
    if (!box) return;
    model::TestSettings& s = settings();
    const float v = readNumber(box->text());
    // The upper bound is a quarter of the test level: a level of 10 gives 10 / 100 * 25 = 2.5, so
    // 0.1 to 2.5 is accepted.
    const float bound = s.TestLevel / 100.0f * 25.0f;
    if (v >= 0.1f && v <= bound) {
        box->setText(masked(v, "###0.0##"));
        // The value is read back from the formatted text, so the setting holds the figure the box
        // shows and not extra digits that were typed.
        s.Toller = readNumber(box->text());
    } else {
        MsgBox(QStringLiteral("Tollerance mast be lower than 25% of limit value"), vbOKOnly, DefaultMsgTitle);
        box->setText(masked(s.Toller, "###0.0##"));
    }
}

}  // namespace tarvo::conducted
