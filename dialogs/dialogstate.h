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

// Registers (once) the process-state reset that deletes every open dialog of this folder.
void registerDialogReset();

}  // namespace tarvo::setup
