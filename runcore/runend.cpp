#include "runcore/runend.h"

#include "runcore/outcome.h"

namespace tarvo::runcore {

driverlink::Outcome fieldOffFirst(RunContext& ctx) {
    driverlink::DriverLink& link = ctx.link();
    if (ended(link.rfOff())) return driverlink::Outcome::RunEnded;
    return link.modOff();
}

void forgetTableNotWritten(model::TestSettings& s) { s.TableName.set(QStringLiteral("None")); }

}  // namespace tarvo::runcore
