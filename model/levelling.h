#pragma once
// The small decisions the three runs share: settled levelling, table grid
// frequencies, step counts, start levels, table names, range checks, the
// table-level predicates and the stable sort of calibration positions.
#include "model/instruments.h"
#include "model/radtable.h"
#include "model/testsettings.h"

#include <QString>
#include <array>
#include <vector>

namespace tarvo::model {

// The last six generator levels of a closed-loop levelling in tenths of a dB,
// newest first; -9999 marks an empty entry.
class LevelWindow {
public:
    static constexpr qint16 Empty = -9999;
    LevelWindow() { Reset(); }
    void Reset() { entries_.fill(Empty); }
    // Pushes a level (dB); true when the last six alternate between at most
    // two values. `highest` gets the largest of the newest four, in dB.
    bool Push(float levelDb, float* highest);
    const std::array<qint16, 6>& entries() const { return entries_; }

private:
    std::array<qint16, 6> entries_{};
};

// The program-wide window of the levelling timers.
LevelWindow& levelWindow();
inline bool PushLevelReading(float levelDb, float* highest) { return levelWindow().Push(levelDb, highest); }
inline void ResetLevelWindow() { levelWindow().Reset(); }

// The nearest grid frequency of the table, or 0 outside start..stop. A
// percent-stepped table is matched in log terms; a MHz-stepped one (StepInPercent
// clear) on its linear grid start + n x step.
float RadTableFreqAt(const RadTable& table, float freqMHz);
// Number of logarithmic steps from start to stop.
qint16 CountSweepSteps(float start, float stop, float stepPercent);
// Start level of the next calibration point: constant field, the larger of
// GenMinLevel + 1 and lastCalLevel - 20; constant power, lastCalLevel.
float RadStartLevel(const TestSettings& radSettings, float lastCalLevel);
// "tab_" + the test level rounded (halves to even) + suffix: "tab_10.VEC".
QString RadTableName(const QString& suffix, const TestSettings& radSettings);
// True when multi-scan or a break point is in use, else when the instrument
// covers StartFreq..StopFreq.
bool CheckInstrumentRange(const Instrument& instrument, const TestSettings& settings);

// Inclusive bounds; NaN counts as out of range.
template <class T>
bool OutOfRange(const T& value, const T& low, const T& high) {
    if (value != value) return true;
    return value < low || value > high;
}

// Whether a run takes its generator levels straight from the level table.
bool RadIsTableLevelRun(qint16 radCalPosition, const TestSettings& radSettings);
bool CondIsTableLevelRun(bool condCalibrating, bool currentProbeRun);
bool AutoIsTableLevelRun(qint32 testMethod, bool autoCalibrating, bool currentProbeRun);

// A calibration position and the value it is sorted on (a reading in tenths).
struct PositionPair {
    qint16 Position = 0;
    qint16 Value = 0;
    bool operator==(const PositionPair&) const = default;
};
// Stable merge sort on Value, ascending, over lower..upper (0, 0: the whole).
void SortPairsByValue(std::vector<PositionPair>& pairs, std::vector<PositionPair>& work, int lower = 0, int upper = 0);

// "/", "\", NUL or "..", or an empty trimmed name, cannot name a file of ours.
bool isSafeFileStem(const QString& name);

}  // namespace tarvo::model
