// The automotive window while a run owns it: every control but the run controls and the timers is
// greyed, and afterwards enabled again except those that were already disabled before the lock; the
// component names of the set-up drawing stay readable. The set-up frames a sweep greys.
#include "automotive/run/parts.h"
#include "platform/forms/clock.h"
#include "platform/forms/control.h"
#include "runcore/runcontrols.h"

namespace tarvo::automotive {

namespace {

using K = forms::ControlKind;

bool lockable(const forms::Control* c) {
    const K kind = c->kind();
    return kind != K::Timer && kind != K::Line && kind != K::Shape;
}

}  // namespace

void WindowLock::AutoLockFormControls(bool enable, const QStringList& keep) {
    Form& w = w_;
    const QList<forms::Control*>& controls = w.controls();
    if (!enable && !locked_) {
        // the controls disabled before this lock, by position; each lock remembers afresh (a row of a
        // multi-scan run locks a window that is locked already and keeps what the first lock found)
        remembered_.assign(std::size_t(controls.size()), QString());
        for (int i = 0; i < controls.size(); ++i)
            if (lockable(controls[i]) && !controls[i]->enabled()) remembered_[std::size_t(i)] = controls[i]->name();
        locked_ = true;
    } else if (enable && !locked_) {
        return;  // nothing locked by a run: nothing to give back
    }
    for (forms::Control* c : controls)
        if (lockable(c) && !keep.contains(c->name(), Qt::CaseSensitive)) c->setEnabled(enable);
    if (enable) {
        const std::size_t n = std::min(remembered_.size(), std::size_t(controls.size()));
        for (std::size_t j = 0; j < n; ++j)
            if (!remembered_[j].isEmpty() && lockable(controls[int(j)]) && controls[int(j)]->name() == remembered_[j])
                controls[int(j)]->setEnabled(false);
        remembered_.clear();
        locked_ = false;
    }
    for (const char* name : {"lbGenerale", "lbPM"})
        for (forms::Control* c : w.array(QLatin1String(name))) c->setEnabled(true);
    for (const char* name : {"lbAmpliGain", "lbGenName"})
        if (auto* c = w.find(QLatin1String(name))) c->setEnabled(true);
    ctx_.store().ControlsEnabled = toFlag(enable);
}

void AutoEnableSetupPanels(Form& w, bool enable) {
    runcore::enableControls(w, {{QStringLiteral("frSetupTable"), 3}}, enable);
    DoEventsOnce();
    runcore::enableControls(w, {{QStringLiteral("frSetupTable"), 0}, {QStringLiteral("frSettingsMeasure"), 5}}, enable);
}

}  // namespace tarvo::automotive
