/*
 * Puts yes-or-no warnings to the operator about modulation and EUT monitoring. Each question first
 * works out whether its warning applies and returns true with no message box if it does not;
 * otherwise only a Yes lets the caller go on. The questions keep no state and do not depend on one
 * another.
 */
#include "runcore/startquestions.h"

#include "model/keyedtext.h"
#include "model/runsteps.h"
#include "model/testfacts.h"
#include "platform/forms/dialogs.h"
#include "runcore/runcontext.h"
#include "shell/infodialog.h"
#include "store/store.h"

namespace tarvo::runcore {

// Needs only the settings, not a run context, so the caller supplies the box's title.
bool unmodulatedTestGoesOn(const model::TestSettings& s, const QString& title) {
    if (model::unmodulatedScans(s).empty()) return true;
    return MsgBox(
               model::kModulationOffWarning + QChar(13) + QString(13, QLatin1Char(' ')) + QStringLiteral("Continue?"),
               vbYesNo | vbExclamation, title) == vbYes;
}

bool carrierOnlyTestGoesOn(const RunContext& ctx, model::TestMethod method, bool calibration) {
    const model::TestSettings& s = ctx.settings();
    const std::vector<int> scans = model::modulationNotAppliedScans(
        s, model::modulationRunOf(ctx.app(), method, calibration, ctx.settingsFilePath()));
    if (scans.empty()) return true;
    const QString set = model::textLines(model::modulationsNotApplied(s, scans, ctx.store().ModulationNames))
                            .join(QStringLiteral(", "));
    // Both texts go into one arg call, which fills %1 and %2 in a single pass, so a percent sign
    // in a modulation's name is not taken for a placeholder.
    return MsgBox(model::kCarrierOnlyWarning +
                      QStringLiteral(": the EUT gets CW in %1, not the %2 set.\r\n\"Level on the carrier\" (the "
                                     "levelling choices) switches the modulation on for each dwell.\r\nContinue?")
                          .arg(model::scansText(scans), set),
                  vbYesNo | vbExclamation, ctx.messageTitle()) == vbYes;
}

bool unwatchedEutGoesOn(const RunContext& ctx, model::BudgetMethod method) {
    const QString why = model::unwatchedEutReason(method, ctx.settingsFilePath());
    if (why.isEmpty()) return true;
    return MsgBox(model::kEutNotWatchedWarning + QStringLiteral(": ") + why +
                      QStringLiteral(". Its report states it not monitored.\r\nContinue?"),
                  vbYesNo | vbExclamation, ctx.messageTitle()) == vbYes;
}

// A dialog that exists but is not yet initialised counts as not open, as does none at all.
bool testInformationOpen() {
    const shell::InfoDialog* info = shell::existingInfoUi();
    return info && info->initialised();
}

}  // namespace tarvo::runcore
