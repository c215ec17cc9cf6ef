#include "runcore/firstdwell.h"

#include "runcore/outcome.h"
#include "store/store.h"

namespace tarvo::runcore {

driverlink::Outcome setUpFirstPoint(RunContext& ctx, const FirstPoint& point) {
    driverlink::DriverLink& link = ctx.link();
    // no step of the run reads the point before its RF on went out: the levelling timer its frequency (or its
    // level) arms ticks once RF is on, however long the commands took (their replies let the window's events in)
    const RunContext::HeldTimers untilRfOn(ctx);
    // a multi-scan row's first point comes after the last point of the row before, RF still on there
    if (link.rfIsOn() && ended(link.rfOff())) return driverlink::Outcome::RunEnded;
    // sent whole (resend): the link's memory of the last modulation is no word of what the generator holds
    const driverlink::Outcome modulation = point.modulation == StartModulation::Off ? link.modOff() : link.setModul(1);
    if (ended(modulation)) return driverlink::Outcome::RunEnded;
    // the frequency, then at once its level (the automotive one switching RF on after it) and RF on, so that
    // the levelling's first tick, a second after the frequency, finds the field on as before
    if (point.levelFirst && ended(link.setLevel(point.levelDbm))) return driverlink::Outcome::RunEnded;
    if (point.freqMhz && ended(link.setFreq(*point.freqMhz))) return driverlink::Outcome::RunEnded;
    holdFirstDwell(ctx, point.tableRun);
    if (!point.levelFirst && ended(link.setLevel(point.levelDbm))) return driverlink::Outcome::RunEnded;
    return link.rfOn();
}

void holdFirstDwell(RunContext& ctx, bool tableRun) {
    if (!tableRun) return;
    ctx.arm(StepTimer::Dwell, false);
    ctx.arm(StepTimer::Continue, false);
}

void beginFirstStep(RunContext& ctx, bool tableRun) {
    const bool paused = isSet(store().TestPaused);
    if (tableRun && !paused) {
        ctx.arm(StepTimer::Dwell);
        return;
    }
    ctx.arm(StepTimer::Dwell, false);
    ctx.arm(StepTimer::Continue, false);
    ctx.followSend(tableRun);
}

}  // namespace tarvo::runcore
