/*
 * Holds a sweep at a break frequency by waiting in a message box between RF off and RF on. Each
 * link call may end the run, so its result is checked before the next step.
 */
#include "runcore/breakpoint.h"

#include "model/runsteps.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"
#include "runcore/outcome.h"
#include "runcore/runresults.h"
#include "store/store.h"

namespace tarvo::runcore {

bool stopAtBreakPoint(RunContext& ctx, const std::function<float()>& startLevel) {
    driverlink::DriverLink& link = ctx.link();
    // Taken before the box opens, so that runEnded can tell afterwards whether this run ended
    // meanwhile.
    const RunContext::StepMark step = ctx.mark();
    if (ended(link.rfOff())) return false;
    const int index = ctx.breakIndex;
    forms::Timer* logging = ctx.form().timer(QStringLiteral("TimerLoggin"));
    const bool wasLogging = logging && logging->enabled();
    if (wasLogging) logging->setEnabled(false);
    addResultEvent(ctx, QStringLiteral("Break point %1").arg(index + 1),
                   model::breakPointComment(ctx.settings(), index));
    MsgBox(model::breakPointComment(ctx.settings(), index), vbInformation, model::breakPointTitle(index));
    // On this exit RF stays off, the logging timer stays stopped and the break index does not
    // move.
    if (ctx.runEnded(step)) return false;
    if (wasLogging) logging->setEnabled(true);
    if (startLevel) {
        store().CurLevel = startLevel();
        if (ended(link.setLevel(store().CurLevel))) return false;
    }
    ++ctx.breakIndex;
    return !ended(link.rfOn());
}

}  // namespace tarvo::runcore
