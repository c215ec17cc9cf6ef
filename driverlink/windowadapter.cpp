#include "driverlink/windowadapter.h"

#include <QCursor>

#include "driverlink/driverlink.h"
#include "driverlink/storesettings.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/units.h"
#include "store/store.h"

namespace tarvo::driverlink {

namespace {

using K = forms::ControlKind;

// The controls of every application's window, then each application's own.
std::vector<LinkControl> commonControls() {
    // Index -1 marks a single control. lbStatus needs a row for each member, because the check
    // looks up one index at a time. The order here is the order in which problems are reported.
    return {
        {"cmdExec", -1, K::CommandButton, "START / Abort of the run: nothing read (the run tells isRunOn)"},
        {"cmdPause", -1, K::CommandButton, "enabled read, focus (the run tells isPaused)"},
        {"cmdRF", -1, K::CheckBox, "toggle button: pressed state and caption \"RF ON\"/\"RF OFF\""},
        {"cmdMod", -1, K::CheckBox, "toggle button: pressed state and caption \"MOD ON\"/\"MOD OFF\""},
        {"lbStatus", 0, K::Label, "status line (SetStatus writes both members)"},
        {"lbStatus", 1, K::Label, "status line (SetStatus writes both members)"},
        {"lbCurrFreq", -1, K::Label, "caption: the frequency sent"},
        {"lbCurrLevel", -1, K::Label, "caption: the level sent"},
        {"lbFwdMeas", -1, K::Label, "caption: forward read-out"},
        {"lbRevMeas", -1, K::Label, "caption and back colour: reverse read-out"},
        {"lbMonitorMeas", -1, K::Label, "caption (its Change runs), enabled read: monitor or field read-out"},
        {"tbMakeFreq", -1, K::TextBox, "text: the frequency sent"},
        {"tbMakeLevel", -1, K::TextBox, "text: the level sent"},
        {"tbMakeMonitor", -1, K::TextBox, "text: monitor or field read-out"},
        {"TimerDwell", -1, K::Timer, "enabled: the dwell of a table-level run"},
        {"TimerProbe", -1, K::Timer, "enabled and interval: the levelling step"},
        {"TimerLoggin", -1, K::Timer, "enabled: off while the communication-error message shows"},
    };
}

// Works on a fresh copy, so one application's additions do not reach another's list.
std::vector<LinkControl> controlsOf(App app) {
    std::vector<LinkControl> list = commonControls();
    switch (app) {
        case App::Conducted:
            list.push_back({"tbMakePM", 0, K::TextBox, "text: forward power while a table is made"});
            list.push_back({"tbMakePM", 1, K::TextBox, "text: reverse power while a table is made"});
            list.push_back({"cmdLimitsSetup", -1, K::CommandButton, "disabled by the communication-error routine"});
            break;
        case App::Automotive:
            list.push_back({"tbMakeForward", -1, K::TextBox, "text: forward power"});
            list.push_back({"tbMakeReverse", -1, K::TextBox, "text: reverse power"});
            break;
        case App::Radiated:
            list.push_back({"TimerContinue", -1, K::Timer, "disabled when no run takes a frequency"});
            // Only member 1 of the option array is needed, as it is the only one the link reads.
            list.push_back({"optdBm", 1, K::OptionButton, "value read: forward read-out in V/m or dBm"});
            break;
    }
    return list;
}

// Index 0 is a real array member and gets its brackets: tbMakePM with 0 gives "tbMakePM(0)", while
// cmdRF with -1 stays "cmdRF".
QString displayName(const QString& name, int index) {
    return index < 0 ? name : name + QStringLiteral("(") + QString::number(index) + QStringLiteral(")");
}

// The hint is added to the kind that is required, since a check box that looks like a button is
// easily built as a plain one. The kind found is named without it.
QString kindText(K kind) {
    const QString name = forms::kindName(kind);
    return kind == K::CheckBox ? name + QStringLiteral(" (a toggle button)") : name;
}

}  // namespace

const std::vector<LinkControl>& linkControls(App app) {
    // All three lists are built on the first call and kept, so the reference returned stays valid
    // and later calls cost nothing.
    static const std::vector<LinkControl> radiated = controlsOf(App::Radiated);
    static const std::vector<LinkControl> conducted = controlsOf(App::Conducted);
    static const std::vector<LinkControl> automotive = controlsOf(App::Automotive);
    switch (app) {
        case App::Radiated: return radiated;
        case App::Conducted: return conducted;
        // Leaves the switch for the return at the end, so the function returns a list on every
        // path.
        case App::Automotive: break;
    }
    return automotive;
}

QStringList checkLinkControls(const Form& window, App app) {
    QStringList problems;
    for (const LinkControl& c : linkControls(app)) {
        const forms::Control* found = window.find(c.name, c.index);
        const QString name = displayName(c.name, c.index);
        // Absence is tested first, because there is no kind to read from a null pointer. Each
        // control gives at most one text, and the loop goes on to the end so that one call shows
        // all the gaps.
        if (!found)
            problems << name + QStringLiteral(" is missing");
        else if (c.kind && found->kind() != *c.kind)
            problems << name + QStringLiteral(" must be a ") + kindText(*c.kind) + QStringLiteral(", not a ") +
                            forms::kindName(found->kind());
    }
    return problems;
}

void LockFormControls(Form& window, bool enable, const QStringList& keepNames) {
    for (forms::Control* c : window.controls()) {
        const K kind = c->kind();
        // For a timer, enabled means running: locking would stop it, and unlocking would start
        // every timer in the window.
        if (kind == K::Timer || kind == K::Line || kind == K::Shape) continue;
        // Named controls are skipped in both directions, so an unlock does not enable one that was
        // disabled for another reason.
        if (keepNames.contains(c->name(), Qt::CaseSensitive)) continue;
        // Earlier states are not remembered: after an unlock, a control that was disabled before
        // the lock is enabled too.
        c->setEnabled(enable);
    }
    store().ControlsEnabled = toFlag(enable);
}

// The list of names is read when the run ends, not here, so later changes to it count. The
// callback holds this object's address, which fits with the adapter not being copyable.
FormLinkWindow::FormLinkWindow(App app, Form& window)
    : app_(app), window_(window), noRun_([this] { LockFormControls(window_, true, store().KeepEnabledNames); }) {}

FormLinkWindow::~FormLinkWindow() { detach(); }

void FormLinkWindow::attachTo(DriverLink& link) {
    // Leaves the previous link first, so that two links do not report to the same window through
    // this adapter.
    detach();
    link.setWindow(this);
    link_ = &link;
}

void FormLinkWindow::detach() {
    // Another window may have attached to the link since. If A attached and then B, A's going must
    // leave B in place, so the link is cleared only while it still points here.
    if (link_ && &link_->window() == this) link_->setWindow(nullptr);
    link_ = nullptr;
}

// Read anew on each call, so a change in the store is seen without attaching again.
LinkSettings FormLinkWindow::settings() const { return linkSettingsFromStore(app_); }

void FormLinkWindow::setStatus(const QString& text) {
    // Goes over the array, however many members the form has, so both status lines show the same
    // text.
    for (forms::Control* c : window_.array(QStringLiteral("lbStatus"))) c->setCaption(text);
}

QString FormLinkWindow::caption(const QString& control) const {
    const forms::Control* c = window_.find(control);
    return c ? c->caption() : QString();
}

void FormLinkWindow::setCaption(const QString& control, const QString& text) {
    if (forms::Control* c = window_.find(control)) c->setCaption(text);
}

void FormLinkWindow::setText(const QString& control, int index, const QString& text) {
    if (forms::TextBox* box = window_.textBox(control, index)) box->setText(text);
}

void FormLinkWindow::setPressed(const QString& button, bool pressed) {
    if (forms::CheckBox* toggle = window_.check(button)) toggle->setValue(pressed ? 1 : 0);
}

bool FormLinkWindow::isEnabled(const QString& control) const {
    const forms::Control* c = window_.find(control);
    // A control that is not there reads as disabled.
    return c && c->enabled();
}

void FormLinkWindow::setEnabled(const QString& control, bool on) {
    // On a timer this starts or stops it, which is how the link arms the levelling step.
    if (forms::Control* c = window_.find(control)) c->setEnabled(on);
}

void FormLinkWindow::setInterval(const QString& timer, int ms) {
    if (forms::Timer* t = window_.timer(timer)) t->setInterval(ms);
}

void FormLinkWindow::setBackColor(const QString& control, int paletteColour) {
    // Takes a palette index and converts it here, so callers do not pass RGB values.
    if (forms::Control* c = window_.find(control)) c->setBackColor(QBColor(paletteColour));
}

bool FormLinkWindow::optionValue(const QString& option, int index) const {
    const forms::OptionButton* o = window_.option(option, index);
    return o && o->value();
}

void FormLinkWindow::focus(const QString& control) {
    if (forms::Control* c = window_.find(control)) c->setFocus();
}

void FormLinkWindow::setWaitCursor(bool on) {
    if (on)
        window_.setCursor(Qt::WaitCursor);
    else
        window_.unsetCursor();
}

}  // namespace tarvo::driverlink
