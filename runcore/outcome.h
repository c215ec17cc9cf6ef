#pragma once
// What a run does with the Outcome of a generator command, one idiom for the three runs. Every
// command call either stops the step where the run ended, or says why going on is right:
//
//   if (ended(link.setFreq(f))) return;  // the step stops: the communication-error routine (or the
//                                        // power limit) ended the run, and told the operator
//   lastCommand(link.setLevel(level));   // the step's (or the operator's button's) last act:
//                                        // nothing follows, so a run it ended has nothing to stop
//   goesOn(link.rfOff());                // what follows runs whatever the command met (an end, a
//                                        // pause, an exit): a failure has told the operator and
//                                        // ended the run by itself, and what follows ends nothing twice
#include "driverlink/hooks.h"

namespace tarvo::runcore {

[[nodiscard]] inline bool ended(driverlink::Outcome outcome) { return outcome == driverlink::Outcome::RunEnded; }
inline void lastCommand(driverlink::Outcome) {}
inline void goesOn(driverlink::Outcome) {}

}  // namespace tarvo::runcore
