#include "runcore/startquestions.h"

#include "model/runsteps.h"
#include "platform/forms/dialogs.h"
#include "runcore/runcontext.h"
#include "shell/infodialog.h"

namespace tarvo::runcore {

bool unmodulatedTestGoesOn(const model::TestSettings& s, const QString& title) {
    if (model::unmodulatedScans(s).empty()) return true;
    return MsgBox(
               model::kModulationOffWarning + QChar(13) + QString(13, QLatin1Char(' ')) + QStringLiteral("Continue?"),
               vbYesNo | vbExclamation, title) == vbYes;
}

bool unwatchedEutGoesOn(const RunContext& ctx, model::BudgetMethod method) {
    const QString why = model::unwatchedEutReason(method, ctx.settingsFilePath());
    if (why.isEmpty()) return true;
    return MsgBox(model::kEutNotWatchedWarning + QStringLiteral(": ") + why +
                      QStringLiteral(". Its report states it not monitored.\r\nContinue?"),
                  vbYesNo | vbExclamation, ctx.messageTitle()) == vbYes;
}

bool testInformationOpen() {
    const shell::InfoDialog* info = shell::existingInfoUi();
    return info && info->initialised();
}

}  // namespace tarvo::runcore
