#pragma once
// No run on a bench another program drives: a test or a calibration whose chosen instrument's driver another
// program holds (a run of that program on, paused or not, or its conducted window open after its run;
// driverlink/driverholds.h) does not start, before any question, any file written or any driver linked. One
// box names the driver, the instrument and the program that holds it (its process id), and what frees the
// driver by the application of that program that linked it (the end of its run, or its window's close); each
// run's start calls it in one line, right after its files' look (runfiles.h: a file another program's run
// holds is named first).
//
//   if (!runcore::benchFree(ctx_, calibrating)) return refuse();
#include "runcore/runcontext.h"

namespace tarvo::runcore {

// True when no other program holds a driver of the chosen instruments; else the box, and false.
bool benchFree(const RunContext& ctx, bool calibration);

}  // namespace tarvo::runcore
