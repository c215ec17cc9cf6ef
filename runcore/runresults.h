#pragma once
// The results of a run and how far it has come, alike in the three runs: the run begins them at its
// start, every point it records adds a row (runcore::recordPoint adds its own; a calibration's points
// come through addResultPoint), the pauses, continues, break points and interlock stops add their
// events, and at its end the results file goes beside the report and the chart's picture is kept for
// the PDF report (shell::lastRun). The run panel's read-out and the window's title show the progress.
//
//   runcore::beginResults(ctx_, runcore::PassKind::Position, passes);   // the run starts
//   runcore::nextResultPass(ctx_, 1);                                    // the second position
//   runcore::addResultPoint(ctx_, {.freq = f, .level = l, .readings = {...}, .position = 2});
//   runcore::finishResults(ctx_, reportPath, table);                     // after the report
#include "model/results.h"
#include "runcore/runcontext.h"
#include "runcore/runprogress.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tarvo::runcore {

struct RecordedPoint;

// The run starts: the results of the last run are dropped, the progress begins over these passes, and
// the first event ("Levelling") names the levelling choices the run runs with (RunContext::choices,
// model::levellingStatement). A test's report (not a calibration's) then waits for its end lines
// (runend.h closeTestReport).
void beginResults(RunContext& ctx, PassKind kind, std::vector<ProgressPass> passes);
// A stage after the run's points that has a progress of its own, the run's results kept: the amplifier
// saturation test counts its points from its start (PassKind::Saturation); each point measured counts
// one (stagePointDone). The end of the run (finishResults) finishes it; a stage stopped before its last
// point stops it there (stopStageProgress), and the end leaves it so.
void beginStageProgress(RunContext& ctx, PassKind kind, std::vector<ProgressPass> passes);
void stagePointDone(RunContext& ctx);
void stopStageProgress(RunContext& ctx);
// The run moves on to pass `index` (from 0): a new calibration position or multi-scan row.
void nextResultPass(RunContext& ctx, int index);
// A measured point: added to the results and counted as done, its frequency and level as the generator
// was sent them (frequencyAsSent, levelAsSent), in the sweep it was measured in (sweepOfPoint). Nothing
// before beginResults.
void addResultPoint(RunContext& ctx, model::ResultPoint point);
// The sweep a point measured now belongs to: in a test that sweeps its range twice (a conducted test on
// the current probe, then from its corrected table) the first or the second, from 1; else 0.
int sweepOfPoint(const RunContext& ctx);
// An event at the run's current frequency (or at `freqMhz`) and level (as sent): "Pause", "Continue",
// "Break point 2" ...
void addResultEvent(RunContext& ctx, const QString& kind, const QString& text = {},
                    std::optional<float> freqMhz = std::nullopt);
// An event where the generator stands: at the frequency (or `freqMhz`) and the level it was last sent (no
// level when none was sent), whatever the run's records hold by now ("End").
void addResultEventAtGenerator(RunContext& ctx, const QString& kind, const QString& text,
                               std::optional<float> freqMhz = std::nullopt);
// An event of the run's end ("Not tested", "End"), as addResultEventAtGenerator at `freqMhz`, at the moment
// the run's time stopped (runend.h endRunTime; now when it has not): the elapsed time the end's row gives is
// the one its report states.
void addRunEndEvent(RunContext& ctx, const QString& kind, const QString& text, float freqMhz);
// The frequency a pause holds: the one the generator was last sent (the read-out lbCurrFreq), which is
// the point held, whether or not the run has recorded it yet (nothing of the next point goes out before a
// pause); in a pause for a NOGO, the frequency where the EUT failed.
float pausedAtFrequency(const RunContext& ctx);

// The level a row records: the level the generator was sent, as the level command writes it (the
// generator takes tenths of a dB: a computed -0.7814617 dBm is sent, and recorded, as -0.8; a level
// stepped up to -0.19999993 as -0.2), the number nearest that tenth.
float levelAsSent(float dbm);
// The frequency a row records: the one the generator was sent, as the frequency command writes it (to the
// kHz: a frequency stepped to 118.196434 MHz is sent, and recorded, as 118.196), the number nearest that
// kHz.
float frequencyAsSent(float mhz);

// Told every point addResultPoint adds, as it is added (a test notes what the bench did at that
// moment); an empty function stops it. None by default.
using ResultPointWatcher = std::function<void(const model::ResultPoint&)>;
void watchResultPoints(ResultPointWatcher watcher);

// The pause (at pausedAtFrequency) and the continue: their events, at the frequency and the level the
// generator holds (the point held, not the next one the run's records may name by then), and the
// progress stops counting the pause.
void noteResultsPaused(RunContext& ctx);
void noteResultsContinued(RunContext& ctx);
// The run has ended and its report is written at `reportPath`: the progress is finished, the results
// file written beside the report (whole; a failure is told, unless the report itself could not be
// written: its box has told the reason already), and the report, the chart as it stands and
// a calibration's level table are kept for the PDF report. The results file's path, or empty when the
// run recorded nothing or the file could not be written.
QString finishResults(RunContext& ctx, QString reportPath, std::optional<model::LevelTable> levelTable = std::nullopt);

// The readings of a recorded point as result columns: "Forward" and "Reverse" in the reading line's
// units, the monitor named by its unit ("Field" V/m, "Voltage" V, "Current" A or mA, else "Monitor")
// when the point has one.
std::vector<model::ResultReading> resultReadings(const RecordedPoint& point, const std::array<QString, 3>& units);
QString monitorName(const QString& unit);

}  // namespace tarvo::runcore
