#pragma once
// Where a run stands, one set of phases for the radiated, conducted and automotive runs. Each run keeps
// its phase in its RunContext (runcontext.h), which is the only place that sets it; tests assert it.
namespace tarvo::runcore {

enum class RunPhase {
    Idle,         // no run: the start buttons read "Start Test" / "Start Cal"
    Starting,     // START pressed: the checks, the test-information dialog, the scan's preparation
    Levelling,    // the levelling timer corrects the level of the step
    Dwelling,     // the step is held; the dwell timer ends it
    Stepping,     // the run sends its next step (or its next multi-scan row, or its first step)
    Paused,       // the operator has the bench, RF off
    CwHold,       // a CW frequency is held until its time is up or the operator ends it
    WaitingMove,  // a calibration waits, RF off, for the operator's move of the probe
    MakingTable,  // the calibration has ended its sweep: its table, reports and saturation test
    Ending,       // the run is being ended
};

// The phase in words (test messages, the debug log).
const char* phaseName(RunPhase phase);

// A test or calibration is under way in this phase, paused or waiting included: from the moment its
// scan sends its first step until its end begins. This is what an exit asks before it ends the run.
bool runIsOn(RunPhase phase);

// The run holds the settings it took at START, in every phase but Idle: from START's first question (the
// test information included) until it is back at rest. A set-up dialog changes nothing meanwhile
// (runcore::changeRefusedWhileRunning).
bool holdsSettings(RunPhase phase);

}  // namespace tarvo::runcore
