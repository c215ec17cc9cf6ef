// The current limit and the forward-power limit in the automotive window: the limit editor opened from
// File > Limits and the "..." button, the default limit, the settings panel's current-limit look
// (ISO 11452-4) and level look (ISO 11452-5), and the power limit in watts or as a factor.
#include "automotive/window/autodialogs.h"
#include "automotive/window/parts.h"
#include "automotive/window/vurizormainui.h"
#include "model/limitrecord.h"
#include "platform/forms/clock.h"
#include "store/store.h"

namespace tarvo::automotive {

namespace {

constexpr int kNewLimit = 0;
constexpr int kOpenLimit = 1;
constexpr int kShowLimit = -1;

}  // namespace

Limits::Limits(VurizorMainUi& w) : w_(w) {
    w_.onClick(QStringLiteral("mnuShowLimit"), [this] { openLimitEditor(kShowLimit); });
    w_.onClick(QStringLiteral("cmdShowLimit"), [this] { openLimitEditor(kShowLimit); });
    w_.onClick(QStringLiteral("mnuNewLimit"), [this] { openLimitEditor(kNewLimit); });
    w_.onClick(QStringLiteral("mnuOpenLimit"), [this] { openLimitEditor(kOpenLimit); });
}

void Limits::openLimitEditor(int mode) {
    if (!automotiveDialogs().limitEditor) return;
    Form* editor = automotiveDialogs().limitEditor(w_);
    if (!editor) return;
    editor->showForm(false);
    if (mode == kShowLimit) return;
    if (mode == kNewLimit) {
        // The editor starts a new limit only once it is active; events run between the checks. An editor
        // closed meanwhile is waited for no longer.
        const QPointer<Form> alive(editor);
        while (alive && alive->isVisible() && !alive->callMethod(QStringLiteral("FormActivated")).toBool())
            DoEventsOnce();
        if (!alive || !alive->isVisible()) return;
    }
    editor->callMethod(QStringLiteral("InitLimitForm"), {mode});
}

void Limits::SetDefaultLimit() {
    model::LimitRecord& limit = store().LimitData;
    model::LimitRecord fresh = model::defaultLimitRecord();
    fresh.Tolerance = limit.Tolerance;
    fresh.TolerancePosition = limit.TolerancePosition;
    limit = fresh;
}

void Limits::ShowLimitControls(bool currentLimitLook) {
    w_.menu(QStringLiteral("mnuFileChilds"), 5)->setEnabled(currentLimitLook);
    w_.frame(QStringLiteral("frSettingsMeasure"), 1)
        ->setCaption(currentLimitLook ? QStringLiteral("Limit name") : QStringLiteral("Limit"));
    auto show = [](forms::Control* c, bool on) {
        c->setVisible(on);
        c->setEnabled(on);
    };
    for (int i = 0; i <= 3; ++i) show(w_.label(QStringLiteral("lbLimit"), i), !currentLimitLook);
    show(w_.combo(QStringLiteral("cbLimit")), !currentLimitLook);
    show(w_.textBox(QStringLiteral("tbToller")), !currentLimitLook);
    show(w_.label(QStringLiteral("lbLimit"), 4), currentLimitLook);
    show(w_.label(QStringLiteral("lbLimit"), 5), currentLimitLook);
    show(w_.textBox(QStringLiteral("tbPWMulti")), currentLimitLook);
    show(w_.textBox(QStringLiteral("tbLimit")), currentLimitLook);
    show(w_.button(QStringLiteral("cmdShowLimit")), currentLimitLook);
}

void Limits::setPowerLimit(bool inWatt) {
    const model::TestSettings& s = store().AutoSettings;
    w_.textBox(QStringLiteral("tbPWMulti"))->setText(QString::number(inWatt ? s.PowerLimit : s.PowerLimitFactor));
    w_.label(QStringLiteral("lbLimit"), 4)
        ->setCaption(inWatt ? QStringLiteral("Power limit") : QStringLiteral("Power limit factor"));
    w_.label(QStringLiteral("lbLimit"), 5)->setCaption(inWatt ? QStringLiteral("Watt") : QStringLiteral("X"));
}

}  // namespace tarvo::automotive
