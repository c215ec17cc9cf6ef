#pragma once
// The levelling choices dialog SetLevelling: how a point is levelled ("Stepped" 0.1 dB steps or
// "Computed" from the measured response), how long the run waits after a setting ("The prescribed
// waits" or "Instrument-confirmed" with its settle time), whether a closed loop levels on the
// unmodulated carrier and the calibration pace ("Prescribed" or "Instruments", which it takes only with
// the computed levelling on the confirmed settling). It edits the small file of choices beside a settings file
// (model/levellingchoices.h): OK writes it whole, Cancel leaves it as it was. A file that cannot be
// read is shown as the defaults, with its message, and stays as it is until OK.
#include "platform/forms/form.h"

#include "model/levellingchoices.h"

namespace tarvo::setup {

class SetLevelling : public Form {
    Q_OBJECT
public:
    // The choices of the settings file `settingsPath` (absolute).
    explicit SetLevelling(const QString& settingsPath, QWidget* parent = nullptr);

    // What the controls say now; none when the settle time is not a whole number of ms in range or the
    // instruments' pace lacks the computed levelling or the confirmed settling (the operator is told).
    std::optional<model::LevellingChoices> shown();

private:
    void show(const model::LevellingChoices& c);
    void settlingChosen();
    void ok();
    QString settingsPath_;  // the settings file whose side file this is
    QString path_;
};

// The dialog for one settings file, loaded afresh when it is not open, shown modeless and made the
// active window.
SetLevelling* showLevellingDialog(const QString& settingsPath);
// The dialog while it is open, else nullptr.
SetLevelling* levellingDialog();

}  // namespace tarvo::setup
