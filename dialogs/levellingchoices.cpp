/*
 * Edits the levelling choices that belong to one settings file. The constructor derives the path
 * of the choices file from the settings path; loading reads it and show() sets the controls, and
 * ok() goes back through shown(), which refuses a set of choices that don't fit together, before
 * writing. settlingChosen() keeps the settle time boxes in step with the settling option. ok()
 * first asks whether a run forbids the change, so a refusal comes before any message about the
 * values.
 */
#include "dialogs/levellingchoices.h"

#include "dialogs/dialogstate.h"
#include "platform/forms/table.h"
#include "runcore/runcontrols.h"

namespace tarvo::setup {

namespace {

constexpr double Width = 4680;
constexpr double Height = 4740;

// Option index 0 is the first choice of each frame and index 1 the second; show() and shown() rely
// on that. Places of controls in a frame count from the frame: the option at 240 in "fraSettling",
// itself at 1020, stands at 1260.
ControlTable levellingTable() {
    return {
        row::frame("fraLevelling").at(120, 60, 4440, 900).caption("Levelling"),
        row::option("optLevelling", 0).in("fraLevelling").at(180, 240, 4000, 255).caption("Stepped"),
        row::option("optLevelling", 1).in("fraLevelling").at(180, 540, 4000, 255).caption("Computed"),
        row::frame("fraSettling").at(120, 1020, 4440, 1260).caption("Settling"),
        row::option("optSettling", 0).in("fraSettling").at(180, 240, 4000, 255).caption("The prescribed waits"),
        row::option("optSettling", 1).in("fraSettling").at(180, 540, 4000, 255).caption("Instrument-confirmed"),
        row::label("lbSettleTime").in("fraSettling").at(420, 880, 1200, 255).caption("Settle time"),
        row::textBox("tbSettleTime").in("fraSettling").at(1680, 850, 900, 315).alignment(1),
        row::label("lbSettleUnit").in("fraSettling").at(2640, 880, 1700, 255).caption("ms (empty: prescribed)"),
        row::checkBox("chkCarrier").at(240, 2400, 4200, 315).caption("Level on the carrier"),
        row::frame("fraPace").at(120, 2820, 4440, 900).caption("Calibration pace"),
        row::option("optPace", 0).in("fraPace").at(180, 240, 4000, 255).caption("Prescribed"),
        row::option("optPace", 1).in("fraPace").at(180, 540, 4000, 255).caption("Instruments"),
        row::button("cmdOK").at(1800, 4020, 1320, 375).caption("OK"),
        row::button("cmdCancel").at(3240, 4020, 1320, 375).caption("Cancel"),
    };
}

const QString SettleRange = QStringLiteral(
    "The settle time is a whole number of ms from 0 to %1, or empty for the "
    "prescribed waits.");

const QString PaceNeeds = QStringLiteral(
    "The calibration pace \"Instruments\" needs the \"Computed\" levelling and the \"Instrument-confirmed\" "
    "settling: choose them, or the \"Prescribed\" pace.");

}  // namespace

// Both paths are kept: path_ is what gets read and written, settingsPath_ is what the check for a
// running test asks about.
SetLevelling::SetLevelling(const QString& settingsPath, QWidget* parent)
    : Form(QStringLiteral("SetLevelling"), parent),
      settingsPath_(settingsPath),
      path_(model::levellingChoicesPath(settingsPath)) {
    registerDialogReset();
    setCaption(QStringLiteral("Levelling choices"));
    build(levellingTable());
    setClientSizeTwips(Width, Height);
    onLoad([this] {
        const model::ChoicesRead read = model::readLevellingChoices(path_);
        show(read.choices);
        if (!read.problem.isEmpty()) MsgBox(read.problem, vbOKOnly | vbExclamation);
    });
    // Only the settling option has a handler, because no other choice enables or disables
    // controls. Whether the pace fits the rest is checked in shown(), not while choosing.
    onClick("optSettling", [this](int) { settlingChosen(); });
    onClick("cmdOK", [this] { ok(); });
    onClick("cmdCancel", [this] { unload(); });
}

// Each option pair is set from one comparison, so exactly one of the two is set to true whatever
// the value.
void SetLevelling::show(const model::LevellingChoices& c) {
    option("optLevelling", c.levelling == model::LevellingMethod::Computed ? 1 : 0)->setValue(true);
    option("optSettling", c.settling == model::SettlingMethod::Confirmed ? 1 : 0)->setValue(true);
    // An unset time shows as an empty box and a time of 0 as "0"; the two mean different things
    // and shown() keeps them apart.
    textBox("tbSettleTime")->setText(c.settleMs ? QString::number(*c.settleMs) : QString());
    check("chkCarrier")->setValue(c.carrierLevelling ? 1 : 0);
    option("optPace", c.pace == model::CalibrationPace::Instruments ? 1 : 0)->setValue(true);
    // Called outright, so that the settle time boxes fit the loaded choice before the operator has
    // clicked anything.
    settlingChosen();
}

// Disabling leaves the text in the box, so going to the prescribed waits and back doesn't lose the
// typed time.
void SetLevelling::settlingChosen() {
    const bool confirmed = option("optSettling", 1)->value();
    for (const char* name : {"lbSettleTime", "tbSettleTime", "lbSettleUnit"})
        find(QLatin1String(name))->setEnabled(confirmed);
}

std::optional<model::LevellingChoices> SetLevelling::shown() {
    model::LevellingChoices c;
    c.levelling =
        option("optLevelling", 1)->value() ? model::LevellingMethod::Computed : model::LevellingMethod::Stepped;
    c.settling =
        option("optSettling", 1)->value() ? model::SettlingMethod::Confirmed : model::SettlingMethod::Prescribed;
    c.carrierLevelling = check("chkCarrier")->value() == 1;
    c.pace = option("optPace", 1)->value() ? model::CalibrationPace::Instruments : model::CalibrationPace::Prescribed;
    // This needs levelling, settling and pace, so it comes after all three are filled in. It
    // stands before the settle time check, so only one message is shown at a time.
    if (!c.paceAllowed()) {
        MsgBox(PaceNeeds, vbOKOnly | vbExclamation);
        return std::nullopt;
    }
    // Read under either settling, so a stored time stays in the file while the prescribed waits
    // are chosen. An empty box leaves settleMs unset.
    const QString text = textBox("tbSettleTime")->text().trimmed();
    if (!text.isEmpty()) {
        bool whole = false;
        // The whole text must be a number: "1.5" and "20 ms" fail, and so does one too large for
        // an int. A failure gives 0, which is in range, hence the flag.
        const int ms = text.toInt(&whole);
        if (!whole || ms < 0 || ms > model::LevellingChoices::MostSettleMs) {
            MsgBox(SettleRange.arg(model::LevellingChoices::MostSettleMs), vbOKOnly | vbExclamation);
            return std::nullopt;
        }
        c.settleMs = ms;
    }
    return c;
}

// Each way out before unload() leaves the dialog open with its choices as they are.
void SetLevelling::ok() {
    if (runcore::sideFileChangeRefusedWhileRunning(settingsPath_,
                                                   QStringLiteral("The levelling choices are not saved")))
        return;
    const std::optional<model::LevellingChoices> c = shown();
    if (!c) return;
    files::FileError err;
    if (!model::writeLevellingChoices(path_, *c, &err)) {
        MsgBox(QStringLiteral("The levelling choices cannot be written to %1: %2").arg(path_, err.text()),
               vbOKOnly | vbCritical);
        return;
    }
    unload();
}

SetLevelling* showLevellingDialog(const QString& settingsPath) {
    return showDialogOf<SetLevelling>(
        DialogSlot::Levelling, [&] { return new SetLevelling(settingsPath); }, settingsPath);
}

SetLevelling* levellingDialog() { return openDialogOf<SetLevelling>(DialogSlot::Levelling); }

}  // namespace tarvo::setup
