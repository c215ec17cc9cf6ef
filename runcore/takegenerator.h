#pragma once
// Every start that takes the generator (a test's, a calibration's, each radiated scan's, a plan's step) links
// its driver, checks the device, then switches RF off, confirmed, before it sets anything. What the link
// believes of RF is no word of what the generator holds: a generator left on by a program killed mid-run (a
// power cut of the PC leaves a powered generator on), or switched on by another program, is on whatever this
// program's link last sent, and the RF off reaches it whatever the driver's RF item holds (`rfOffAnew`). So no
// modulation, level or frequency of the start goes out with RF on; the first point's order (`setUpFirstPoint`)
// starts from RF off.
//
//   if (!runcore::takeGenerator(ctx_)) { ... the start ends: a failure has been told, or is the caller's to tell }
#include "runcore/runcontext.h"

namespace tarvo::runcore {

// The generator's driver linked and its device checked (the store's `GenDriverOk` says whether they were),
// then RF off. False when the start cannot go on: the link or the device check failed (told or not, as they
// tell), or the RF off failed, which the communication-error routine has told and ended the run with.
[[nodiscard]] bool takeGenerator(RunContext& ctx);

}  // namespace tarvo::runcore
