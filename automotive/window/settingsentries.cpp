// The settings boxes of the automotive window, on the shared box rules: one binding table (box, record
// field, pattern, what Enter and the focus do). Every box reads its entry when it loses the focus (the
// first comma made a point, then the leading number), checks it against its range, stores it and shows
// the stored value with its pattern; an entry that is no number is refused. The start, stop and step
// boxes, the tolerance, the power-meter attenuator, the texts and the lists have their own processing.
#include "automotive/panel/autopanel.h"
#include "automotive/window/parts.h"
#include "automotive/window/vurizormainui.h"
#include "model/levelling.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "model/tablenames.h"
#include "platform/files/vbnum.h"
#include "store/store.h"
#include "windows/boxrules.h"
#include "windows/boxtext.h"

#include <cmath>

namespace tarvo::automotive {

namespace {

using model::fixedDecimal;
using windows::BoxRule;
using windows::masked;
using windows::NumberBox;

model::TestSettings& settings() { return store().AutoSettings; }
model::DisplaySetting& display() { return store().AutoDisplay; }

QString boxText(Form& w, const char* box) {
    auto* t = w.textBox(QLatin1String(box));
    return t ? t->text() : QString();
}

// The number of a box, with whether its text begins with one.
float entryNumber(const QString& text, bool* isNumber) { return windows::readNumber(text, isNumber); }

// The table in use no longer matches the settings and the set-up grid follows them (not while a
// table's settings are being taken into use).
void settingsChangedTable(VurizorMainUi& w) {
    if (isSet(store().FillingTableGrid)) return;
    store().AutoTableData.StartFreq = 0;
    w.InitMakeSetupGrid();
}

}  // namespace

SettingsEntries::SettingsEntries(VurizorMainUi& w) : w_(w) {
    auto field = [](float model::TestSettings::*member) { return [member]() -> float& { return settings().*member; }; };
    auto displayField = [](float model::DisplaySetting::*member) {
        return [member]() -> float& { return display().*member; };
    };
    // a plain number box: an entry that is no number or out of range shows the stored value again
    auto number = [&w](const char* box, NumberBox rule) {
        return windows::numberBox(w, QLatin1String(box), rule.refusesNonNumbers());
    };
    // the same, leaving a refused entry as typed
    auto keeping = [&w](const char* box, NumberBox rule) {
        return windows::numberBox(w, QLatin1String(box), rule.refusesNonNumbers().keepsRefusedText());
    };
    auto dBLabels = [&w](const char* box, const char* label, std::initializer_list<int> members, const char* prefix) {
        const std::vector<int> list(members);
        return [&w, box, label, list, prefix] {
            for (int i : list) w.setCaption(label, QLatin1String(prefix) + boxText(w, box) + QStringLiteral(" dB"), i);
        };
    };
    auto dwellTimer = [&w] { w.timer(QStringLiteral("TimerDwell"))->setInterval(vb::CLng(settings().Dwell)); };
    using M = model::TestSettings;
    using D = model::DisplaySetting;
    rules_ = {
        BoxRule("tbFreqStart").enterMovesOrValidates("tbFreqStop").lostFocus([this](int) { startStop(true); }),
        BoxRule("tbFreqStop").enterMovesOrValidates("tbFreqStep").lostFocus([this](int) { startStop(false); }),
        BoxRule("tbFreqStep").enterMovesOrValidates("tbDwell").lostFocus([this](int) { step(); }),
        BoxRule("tbDwell").lostFocus(
            number("tbDwell", NumberBox(field(&M::Dwell), 10, 1e6f, "###0").then(dwellTimer, true))),
        BoxRule("tbDwell2Step").lostFocus(number("tbDwell2Step", NumberBox(field(&M::Dwell2Step), 10, 10000, "###0"))),
        BoxRule("tbCW").lostFocus(number("tbCW", NumberBox(field(&M::CWFreq), 1, 6000, "###0.000"))),
        // the tolerance stays within the test level, as the settings reader requires
        BoxRule("tbToller").lostFocus([this](int) { tolerance(); }),
        BoxRule("tbAtt").lostFocus(
            keeping("tbAtt", NumberBox(field(&M::Attenuation), 0, 80, "#0").then(dBLabels("tbAtt", "lbAtt", {0}, "")))),
        BoxRule("tbPMAtt").lostFocus([this](int) { pmAttenuator(); }),
        BoxRule("tbFwdCoupling")
            .lostFocus(keeping("tbFwdCoupling", NumberBox(displayField(&D::FwdCoupling), 0, 80, "#0.0")
                                                    .then(dBLabels("tbFwdCoupling", "lbFwdCoupling", {0, 1}, "-")))),
        BoxRule("tbRevCoupling")
            .lostFocus(keeping("tbRevCoupling", NumberBox(displayField(&D::RevCoupling), 0, 80, "#0.0")
                                                    .then(dBLabels("tbRevCoupling", "lbRevCoupling", {0}, "-")))),
        BoxRule("tbAmpliGain").lostFocus([this](int) { amplifierName(); }),
        BoxRule("tbMakeFile").lostFocus([this](int) { tableName(); }),
        BoxRule("tbStartDelay").noFocusSelection().lostFocus([&w](int) {
            windows::validateStartDelay(w, QStringLiteral("tbStartDelay"), -1, {-1});
        }),
        // the modulation depth the run sends, within the range the settings reader accepts
        BoxRule("tbDepth").lostFocus(number("tbDepth", NumberBox(field(&M::Depth), 1, 100, "###0.0"))),
    };
    windows::attachBoxRules(w, rules_);
    // the level list: a choice, Enter or leaving it
    w_.onClick(QStringLiteral("cbLimit"), [this] { cbLimitChoose(); });
    w_.onKeyPress(QStringLiteral("cbLimit"), [this](EventArgs& a) {
        if (a.keyAscii != 13) return;
        a.keyAscii = 0;
        cbLimitChoose();
    });
    w_.onLostFocus(QStringLiteral("cbLimit"), [this](int) { cbLimitChoose(); });
    w_.onClick(QStringLiteral("cbModName"), [this] { cbModNameClick(); });
    w_.onClick(QStringLiteral("chkStep"), [this] { chkStepClick(); });
    w_.onClick(QStringLiteral("chkStartDelay"), [this] { chkStartDelayClick(); });
}

void SettingsEntries::leaveEntry(const QString& name) {
    for (const BoxRule& r : rules_)
        if (r.box.compare(name, Qt::CaseInsensitive) == 0 && r.onLostFocus) r.onLostFocus(-1);
}

void SettingsEntries::startStop(bool start) {
    model::TestSettings& s = settings();
    bool changed = false;
    if (!windows::storeSweepEdge(w_, start, start ? s.StartFreq : s.StopFreq, "###0.000", &changed)) return;
    // a start or stop entered marks the table in use stale even when its value stays
    settingsChangedTable(w_);
    w_.SetGraphYScale();
    w_.ChangeFrequency();
    AutoShowScanParameters(w_, w_.isRunOn());
}

void SettingsEntries::step() {
    auto* box = w_.textBox(QStringLiteral("tbFreqStep"));
    model::TestSettings& s = settings();
    const double value = vb::Val(fixedDecimal(box->text()));
    if (isSet(s.StepInPercent)) {
        s.StepPercent = float(value < 0.13 ? 0.15 : value > 5 ? 5 : value);
        box->setText(masked(s.StepPercent, "##0.0"));
        settingsChangedTable(w_);
    } else {
        if (value >= 0.000009999 && value <= 10) s.StepFreq = float(value);
        box->setText(masked(s.StepFreq, "###0.000"));
    }
}

void SettingsEntries::tolerance() {
    auto* box = w_.textBox(QStringLiteral("tbToller"));
    model::TestSettings& s = settings();
    bool isNumber = false;
    const float value = entryNumber(box->text(), &isNumber);
    // a refused tolerance stays as typed
    if (!isNumber || value < 0.1f || value > s.TestLevel) return;
    const QString text = masked(value, "###0.0");
    s.Toller = float(vb::Val(text));
    box->setText(text);
}

void SettingsEntries::pmAttenuator() {
    auto* box = w_.textBox(QStringLiteral("tbPMAtt"));
    bool isNumber = false;
    const float value = entryNumber(box->text(), &isNumber);
    // a whole dB within 0..80 (a refused entry stays as typed); the factor follows the stored value
    if (!isNumber || value < 0 || value > 80) return;
    const QString text = masked(value, "#0");
    settings().PmAttenuation = vb::CInt(value);
    store().PmAttFactor = float(std::pow(10.0, settings().PmAttenuation / 10.0));
    box->setText(text);
    w_.setCaption("lbAtt", text + QStringLiteral(" dB"), 1);
    w_.setCaption("lbAtt", text + QStringLiteral(" dB"), 2);
}

void SettingsEntries::amplifierName() {
    auto* box = w_.textBox(QStringLiteral("tbAmpliGain"));
    const QString gain = fixedDecimal(box->text());
    display().AmplifierName.set(gain);
    box->setText(gain);
    w_.label(QStringLiteral("lbAmpliGain"))->setCaption(gain);
}

void SettingsEntries::tableName() {
    windows::checkTypedTableName(w_, model::tableExtension(model::App::Automotive, store().AutoDisplay.autoOption()));
}

void SettingsEntries::cbLimitChoose() {
    auto* list = w_.combo(QStringLiteral("cbLimit"));
    const QString text = list->text();
    if (text.trimmed().isEmpty()) return;
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    const double level = vb::Val(fixedDecimal(text));
    // A level the settings reader would refuse is not taken: the list shows the stored one again. The
    // reader takes a tolerance from 0 to the level, so a level below 0 could never be read back.
    if (level < 0 || level > 500) {
        list->setText(fixedDecimal(vb::CStrSingle(s.TestLevel)));
        return;
    }
    s.TestLevel = float(level);
    if (isSet(s.StandardMode)) {
        s.Toller = s.TestLevel / 100 * 10;
        w_.textBox(QStringLiteral("tbToller"))->setText(masked(s.Toller, "##0.0"));
        leaveEntry(QStringLiteral("tbToller"));
    }
    w_.SetLevelRangeList(s.TestLevel);
    w_.SetUpTable();
}

void SettingsEntries::cbModNameClick() {
    GlobalStore& g = store();
    if (!isSet(g.MainFormActive)) return;
    g.AutoSettings.ModIndex = qint16(w_.combo(QStringLiteral("cbModName"))->listIndex());
    AutoShowScanParameters(w_, w_.isRunOn());
}

void SettingsEntries::chkStepClick() {
    model::TestSettings& s = store().AutoSettings;
    const bool percent = w_.check(QStringLiteral("chkStep"))->value() == 1;
    s.StepInPercent = toFlag(percent);
    s.CondStepInPercent = toFlag(!percent);
    auto* unit = w_.label(QStringLiteral("lbFreqU"), 2);
    unit->setCaption(percent ? QStringLiteral("%") : QStringLiteral("MHz"));
    unit->setFontName(QStringLiteral("Arial"));
    w_.textBox(QStringLiteral("tbFreqStep"))
        ->setText(percent ? masked(s.StepPercent, "##0.0") : masked(s.StepFreq, "###0.000"));
}

void SettingsEntries::chkStartDelayClick() {
    const bool on = w_.check(QStringLiteral("chkStartDelay"))->value() == 1;
    w_.textBox(QStringLiteral("tbStartDelay"))->setEnabled(on);
    w_.label(QStringLiteral("lbDelaylU"))->setEnabled(on);
}

}  // namespace tarvo::automotive
