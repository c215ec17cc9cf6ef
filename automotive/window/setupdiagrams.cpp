// The set-up drawing of each test method and the two attenuators. The drawing is made of the controls
// of the components picture; each method's procedure moves, colours, shows and hides them from the two
// tables below (positions, then visibility), so nothing is painted by code.
#include "automotive/panel/autopanel.h"
#include "automotive/window/parts.h"
#include "automotive/window/vurizormainui.h"
#include "model/instruments.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "platform/forms/controls.h"
#include "store/store.h"


#include <cmath>
#include <limits>

namespace tarvo::automotive {

namespace {

// NaN marks an empty cell because 0 is a real position and a real colour. It compares unequal even
// to itself, so it has to be looked for with std::isnan.
constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

// ---- table A: what the three bulk-current-injection drawings place and colour --------------------------

enum class Prop { BorderColor, FillColor, Left, Top, Width, Height };

struct Placement {
    const char* control;
    int index;
    Prop prop;
    double value[3];  // methods 2, 3, 4; kUnset: not set by that method
};

constexpr double U = kUnset;
// An empty cell keeps what the control had before, so the value must not matter to that drawing or
// must be set elsewhere. For method 4 the width of shCablePM(1) and the left of shCablePM(2) are
// empty because DrawPMAttenuator sets them for table making. For method 3, 2220 + 3900 = 6120
// carries the first cable just past the second one's left edge at 6075.
const Placement kPlacements[] = {
    {"shDevice0", -1, Prop::BorderColor, {0xFF0000, U, 0xC0C0C0}},
    {"lnDevice", -1, Prop::BorderColor, {0xFF0000, U, 0xFFFFFF}},
    {"shDevice1", 0, Prop::FillColor, {U, 0xE0E0E0, U}},
    {"shAmpliCon", 1, Prop::Width, {2670, 2670, 2670}},
    {"shClampCon", 2, Prop::Left, {4965, 4965, 4965}},
    {"shClampCon", 2, Prop::Top, {3495, 3495, 3495}},
    {"shClampCon", 3, Prop::Left, {4905, 4905, 4905}},
    {"shClampCon", 3, Prop::Top, {3720, 3720, 3720}},
    {"pctAtt", 0, Prop::Left, {4830, 4830, 4830}},
    {"pctDevice", 0, Prop::Left, {4800, U, 4800}},
    {"pctDevice", 0, Prop::Top, {4425, U, 4425}},
    {"pctDevice", 1, Prop::Left, {U, 4770, U}},
    {"pctDevice", 1, Prop::Top, {U, 4425, U}},
    {"pctAdapter", 2, Prop::Left, {U, U, 3495}},
    {"pctAdapter", 2, Prop::Top, {U, U, 4410}},
    {"pctAdapter", 1, Prop::Left, {U, U, 6045}},
    {"pctAdapter", 1, Prop::Top, {U, U, 4425}},
    {"shCablePM", 1, Prop::Left, {U, 2220, 2220}},
    {"shCablePM", 1, Prop::Top, {U, 1455, 1455}},
    {"shCablePM", 1, Prop::Width, {U, 3900, U}},
    {"shCablePM", 2, Prop::Left, {U, 6075, U}},
    {"shCablePM", 2, Prop::Top, {U, 1455, 1455}},
    {"shCablePM", 2, Prop::Height, {U, 2160, 3215}},
    {"lbPM", 8, Prop::Left, {U, 5520, U}},
    {"lbPM", 8, Prop::Top, {U, U, 3765}},
    {"lbPM", 0, Prop::Left, {U, 5520, U}},
    {"lbPM", 0, Prop::Top, {U, U, 4080}},
    {"lbDevName", -1, Prop::Left, {4860, 4660, 4860}},
    {"lbCPName", -1, Prop::Left, {6135, 5935, 6135}},
};

struct CaptionSetting {
    const char* control;
    int index;
    const char* caption[3];  // methods 2, 3, 4; nullptr: not set
};
const CaptionSetting kCaptions[] = {
    {"lbDevice", 4, {"BCI", nullptr, "BCI"}},
    {"lbDevice", 7, {nullptr, "BCI", nullptr}},
};

// ---- table B: what each drawing shows and hides --------------------------------------------------------

enum V : char { S = 'S', H = 'H', _ = '-' };
// The column is again the method less 2, but here it runs to 4 because the stripline drawings are
// included. A dash leaves the control as the other steps of the drawing set it.
struct Visibility {
    const char* control;
    int index;
    V shown[5];  // methods 2, 3, 4, 5, 6
};
// shClampCon(0) and (3) and pctAtt(0) follow the attenuator in the BCI drawings.
const Visibility kVisibility[] = {
    {"shClampCon", 2, {S, S, S, H, H}}, {"shClampCon", 0, {_, _, _, H, H}}, {"shClampCon", 3, {_, _, _, H, H}},
    {"pctAtt", 0, {_, _, _, H, H}},     {"pctDevice", 0, {S, H, S, H, H}},  {"pctDevice", 1, {H, S, H, H, H}},
    {"pctAdapter", 1, {H, H, S, H, H}}, {"pctAdapter", 2, {H, H, S, H, H}}, {"pctAE_EUT", 0, {S, S, H, S, H}},
    {"pctAE_EUT", 1, {S, S, H, S, H}},  {"shEUTCon", -1, {S, S, H, S, H}},  {"shCablePM", 0, {H, _, _, H, S}},
    {"shCablePM", 1, {H, _, _, H, H}},  {"shCablePM", 2, {H, _, _, H, H}},  {"lbDevName", -1, {S, S, S, H, H}},
    {"lbCPName", -1, {H, S, H, H, H}},
};

// Expects a control that exists. Border colours reach shapes and lines, fill colours only shapes;
// on another kind the cast gives null and the cell has no effect.
void setProp(forms::Control* c, Prop prop, double v) {
    switch (prop) {
        case Prop::BorderColor:
            if (auto* s = qobject_cast<forms::Shape*>(c))
                s->setBorderColor(qint64(v));
            else if (auto* l = qobject_cast<forms::Line*>(c))
                l->setBorderColor(qint64(v));
            break;
        case Prop::FillColor:
            if (auto* s = qobject_cast<forms::Shape*>(c)) s->setFillColor(qint64(v));
            break;
        case Prop::Left: c->setLeft(v); break;
        case Prop::Top: c->setTop(v); break;
        case Prop::Width: c->setWidth(v); break;
        case Prop::Height: c->setHeight(v); break;
    }
}

}  // namespace

SetupDiagrams::SetupDiagrams(VurizorMainUi& w) : w_(w) {
    w_.onClick(QStringLiteral("chkAtten"), [this] { chkAttenClick(); });
    w_.onClick(QStringLiteral("chkPMAtt"), [this] { chkPMAttClick(); });
}

void SetupDiagrams::DrawSetupBci() { drawMethod(2); }
void SetupDiagrams::DrawSetupBciMonitor() { drawMethod(3); }
void SetupDiagrams::DrawSetupBciTable() { drawMethod(4); }
void SetupDiagrams::DrawSetupStripLine() { drawMethod(5); }
void SetupDiagrams::DrawSetupStripLineTable() { drawMethod(6); }

// The tables' positions go in first, the attenuators then adjust them, the visibility table
// follows, and the power meter has the last word on its own parts. The first test also guards the
// tables: a method outside 2 to 6 would index past their columns.
void SetupDiagrams::drawMethod(int method) {
    if (w_.state().formLoading || method < 2 || method > 6) return;
    const bool bci = method <= 4;
    w_.state().drawFieldProbe = method == 6;
    w_.state().drawStripLine = method >= 5;
    if (bci) {
        const int column = method - 2;
        for (const Placement& p : kPlacements) {
            const double v = p.value[column];
            if (std::isnan(v)) continue;
            if (forms::Control* c = w_.find(QLatin1String(p.control), p.index)) setProp(c, p.prop, v);
        }
        for (const CaptionSetting& cs : kCaptions)
            if (cs.caption[column])
                w_.find(QLatin1String(cs.control), cs.index)->setCaption(QLatin1String(cs.caption[column]));
    }
    SelectDevicePicture(w_.state().drawStripLine, w_.state().drawFieldProbe);
    if (bci) {
        // Run as if clicked, because they place the attenuators by the present state of the check
        // boxes and adjust positions set above. They also write the attenuator settings, so a
        // redraw touches the record too.
        chkAttenClick();
        chkPMAttClick();
    }
    // Comes after the attenuators without undoing them, since the parts they show or hide have a
    // dash in the three bulk-current-injection columns.
    for (const Visibility& v : kVisibility) {
        const V state = v.shown[method - 2];
        if (state == _) continue;
        if (forms::Control* c = w_.find(QLatin1String(v.control), v.index)) c->setVisible(state == S);
    }
    const model::InstrumentPtr& pm = model::instruments().SelPowerMeter;
    if (!pm) {
        w_.instrumentDisplays().ShowMonitorMeter(false);
        w_.instrumentDisplays().ShowForwardMeter(false);
        w_.instrumentDisplays().ShowReverseMeter(false);
    } else {
        w_.instrumentDisplays().ShowForwardMeter(pm->ForwardOK());
        w_.instrumentDisplays().ShowReverseMeter(pm->ReverseOK());
        // In methods 2, 5 and 6 the monitor meter is hidden even when the instrument's monitor is
        // ready.
        w_.instrumentDisplays().ShowMonitorMeter((method == 3 || method == 4) && pm->MonitorOK());
    }
    if (method == 2 || method == 3) {
        if (const model::InstrumentPtr& device = model::instruments().SelDevice)
            w_.label(QStringLiteral("lbDevName"))->setCaption(device->InstrName);
    }
    if (!bci) DrawAttenuator(false);
}

// Without stripline all of these are hidden. Stripline alone shows pctDevice(2) and pctDevice(3);
// with the field probe pctDevice(2), both shLzc shapes and one of the two probe pictures show.
void SetupDiagrams::SelectDevicePicture(bool stripLine, bool fieldProbe) {
    const model::InstrumentPtr& meter = model::instruments().SelFieldMeter;
    // The meter's file name picks the probe picture, whatever the case of its letters. With no
    // meter chosen this is false, so pctLzc is used.
    const bool largeProbe = meter && meter->FileName.contains(QLatin1String("Hx75"), Qt::CaseInsensitive);
    const bool probe = stripLine && fieldProbe;
    w_.canvas(QStringLiteral("pctDevice"), 2)->setVisible(stripLine);
    w_.canvas(QStringLiteral("pctLzc"))->setVisible(probe && !largeProbe);
    w_.shape(QStringLiteral("shLzc"), 0)->setVisible(probe);
    w_.shape(QStringLiteral("shLzc"), 1)->setVisible(probe);
    w_.canvas(QStringLiteral("pctHx750"))->setVisible(probe && largeProbe);
    w_.canvas(QStringLiteral("pctDevice"), 3)->setVisible(stripLine && !fieldProbe);
}

void SetupDiagrams::chkAttenClick() {
    const bool checked = w_.check(QStringLiteral("chkAtten"))->value() == 1;
    w_.textBox(QStringLiteral("tbAtt"))->setEnabled(checked);
    w_.label(QStringLiteral("Label3"), 8)->setEnabled(checked);
    model::TestSettings& s = store().AutoSettings;
    s.AttOn = toFlag(checked);
    DrawAttenuator(checked);
    // Read whether the box is ticked or not, so the value outlives switching the attenuator off.
    // An entry of 12,5 is read as 12.5.
    s.Attenuation = float(vb::Val(model::fixedDecimal(w_.textBox(QStringLiteral("tbAtt"))->text())));
}

// Ticking uses the stored decibels and does not read the box. Unticking sets the factor to 1 and
// takes the box's value into the record, ready for the next tick.
void SetupDiagrams::chkPMAttClick() {
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    const bool checked = w_.check(QStringLiteral("chkPMAtt"))->value() == 1;
    w_.textBox(QStringLiteral("tbPMAtt"))->setEnabled(checked);
    w_.label(QStringLiteral("Label3"), 0)->setEnabled(checked);
    if (checked) {
        s.PmAttOn = kTrue;
        DrawPMAttenuator(true);
        // A power ratio, so the decibels are divided by 10: 20 dB gives 100, 3 dB about 2.
        g.PmAttFactor = float(std::pow(10.0, s.PmAttenuation / 10.0));
        return;
    }
    DrawPMAttenuator(false);
    s.PmAttOn = kFalse;
    // The box's own rule: a text that is no number, or a value outside 0..80 dB, keeps the stored one.
    double value = 0;
    if (entryNumber(w_.textBox(QStringLiteral("tbPMAtt"))->text(), &value) && value >= 0 && value <= 80)
        s.PmAttenuation = vb::CInt(value);
    g.PmAttFactor = 1;
}

// The method comes from the store, not from drawMethod's argument, so the two have to agree when a
// drawing is made. In the stripline methods the call changes nothing.
void SetupDiagrams::DrawAttenuator(bool shown) {
    const model::TestMethod method = store().testMethod();
    if (method == model::TestMethod::Stripline || method == model::TestMethod::MakeStriplineTable) return;
    auto* att = w_.canvas(QStringLiteral("pctAtt"), 0);
    att->setVisible(shown);
    w_.shape(QStringLiteral("shClampCon"), 3)->setVisible(shown);
    w_.shape(QStringLiteral("shClampCon"), 0)->setVisible(!shown);
    // With the attenuator shown the line is cut short to make room: from its top at 3495 a height
    // of 225 ends at 3720, where shClampCon(3) starts. Without it 1225 carries the line on to
    // 4720.
    w_.shape(QStringLiteral("shClampCon"), 2)->setHeight(shown ? 225 : 1225);
    att->setTop(shown ? 3840 : 113840);
}

void SetupDiagrams::DrawPMAttenuator(bool shown) {
    if (store().testMethod() != model::TestMethod::MakeTable) {
        auto* meter = w_.canvas(QStringLiteral("pctPM"), 0);
        // The picture grows upwards and its foot hardly moves: 3540 + 885 = 4425 without the
        // attenuator, 2955 + 1485 = 4440 with it. Both labels rise by 600 and stay 255 apart.
        meter->setTop(shown ? 2955 : 3540);
        meter->setHeight(shown ? 1485 : 885);
        w_.label(QStringLiteral("lbPM"), 8)->setTop(shown ? 2085 : 2685);
        w_.label(QStringLiteral("lbPM"), 0)->setTop(shown ? 2340 : 2940);
        return;
    }
    auto* att = w_.canvas(QStringLiteral("pctAtt"), 2);
    auto* meter = w_.canvas(QStringLiteral("pctPM"), 2);
    att->setLeft(315);
    att->setTop(165);
    meter->setTop(-90);
    // Without the attenuator the meter takes its place at 315; with it the meter moves right by
    // 565, and the labels and the cable's end by 570. The cable still meets the next one: 2220 +
    // 5750 = 7970 against a left edge of 7935.
    meter->setLeft(shown ? 880 : 315);
    att->setVisible(shown);
    w_.label(QStringLiteral("lbPM"), 8)->setLeft(shown ? 7360 : 6790);
    w_.label(QStringLiteral("lbPM"), 0)->setLeft(shown ? 7360 : 6790);
    w_.shape(QStringLiteral("shCablePM"), 1)->setWidth(shown ? 5750 : 5180);
    w_.shape(QStringLiteral("shCablePM"), 2)->setLeft(shown ? 7935 : 7365);
}

void SetupDiagrams::ApplyAttenuators() {
    const model::TestSettings& s = store().AutoSettings;
    auto* att = w_.check(QStringLiteral("chkAtten"));
    auto* pmAtt = w_.check(QStringLiteral("chkPMAtt"));
    if (store().AutoDisplay.autoOption() != model::AutoMethodOption::Bci) {
        // stripline: no attenuator in use; the stored values stay for the bulk-current-injection tests
        att->setValue(0);
        att->setEnabled(false);
        w_.textBox(QStringLiteral("tbAtt"))->setEnabled(false);
        w_.label(QStringLiteral("Label3"), 8)->setEnabled(false);
        pmAtt->setValue(0);
        pmAtt->setEnabled(false);
        w_.textBox(QStringLiteral("tbPMAtt"))->setEnabled(false);
        w_.label(QStringLiteral("Label3"), 0)->setEnabled(false);
        return;
    }
    const bool attOn = isSet(s.AttOn);
    att->setEnabled(true);
    att->setValue(attOn ? 1 : 0);
    w_.textBox(QStringLiteral("tbAtt"))->setEnabled(attOn);
    w_.label(QStringLiteral("Label3"), 8)->setEnabled(attOn);
    w_.textBox(QStringLiteral("tbAtt"))->setText(model::fixedDecimal(vb::StrSingle(s.Attenuation)));
    // The box's rule checks the range 0 to 80, stores the value and writes the lbAtt(0) caption, 6
    // giving "6 dB"; setting the text alone would leave the old caption standing.
    w_.leaveEntry(QStringLiteral("tbAtt"));
    const bool pmOn = isSet(s.PmAttOn);
    pmAtt->setEnabled(true);
    pmAtt->setValue(pmOn ? 1 : 0);
    w_.textBox(QStringLiteral("tbPMAtt"))->setEnabled(pmOn);
    w_.label(QStringLiteral("Label3"), 0)->setEnabled(pmOn);
    w_.textBox(QStringLiteral("tbPMAtt"))->setText(QString::number(s.PmAttenuation));
    w_.leaveEntry(QStringLiteral("tbPMAtt"));
}

}  // namespace tarvo::automotive
