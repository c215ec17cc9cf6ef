/*
 * Answers questions about a RunPhase from its value alone, keeping no state.
 */
#include "runcore/runphase.h"

namespace tarvo::runcore {

const char* phaseName(RunPhase phase) {
    switch (phase) {
        case RunPhase::Idle: return "idle";
        case RunPhase::Starting: return "starting";
        case RunPhase::Levelling: return "levelling";
        case RunPhase::Dwelling: return "dwelling";
        case RunPhase::Stepping: return "stepping";
        case RunPhase::Paused: return "paused";
        case RunPhase::CwHold: return "CW hold";
        case RunPhase::WaitingMove: return "waiting for the operator's move";
        case RunPhase::MakingTable: return "making the table";
        case RunPhase::Ending: return "ending";
    }
    // Reached only by a value outside the enumerators: the switch has no default, so a compiler
    // can warn of an unnamed phase.
    return "?";
}

bool runIsOn(RunPhase phase) {
    switch (phase) {
        case RunPhase::Idle:
        case RunPhase::Starting:
        case RunPhase::Ending: return false;
        // A phase added to the enum counts as under way unless listed above.
        default: return true;
    }
}

bool holdsSettings(RunPhase phase) { return phase != RunPhase::Idle; }

}  // namespace tarvo::runcore
