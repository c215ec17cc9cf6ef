#pragma once
// The closed-loop start-level dialog SetCPMode of the conducted application: how a closed-loop step
// on the monitoring probe starts, from the table level ("Normal"), a number of whole dB below it
// ("Step down") or the lower of the table level and the run's second level ("Dynamic"). It edits
// CPMode and CPModeStep of the conducted display settings (CondDisplay), which are saved with them.

#include "platform/forms/form.h"

namespace tarvo::setup {

class SetCPMode : public Form {
    Q_OBJECT
public:
    explicit SetCPMode(QWidget* parent = nullptr);

    // "N", "SD <step-down>dB", "D", or "" for another mode.
    QString getDescription(qint16 mode) const;

private:
    void chosen(int index);
    // Reads the step-down box: a whole number of dB from 0 to 100 is stored; anything else is told
    // and the stored value shown again.
    void readStepDown();
    void closing();
};

// The dialog, loaded afresh when it is not open, shown modeless and made the active window.
SetCPMode* showCPModeDialog();
// The dialog while it is open, else nullptr.
SetCPMode* cpModeDialog();

}  // namespace tarvo::setup
