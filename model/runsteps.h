#pragma once
// The step arithmetic the conducted and automotive runs share: the next frequency of a sweep, the
// break points, the multi-scan rows with the single-scan set-up kept in slot 8, the manual steps of
// a paused run, a calibration point in tenths and the frequencies of a calibration grid. Each run
// keeps its own order of steps; these are the pieces it is made of. Values are Singles and the
// constants Doubles, as the runs compute them: every result is taken back to single precision.
#include "model/calvector.h"
#include "model/testsettings.h"

#include <QString>
#include <optional>
#include <vector>

namespace tarvo::model {

// ---- stepping -----------------------------------------------------------------------------------

// How a percent step is computed: the conducted and automotive runs multiply, f x (1 + percent x 0.01);
// the radiated run adds the step to the frequency, f + percent x 0.01 x f. In double precision the two
// land on different Singles about once in 300 000 steps, so each run keeps its own.
enum class PercentStep { Multiplied, Added };
// The frequency after f: the percent step when stepping in percent, else f + the linear step (in
// double precision, stored as a Single; the point at stop is the clamp's job).
float nextSweepFreq(float f, bool inPercent, float stepPercent, float stepMHz,
                    PercentStep percentStep = PercentStep::Multiplied);
// The frequency a break point is tested against: f x (1 + percent / 100).
float predictedPercentFreq(float f, float stepPercent);
// A manual frequency step (direction +1 up, -1 down), then held within start..stop.
float stepFrequencyByHand(float f, int direction, bool inPercent, float stepPercent, float stepMHz, float start,
                          float stop);
// A manual level step of 0.1 dB, taken only when it stays within min..max (both included).
float stepLevelByHand(float level, int direction, float minLevel, float maxLevel);

// ---- break points ----------------------------------------------------------------------------------

constexpr int BreakPointCount = 6;
// True when break point `index` (0..5) is set (above 0) and `freq` has reached it.
bool breakPointReached(const TestSettings& s, int index, float freq);
// The title of break point `index`: "Break point " and its number as a number text ("Break point  1").
QString breakPointTitle(int index);
// The break point's comment without its filler.
QString breakPointComment(const TestSettings& s, int index);

// ---- multi-scan rows ---------------------------------------------------------------------------------

// Slot 8 of the row arrays keeps the single-scan set-up while a multi-scan run lasts.
constexpr int SingleScanSlot = 8;
enum class ScanRowMode { Save, Restore, Load };
// The mode argument of the select procedures: below 0 save, 100 restore, anything else load.
ScanRowMode scanRowModeOf(int mode);
// Copies start, stop, linear step, dwell, test level, CW frequency and flag, modulation and depth,
// percent step and table name of the set-up into slot 8, or back, or from a row into the set-up.
void saveSingleScan(TestSettings& s);
void restoreSingleScan(TestSettings& s);
void loadScanRow(TestSettings& s, int row);
// Rows a run may load: the row count held within 0..8 (slot 8 is the run's own).
int scanRowsInUse(const TestSettings& s);
// The scans of a test that run with the modulation off (its index 0, "OFF"): a multi-scan test's rows in use
// by their numbers from 1 (the modulation each row runs with, never the single scan's), else 0 for its one
// sweep. Empty: every scan runs modulated.
std::vector<int> unmodulatedScans(const TestSettings& s);
// "its sweep", "its row 2", "its rows 1 and 2", "its rows 1, 2 and 4" (none: empty).
QString scansText(const std::vector<int>& scans);
// The lowest start and highest stop over the sweep rows in use (CW rows and unset rows aside).
struct ScanSpan {
    float lowest = 0, highest = 0;
    bool any = false;
};
ScanSpan multiScanSpan(const TestSettings& s);

// ---- CW holds ------------------------------------------------------------------------------------

// A test in CW holds one frequency with RF on: a CW row of a multi-scan test for the CW time of the rows,
// a single scan until the operator ends the test. True for the timed holds (the rows').
bool cwHoldTimed(const TestSettings& s);
// The time a CW row holds, in seconds: the CW time the multi-scan dialog takes (1..100), 30 when it is unset
// (0 or less), as the dialog shows it and the radiated and automotive starts take it.
qint32 cwRowSeconds(const TestSettings& s);
// The CW frequency (MHz) a test holds until an operator ends it: a single scan in CW; none when the test
// ends by itself.
std::optional<float> cwHeldUntilOperatorEnds(const TestSettings& s);

// ---- calibration points and grids ---------------------------------------------------------------------

// A value x 10 to the nearest whole number (halves to even), held within 16 bits.
qint16 tenthsOf(double value);

// The grid of a calibration: point 0 at start, each next point one step on from the unclamped
// previous one; the point whose stepped frequency reaches the stop stands at the stop and is the last.
struct CalGrid {
    float start = 0, stop = 0, step = 0;
    bool percent = true;
    // f + step, or f + f x step x 0.01, in single precision.
    float next(float f) const;
    // The frequencies of the points, each at most the stop; with lastIndex >= 0 they end at that
    // point at the latest. A grid that never reaches its stop ends at point 1700.
    std::vector<float> points(int lastIndex = -1) const;
};

}  // namespace tarvo::model
