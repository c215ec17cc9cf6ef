/*
 * Turns the driver link's answer about the chosen instruments into a yes or no for the run's
 * start, with a warning box on no; `calibration` changes only the wording of that box.
 */
#include "runcore/benchfree.h"

#include "driverlink/driverlink.h"
#include "platform/forms/dialogs.h"

namespace tarvo::runcore {

bool benchFree(const RunContext& ctx, bool calibration) {
    const std::optional<driverlink::DriverLink::InstrumentInUse> inUse = ctx.link().chosenInstrumentInUse();
    if (!inUse) return true;
    MsgBox(QStringLiteral("The %1 does not start: %2.\r\n%3")
               .arg(calibration ? QStringLiteral("calibration") : QStringLiteral("test"), inUse->text,
                    driverlink::inUseRemedyText(inUse->holder)),
           vbOKOnly | vbExclamation, ctx.messageTitle());
    return false;
}

}  // namespace tarvo::runcore
