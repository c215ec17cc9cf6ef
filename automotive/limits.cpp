// The current limit and the forward-power limit in the automotive window: the limit editor opened from
// File > Limits and the "..." button, the default limit, the settings panel's current-limit look
// (ISO 11452-4) and level look (ISO 11452-5), and the power limit in watts or as a factor.
#include "automotive/autodialogs.h"
#include "automotive/vurizormainui.h"
#include "model/limitrecord.h"
#include "platform/forms/clock.h"
#include "store/store.h"

namespace tarvo::automotive {

namespace {

constexpr int kNewLimit = 0;
constexpr int kOpenLimit = 1;
constexpr int kShowLimit = -1;

}  // namespace

void VurizorMainUi::attachLimits() {
    onClick(QStringLiteral("mnuShowLimit"), [this] { openLimitEditor(kShowLimit); });
    onClick(QStringLiteral("cmdShowLimit"), [this] { openLimitEditor(kShowLimit); });
    onClick(QStringLiteral("mnuNewLimit"), [this] { openLimitEditor(kNewLimit); });
    onClick(QStringLiteral("mnuOpenLimit"), [this] { openLimitEditor(kOpenLimit); });
    registerMethod(QStringLiteral("setPowerLimit"), [this](const QVariantList& args) {
        setPowerLimit(args.value(0).toBool());
        return QVariant();
    });
}

void VurizorMainUi::openLimitEditor(int mode) {
    if (!automotiveDialogs().limitEditor) return;
    Form* editor = automotiveDialogs().limitEditor(*this);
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

void VurizorMainUi::SetDefaultLimit() {
    model::LimitRecord& limit = store().LimitData;
    model::LimitRecord fresh = model::defaultLimitRecord();
    fresh.Tolerance = limit.Tolerance;
    fresh.TolerancePosition = limit.TolerancePosition;
    limit = fresh;
}

void VurizorMainUi::ShowLimitControls(bool currentLimitLook) {
    menu(QStringLiteral("mnuFileChilds"), 5)->setEnabled(currentLimitLook);
    frame(QStringLiteral("frSettingsMeasure"), 1)
        ->setCaption(currentLimitLook ? QStringLiteral("Limit name") : QStringLiteral("Limit"));
    auto show = [](forms::Control* c, bool on) {
        c->setVisible(on);
        c->setEnabled(on);
    };
    for (int i = 0; i <= 3; ++i) show(label(QStringLiteral("lbLimit"), i), !currentLimitLook);
    show(combo(QStringLiteral("cbLimit")), !currentLimitLook);
    show(textBox(QStringLiteral("tbToller")), !currentLimitLook);
    show(label(QStringLiteral("lbLimit"), 4), currentLimitLook);
    show(label(QStringLiteral("lbLimit"), 5), currentLimitLook);
    show(textBox(QStringLiteral("tbPWMulti")), currentLimitLook);
    show(textBox(QStringLiteral("tbLimit")), currentLimitLook);
    show(button(QStringLiteral("cmdShowLimit")), currentLimitLook);
}

void VurizorMainUi::setPowerLimit(bool inWatt) {
    const model::TestSettings& s = store().AutoSettings;
    textBox(QStringLiteral("tbPWMulti"))->setText(QString::number(inWatt ? s.PowerLimit : s.PowerLimitFactor));
    label(QStringLiteral("lbLimit"), 4)
        ->setCaption(inWatt ? QStringLiteral("Power limit") : QStringLiteral("Power limit factor"));
    label(QStringLiteral("lbLimit"), 5)->setCaption(inWatt ? QStringLiteral("Watt") : QStringLiteral("X"));
}

}  // namespace tarvo::automotive
