/*
 * Names the run's phases for display and holds the one state object of the radiated run, built on
 * first use.
 */
#include "radiated/run/runstate.h"

#include "store/processstate.h"

namespace tarvo::radiated {

const char* phaseName(RunPhase phase) {
    switch (phase) {
        case RunPhase::Idle: return "idle";
        case RunPhase::Starting: return "starting";
        case RunPhase::Levelling: return "levelling";
        case RunPhase::Dwelling: return "dwelling";
        case RunPhase::Paused: return "paused";
        case RunPhase::WaitingMove: return "waiting for the operator";
        case RunPhase::MakingTable: return "making the table";
        case RunPhase::Ending: return "ending";
    }
    return "?";
}

RadRunState& radRun() {
    static RadRunState* state = [] {
        // Registered once, together with the object; the reset assigns defaults into the same
        // object, so references handed out earlier stay valid.
        static RadRunState s;
        registerStateReset(QStringLiteral("radiated run"), [] { s = RadRunState{}; });
        return &s;
    }();
    return *state;
}

}  // namespace tarvo::radiated
