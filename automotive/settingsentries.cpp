// The settings boxes of the automotive window. Every box reads its entry when it loses the focus (the
// first comma made a point, then the leading number), checks it against its range, stores it and shows
// the stored value with its pattern. The plain boxes are one table of bindings; the start, stop and
// step boxes, the texts, the start delay and the lists have their own processing below it.
#include "automotive/panel.h"
#include "automotive/vurizormainui.h"
#include "model/levelling.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "store/store.h"

#include <QApplication>

#include <cmath>

namespace tarvo::automotive {

namespace {

using model::fixedDecimal;

// The leading number of an entry, after its first comma became a point (0 when there is none).
double entryValue(const QString& text) { return vb::Val(fixedDecimal(text)); }
QString shown(double value, const char* pattern) {
    return fixedDecimal(vb::Format(value, QString::fromLatin1(pattern)));
}

// After a refused entry: revert shows the stored value again; keep leaves the typed text and the field.
enum class Refused { Revert, Keep };

// One plain settings box: its field, accepted range, pattern and what a refusal does.
struct Binding {
    const char* box;
    double min, max;  // inclusive; the upper bound may be the test level (see levelBound)
    bool maxIsTestLevel;
    const char* pattern;
    Refused refused;
    double (*get)();
    void (*set)(double value, const QString& shownText);
    void (*after)(VurizorMainUi& w, const QString& shownText);  // further effects of an accepted entry
};

model::TestSettings& settings() { return store().AutoSettings; }
model::DisplaySetting& display() { return store().AutoDisplay; }

void setCaptionOf(Form& w, const char* name, int index, const QString& text) {
    if (auto* c = w.find(QLatin1String(name), index)) c->setCaption(text);
}

const Binding kBindings[] = {
    {"tbDwell", 10, 1e6, false, "###0", Refused::Revert, [] { return double(settings().Dwell); },
     [](double v, const QString&) { settings().Dwell = float(v); }, nullptr},
    {"tbDwell2Step", 10, 10000, false, "###0", Refused::Revert, [] { return double(settings().Dwell2Step); },
     [](double v, const QString&) { settings().Dwell2Step = float(v); }, nullptr},
    {"tbCW", 1, 6000, false, "###0.000", Refused::Revert, [] { return double(settings().CWFreq); },
     [](double v, const QString&) { settings().CWFreq = float(v); }, nullptr},
    // the tolerance stays within the test level, as the settings reader requires
    {"tbToller", 0.1, 0, true, "###0.0", Refused::Keep, [] { return double(settings().Toller); },
     [](double, const QString& text) { settings().Toller = float(vb::Val(text)); }, nullptr},
    {"tbAtt", 0, 80, false, "#0", Refused::Keep, [] { return double(settings().Attenuation); },
     [](double v, const QString&) { settings().Attenuation = float(v); },
     [](VurizorMainUi& w, const QString& text) { setCaptionOf(w, "lbAtt", 0, text + QStringLiteral(" dB")); }},
    // the power-meter attenuator is a whole dB; its factor follows the stored value
    {"tbPMAtt", 0, 80, false, "#0", Refused::Keep, [] { return double(settings().PmAttenuation); },
     [](double v, const QString&) {
         settings().PmAttenuation = vb::CInt(v);
         store().PmAttFactor = float(std::pow(10.0, settings().PmAttenuation / 10.0));
     },
     [](VurizorMainUi& w, const QString& text) {
         setCaptionOf(w, "lbAtt", 1, text + QStringLiteral(" dB"));
         setCaptionOf(w, "lbAtt", 2, text + QStringLiteral(" dB"));
     }},
    {"tbFwdCoupling", 0, 80, false, "#0.0", Refused::Keep, [] { return double(display().FwdCoupling); },
     [](double v, const QString&) { display().FwdCoupling = float(v); },
     [](VurizorMainUi& w, const QString& text) {
         setCaptionOf(w, "lbFwdCoupling", 0, QLatin1Char('-') + text + QStringLiteral(" dB"));
         setCaptionOf(w, "lbFwdCoupling", 1, QLatin1Char('-') + text + QStringLiteral(" dB"));
     }},
    {"tbRevCoupling", 0, 80, false, "#0.0", Refused::Keep, [] { return double(display().RevCoupling); },
     [](double v, const QString&) { display().RevCoupling = float(v); },
     [](VurizorMainUi& w, const QString& text) {
         setCaptionOf(w, "lbRevCoupling", 0, QLatin1Char('-') + text + QStringLiteral(" dB"));
     }},
    // the modulation depth the run sends, within the range the settings reader accepts
    {"tbDepth", 1, 100, false, "###0.0", Refused::Revert, [] { return double(settings().Depth); },
     [](double v, const QString&) { settings().Depth = float(v); }, nullptr},
};

const Binding* bindingOf(const QString& box) {
    for (const Binding& b : kBindings)
        if (box.compare(QLatin1String(b.box), Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

// The boxes that select their whole text when they get the focus.
constexpr const char* kSelectOnFocus[] = {"tbAmpliGain",  "tbAtt",       "tbCW",          "tbDepth",    "tbDwell",
                                          "tbDwell2Step", "tbFreqStart", "tbFreqStep",    "tbFreqStop", "tbFwdCoupling",
                                          "tbMakeFile",   "tbPMAtt",     "tbRevCoupling", "tbToller"};
// Enter in these boxes moves the focus on (leaving the box processes it).
struct EnterMove {
    const char* from;
    const char* to;
};
constexpr EnterMove kEnterMoves[] = {
    {"tbFreqStart", "tbFreqStop"}, {"tbFreqStop", "tbFreqStep"}, {"tbFreqStep", "tbDwell"}};
// Every other box with a processing of its own runs it on Enter.
constexpr const char* kEnterProcesses[] = {"tbDwell",     "tbDwell2Step", "tbCW",          "tbToller",
                                           "tbAtt",       "tbPMAtt",      "tbFwdCoupling", "tbRevCoupling",
                                           "tbAmpliGain", "tbMakeFile",   "tbStartDelay",  "tbDepth"};

bool processBinding(VurizorMainUi& w, const Binding& b) {
    forms::TextBox* box = w.textBox(QLatin1String(b.box));
    double value = 0;
    const double max = b.maxIsTestLevel ? settings().TestLevel : b.max;
    // a text that is no number is refused, whatever 0 would be
    const bool accepted = entryNumber(box->text(), &value) && value >= b.min && value <= max;
    if (accepted) {
        const QString text = shown(value, b.pattern);
        b.set(value, text);
        box->setText(b.refused == Refused::Revert ? shown(b.get(), b.pattern) : text);
        if (b.after) b.after(w, text);
    } else if (b.refused == Refused::Revert) {
        box->setText(shown(b.get(), b.pattern));
    }
    return accepted;
}

}  // namespace

void VurizorMainUi::attachEntries() {
    for (const char* name : kSelectOnFocus)
        on(QLatin1String(name), Event::GotFocus,
           [this, name](EventArgs&) { textBox(QLatin1String(name))->selectAll(); });
    for (const EnterMove& m : kEnterMoves) {
        const QString from = QLatin1String(m.from), to = QLatin1String(m.to);
        onKeyPress(from, [this, from, to](EventArgs& a) {
            if (a.keyAscii != 13) return;
            a.keyAscii = 0;
            textBox(to)->setFocus();
            // A window that does not have the focus (or a box that keeps it) processes the box here.
            if (QApplication::focusWidget() != textBox(to)->widget()) leaveEntry(from);
        });
    }
    for (const char* name : kEnterProcesses) {
        const QString box = QLatin1String(name);
        onKeyPress(box, [this, box](EventArgs& a) {
            if (a.keyAscii != 13) return;
            a.keyAscii = 0;
            leaveEntry(box);
        });
    }
    for (const char* name :
         {"tbFreqStart", "tbFreqStop", "tbFreqStep", "tbDwell", "tbDwell2Step", "tbCW", "tbToller", "tbAtt", "tbPMAtt",
          "tbFwdCoupling", "tbRevCoupling", "tbAmpliGain", "tbMakeFile", "tbStartDelay", "tbDepth"}) {
        const QString box = QLatin1String(name);
        onLostFocus(box, [this, box](int) { leaveEntry(box); });
    }
    // the level list: a choice, Enter or leaving it
    onClick(QStringLiteral("cbLimit"), [this] { cbLimitChoose(); });
    onKeyPress(QStringLiteral("cbLimit"), [this](EventArgs& a) {
        if (a.keyAscii != 13) return;
        a.keyAscii = 0;
        cbLimitChoose();
    });
    onLostFocus(QStringLiteral("cbLimit"), [this](int) { cbLimitChoose(); });
    onClick(QStringLiteral("cbModName"), [this] { cbModNameClick(); });
    onClick(QStringLiteral("chkStep"), [this] { chkStepClick(); });
    onClick(QStringLiteral("chkStartDelay"), [this] { chkStartDelayClick(); });
}

void VurizorMainUi::leaveEntry(const QString& name) {
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    if (const Binding* b = bindingOf(name)) {
        processBinding(*this, *b);
        if (name == QLatin1String("tbDwell")) timer(QStringLiteral("TimerDwell"))->setInterval(vb::CLng(s.Dwell));
        return;
    }
    auto* box = textBox(name);
    if (!box) return;
    const QString text = box->text();

    if (name == QLatin1String("tbFreqStart") || name == QLatin1String("tbFreqStop")) {
        const bool isStart = name == QLatin1String("tbFreqStart");
        const float start = float(entryValue(textBox(QStringLiteral("tbFreqStart"))->text()));
        const float stop = float(entryValue(textBox(QStringLiteral("tbFreqStop"))->text()));
        if (!(start < stop)) {
            MsgBox(isStart ? QStringLiteral("Start Frequency must be lower than Stop Frequency")
                           : QStringLiteral("Stop Frequency must be higher than Start Frequency"),
                   vbOKOnly);
            return;
        }
        const float value = isStart ? start : stop;
        float& field = isStart ? s.StartFreq : s.StopFreq;
        if (value >= 0.00001f && value <= 6000) field = value;
        box->setText(shown(field, "###0.000"));
        // The table whose settings are being taken into use stays the table in use.
        if (!isSet(g.FillingTableGrid)) {
            g.AutoTableData.StartFreq = 0;
            InitMakeSetupGrid();
        }
        SetGraphYScale();
        ChangeFrequency();
        AutoShowScanParameters(*this);
        return;
    }
    if (name == QLatin1String("tbFreqStep")) {
        const double value = entryValue(text);
        if (isSet(s.StepInPercent)) {
            s.StepPercent = float(value < 0.13 ? 0.15 : value > 5 ? 5 : value);
            box->setText(shown(s.StepPercent, "##0.0"));
            if (!isSet(g.FillingTableGrid)) {
                g.AutoTableData.StartFreq = 0;
                InitMakeSetupGrid();
            }
        } else {
            if (value >= 0.000009999 && value <= 10) s.StepFreq = float(value);
            box->setText(shown(s.StepFreq, "###0.000"));
        }
        return;
    }
    if (name == QLatin1String("tbAmpliGain")) {
        const QString gain = fixedDecimal(text);
        g.AutoDisplay.AmplifierName.set(gain);
        box->setText(gain);
        label(QStringLiteral("lbAmpliGain"))->setCaption(gain);
        return;
    }
    if (name == QLatin1String("tbMakeFile")) {
        // A table name must name a file in the table folder: no folder parts.
        const QString stem = text.trimmed();
        if (!stem.isEmpty() && !model::acceptFileStem(QStringLiteral("Table"), stem)) return;
        s.TableName.set(text);
        return;
    }
    if (name == QLatin1String("tbStartDelay")) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        if (!digits.match(text).hasMatch()) {
            MsgBox(QStringLiteral("Must be a positive integer number."), vbOKOnly | vbCritical, DefaultMsgTitle);
            return;
        }
        QString plain = text;
        while (plain.size() > 1 && plain.startsWith(QLatin1Char('0'))) plain.remove(0, 1);
        if (plain.size() > 5 || plain.toInt() > 36000) {
            MsgBox(QStringLiteral("The maximum accepted value is 36000 s"), vbOKOnly | vbCritical, DefaultMsgTitle);
            return;
        }
        box->setText(plain);
        box->setSelStart(int(plain.size()));
        return;
    }
}

void VurizorMainUi::cbLimitChoose() {
    auto* list = combo(QStringLiteral("cbLimit"));
    const QString text = list->text();
    if (text.trimmed().isEmpty()) return;
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    const double level = entryValue(text);
    // A level the settings reader would refuse is not taken: the list shows the stored one again. The
    // reader takes a tolerance from 0 to the level, so a level below 0 could never be read back.
    if (level < 0 || level > 500) {
        list->setText(fixedDecimal(vb::CStrSingle(s.TestLevel)));
        return;
    }
    s.TestLevel = float(level);
    if (isSet(s.StandardMode)) {
        s.Toller = s.TestLevel / 100 * 10;
        textBox(QStringLiteral("tbToller"))->setText(shown(s.Toller, "##0.0"));
        leaveEntry(QStringLiteral("tbToller"));
    }
    SetLevelRangeList(s.TestLevel);
    SetUpTable();
}

void VurizorMainUi::cbModNameClick() {
    GlobalStore& g = store();
    if (!isSet(g.MainFormActive)) return;
    g.AutoSettings.ModIndex = qint16(combo(QStringLiteral("cbModName"))->listIndex());
    AutoShowScanParameters(*this);
}

void VurizorMainUi::chkStepClick() {
    model::TestSettings& s = store().AutoSettings;
    const bool percent = check(QStringLiteral("chkStep"))->value() == 1;
    s.StepInPercent = toFlag(percent);
    s.CondStepInPercent = toFlag(!percent);
    auto* unit = label(QStringLiteral("lbFreqU"), 2);
    unit->setCaption(percent ? QStringLiteral("%") : QStringLiteral("MHz"));
    unit->setFontName(QStringLiteral("Arial"));
    textBox(QStringLiteral("tbFreqStep"))
        ->setText(percent ? shown(s.StepPercent, "##0.0") : shown(s.StepFreq, "###0.000"));
}

void VurizorMainUi::chkStartDelayClick() {
    const bool on = check(QStringLiteral("chkStartDelay"))->value() == 1;
    textBox(QStringLiteral("tbStartDelay"))->setEnabled(on);
    label(QStringLiteral("lbDelaylU"))->setEnabled(on);
}

}  // namespace tarvo::automotive
