#include "platform/forms/activation.h"

#include "platform/forms/form.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace tarvo::forms {

Activation& Activation::instance() {
    static Activation* one = new Activation;
    return *one;
}

Form* Activation::windowFormOf(QWidget* topLevel) const {
    auto* form = qobject_cast<Form*>(topLevel);
    if (!form || !form->isVisible()) return nullptr;
    for (const QPointer<QMdiArea>& area : areas_) {
        if (!area || area->window() != form) continue;
        QMdiSubWindow* sub = area->activeSubWindow();
        if (auto* child = sub ? qobject_cast<Form*>(sub->widget()) : nullptr; child && child->isVisible()) return child;
    }
    return form;
}

void Activation::sync() {
    // A box, a desktop dialog or another program holds the focus: no window of ours took over.
    if (Form* form = windowFormOf(QApplication::activeWindow())) activate(form);
}

void Activation::activate(Form* form) {
    if (!form || form == active_) return;
    QPointer<Form> before = active_;
    QPointer<Form> now = form;
    active_ = form;  // set first: a handler that opens a box comes back to the same active window
    if (before) before->runDeactivate();
    if (now && active_ == now) now->runActivate();
}

void Activation::forget(Form* form) {
    if (active_ == form) active_ = nullptr;
}

void Activation::watch(QMdiArea* area) {
    if (!area) return;
    areas_.removeAll(nullptr);
    if (areas_.contains(area)) return;
    areas_.append(area);
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // nullptr: the area lost its active child to a window outside it (maybe only a box).
        if (auto* child = sub ? qobject_cast<Form*>(sub->widget()) : nullptr; child && child->isVisible())
            activate(child);
    });
}

}  // namespace tarvo::forms
