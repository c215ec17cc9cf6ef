#include "runcore/takegenerator.h"

#include "runcore/outcome.h"
#include "store/store.h"

namespace tarvo::runcore {

bool takeGenerator(RunContext& ctx) {
    GlobalStore& g = ctx.store();
    driverlink::DriverLink& link = ctx.link();
    g.GenDriverOk = toFlag(link.linkGenerator() != 0);
    if (isSet(g.GenDriverOk)) g.GenDriverOk = toFlag(link.chkDev() != 0);
    if (!isSet(g.GenDriverOk)) return false;
    // sent even when the link believes RF off, and reaching the instrument whatever the driver's RF item holds:
    // nothing of this program switched RF on, something else may have
    return !ended(link.rfOffAnew());
}

}  // namespace tarvo::runcore
