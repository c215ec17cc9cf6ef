#pragma once
// What the radiated run keeps between its timer ticks beside the global store: the calibration
// position and its point counts, the break point to come, the data log of the run, the positions set
// aside at the last table point, the dots' numbering, and the run's phase. One instance for the
// process (radRun()), put back by resetProcessState().
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace tarvo::radiated {

// Where a radiated run stands. Tests assert it; the handlers keep it.
enum class RunPhase {
    Idle,         // no run: the start buttons read "Start Test" / "Start Cal"
    Starting,     // START pressed: checks, the test-information dialog, the scan preparation
    Levelling,    // the levelling timer corrects the level of the point
    Dwelling,     // the point is held; the dwell timer records it and steps
    Paused,       // the operator has the bench (RF off)
    WaitingMove,  // calibration: RF off, "Move to position" waits for the operator
    MakingTable,  // the level table is being made from the positions (with its saturation test)
    Ending,       // the run is being ended
};
const char* phaseName(RunPhase phase);

struct RadRunState {
    RunPhase Phase = RunPhase::Idle;
    qint16 CalPosition = 0;        // 1-based position being measured; 0 in a test
    qint16 CalPointCount = 0;      // points stepped in the position under way
    qint16 CalLastPointCount = 0;  // points of the last finished position
    qint16 BreakIndex = 0;         // the next break point, 0..5
    bool MeterUnitError = false;
    bool NewRowTrace = false;         // a multi-scan row starts a new chart line at its next point
    bool ClearTracesPending = false;  // a new position clears the chart lines at its first step
    bool ResumedTableGrid = false;    // the calibration grid shows a resumed table
    bool ResumingTable = false;       // an unfinished table was taken over with its settings
    bool TableChartDrawn = false;
    // The data log: two header lines, then one line per recorded step (empty when a step records none).
    QStringList RunDataLines;
    // The positions set aside at the table point processed last (-1 free).
    std::array<qint16, 4> DiscardedPositions{-1, -1, -1, -1};
    // The position number each laid-out dot shows, row by row from the top left; empty before the
    // first 4-, 9- or 16-position layout.
    std::vector<qint16> CalDotOrder;
};

RadRunState& radRun();

}  // namespace tarvo::radiated
