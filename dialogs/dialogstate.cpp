/*
 * Holds the one table of open dialogs, a guarded pointer per slot that turns null by itself when
 * its dialog is deleted; the reset deletes those still open.
 */
#include "dialogs/dialogstate.h"

#include "store/processstate.h"

namespace tarvo::setup {

QPointer<Form>& dialogSlot(DialogSlot slot) {
    static QPointer<Form> dialogs[int(DialogSlot::Count)];
    return dialogs[int(slot)];
}

void registerDialogReset() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    registerStateReset(QStringLiteral("dialogs"), [] {
        for (int i = 0; i < int(DialogSlot::Count); ++i) {
            QPointer<Form>& open = dialogSlot(DialogSlot(i));
            delete open.data();
            open = nullptr;
        }
    });
}

}  // namespace tarvo::setup
