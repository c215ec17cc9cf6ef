#pragma once
// What the radiated run keeps between its steps, and where it stands.
#include <QStringList>

#include <array>

#include "model/results.h"
#include "runcore/runphase.h"

namespace tarvo::radiated {

// Where a radiated run stands: the phase the three runs share (RunContext keeps it).
using runcore::phaseName;
using runcore::RunPhase;

// The view of the calibration panel the window shows: its chart, or the data of the set-up table.
enum class CalView { Chart, Data };

// What the radiated run keeps between its steps and the window initialises or reads (RadRun::state()).
struct RadRunState {
    // An unfinished calibration table and its settings are taken over and wait to be resumed.
    bool ResumingTable = false;
    qint16 CalPosition = 0;        // 1-based position being measured; 0 in a test
    qint16 CalPointCount = 0;      // points stepped in the position under way
    qint16 CalLastPointCount = 0;  // points of the last finished position
    bool MeterUnitError = false;
    bool NewRowTrace = false;         // a multi-scan row starts a new chart line at its next point
    bool ClearTracesPending = false;  // a new position clears the chart lines at its first step
    bool ResumedTableGrid = false;    // the calibration grid shows a resumed table
    // Points of the first position measured in this calibration (the whole grid once it is done): a
    // table made before it is done keeps the points beyond them empty, and none is made without one.
    qint16 FirstPositionPoints = 0;
    // The data log: two header lines, then one line per recorded step (empty when a step records none).
    QStringList RunDataLines;
    // How the levelling of the point held ended (a point of a table run: None).
    model::LevellingOutcome PointLevelling = model::LevellingOutcome::None;
    // The positions set aside at the table point processed last (-1 free).
    std::array<qint16, 4> DiscardedPositions{-1, -1, -1, -1};
    // The calibration view shown; the View button (cmdMakeChart) offers the other one.
    CalView CalViewShown = CalView::Data;
};

}  // namespace tarvo::radiated
