#pragma once
// The dialogs of this folder exist once per program (each a window that a main window shows and that
// unloads on close). Their one home, and the reset that closes what a test left open.

#include "platform/forms/form.h"

#include <QPointer>

namespace tarvo::setup {

enum class DialogSlot {
    RadiatedMultiScan,
    ConductedMultiScan,
    AutomotiveMultiScan,
    Limits,
    CPMode,
    Levelling,
    EutMonitoring,
    Laboratory,
    UncertaintyBudget,
    Count
};

// The open dialog of a slot (null when none).
QPointer<Form>& dialogSlot(DialogSlot slot);

// The dialog of `slot` while it is open, else nullptr.
template <class Dialog>
Dialog* openDialogOf(DialogSlot slot) {
    auto* d = qobject_cast<Dialog*>(dialogSlot(slot).data());
    return d && d->isVisible() ? d : nullptr;
}

// The dialog of `slot` shown modeless and made the active window: the one open, else a new one from
// `make`. A dialog of one thing (`key`: a settings file, an application) open for another unloads first.
template <class Dialog, class Make>
Dialog* showDialogOf(DialogSlot slot, Make make, const QString& key = {}) {
    QPointer<Form>& open = dialogSlot(slot);
    auto* d = qobject_cast<Dialog*>(open.data());
    if (d && d->isVisible() && d->property("dialogKey").toString() != key) {
        d->unload();
        d = nullptr;
    }
    if (!d || !d->isVisible()) {
        d = make();
        d->setProperty("dialogKey", key);
        d->setAttribute(Qt::WA_DeleteOnClose);
        open = d;
    }
    d->showForm(false);
    d->activateWindow();
    d->activate();
    return d;
}

// Registers (once) the process-state reset that deletes every open dialog of this folder.
void registerDialogReset();

}  // namespace tarvo::setup
