#pragma once
// Recording a point, alike in the three runs: at the end of a dwell (or of a levelled step) the run
// draws the point on the chart, stores it in the run's trace (what the sweep file keeps), writes the
// reading line the event log shows and, where the run keeps one, its data-log line. Which traces the
// chart extends and which units the reading line has differ per application and method: that is the
// PointRecording the run passes.
//
//   runcore::recordPoint(ctx_, {g.CurFreq, held, fwd, rev, std::nullopt}, couplerPair);
#include "model/results.h"
#include "model/tracefile.h"
#include "runcore/runcontext.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace tarvo::runcore {

// The chart call that draws a point, by the traces it extends (slot 0 is always the level).
enum class PointChart {
    None,                // not drawn
    Level,               // the level alone (nothing when it is 0)
    LevelField,          // the field in slot 3
    LevelFieldRev,       // the field in slot 1, the reverse power in slot 2
    LevelFwdRev,         // forward in slot 1, reverse in slot 2
    LevelFieldFwdRev,    // the field in slot 3, forward and reverse
    LevelCurrentFwdRev,  // the current in slot 3, forward and reverse
    LevelPowers,         // forward and reverse as PointRecording::powers says (nothing when the level is 0)
    LevelVoltagePowers,  // the voltage in slot 3, forward and reverse as `powers` says
    LevelCurrentPowers,  // the current in slot 3, forward and reverse as `powers` says
};

// One point as the run took it: the generator's frequency and level, and the three readings in the
// order of the reading line's columns (forward, reverse, monitor); a reading not taken is nullopt.
struct RecordedPoint {
    RecordedPoint() = default;
    RecordedPoint(float f, float l, std::optional<float> fwd = {}, std::optional<float> rev = {},
                  std::optional<float> mon = {})
        : freq(f), level(l), forward(fwd), reverse(rev), monitor(mon) {}

    float freq = 0;
    float level = 0;
    std::optional<float> forward, reverse, monitor;
    // The monitor reading as the chart draws it, and as the reading line shows it, where their unit
    // differs from the trace's.
    std::optional<float> monitorOnChart, monitorInLine;
    // For the run's results (runresults.h): how the point's levelling ended, its multi-scan row and its
    // calibration position (0: none).
    model::LevellingOutcome levelling = model::LevellingOutcome::None;
    int row = 0;
    int position = 0;
};

// How an application records its points.
struct PointRecording {
    PointChart chart = PointChart::Level;
    qint16 powers = 0;  // the ...Powers charts: 0 neither, 1 forward, 2 both, above 2 forward only
    float notReadOnChart = model::TraceBreakValue;  // what the chart is given for a reading not taken
    bool toTrace = true;                            // the run's trace
    bool toReadingLine = true;
    bool toResults = true;         // a row of the run's results (runresults.h), once the run has begun them
    std::array<QString, 3> units;  // of the reading line's forward, reverse and monitor columns
    // The run's data log: its last line becomes dataLogLine() (the line was opened when the dwell ended).
    QStringList* dataLog = nullptr;
    std::function<QString()> dataLogLine;
};

// Draws, stores and writes the point as `how` says, in that order, and adds it to the run's results. A
// point whose field is off (RF off at the generator as the link knows it) is not recorded: the run stops
// on it as on a fault (RF off, one box, the points before it kept); a point read before a pause for a
// NOGO took the field off is recorded.
void recordPoint(RunContext& ctx, const RecordedPoint& point, const PointRecording& how);
// The text of that box.
QString rfOffAtPointText(float freqMhz);

// The parts, each alone: the chart, the run's trace (a reading not taken stored as
// model::TraceBreakValue), the reading line (one not taken shows "-----").
void plotPoint(RunContext& ctx, const RecordedPoint& point, const PointRecording& how);
void storePoint(const RecordedPoint& point);
void writeReadingLine(const RecordedPoint& point, const std::array<QString, 3>& units);
// The point as a row of the run's results, its readings in the reading line's units.
model::ResultPoint resultPointOf(const RecordedPoint& point, const std::array<QString, 3>& units);

}  // namespace tarvo::runcore
