#pragma once
// The radiated level table from the positions of a calibration: the frequency grid of the vector, the
// uniformity check of the field over the positions (up to 4 of 16, 2 of 9, none of other counts set
// aside per point) and the table level of every point, by the constant-field-strength or the
// constant-power method. Pure: the run (radrun.h) writes the reports and the table file.
#include "model/calvector.h"
#include "model/radtable.h"
#include "model/results.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace tarvo::radiated {

// Both methods calibrate at 1.8 x the test level; the table holds the level for the test level, this
// many tenths of a dB lower (20 log10 1.8 to one decimal).
inline constexpr qint16 CalToTestLevelTenths = 51;

// The frequencies of the vector's points: from the start, each step in percent or MHz (single
// precision), the last one reported at the stop frequency, at most 1701 points. The walk ends with the
// point at stop.
std::vector<float> calibrationGrid(const model::RadCalVector& v);

// Fills the position rows `firstRow` .. 15 of the vector and its levels with copies of the measured
// rows, the sources cycling through rows 0 .. `measured` - 1 (a source overwritten earlier in the same
// pass hands on its copy). `onRow` hears each target row before it is filled.
void fillUnmeasuredPositions(model::RadCalVector& v, model::RadCalLevels& levels, int firstRow, int measured,
                             const std::function<void(int row)>& onRow = {});

// Positions that may be set aside at a point: 4 of 16, 2 of 9, none otherwise.
int discardCount(int positions);

// The position (0-based) with the highest (`highest`) or lowest reading at a point, among positions
// 0 .. n - 1 not held in `discarded` (with 16 positions all four slots count, with 9 the first two,
// else none); equal values keep the lowest index; 0 when none qualifies.
int ExtremePosition(const model::RadCalVector& v, int point, bool highest, int positions,
                    const std::array<qint16, 4>& discarded);

// One attempt of the uniformity check at a point, for the table-making log.
struct CheckAttempt {
    int number = 0;
    int reference = 0;  // position, 0-based
    QString positions;  // "2, 5, 11": the positions set aside and the failing one, 1-based
    bool passed = false;
};

// The outcome at one point.
struct TablePoint {
    float freq = 0;                                   // reported frequency (the stop frequency for the last point)
    qint16 level = 0;                                 // table level in tenths of dBm for 1.8 x the test level
    int reference = 0;                                // the reference position of the last attempt, 0-based
    bool failed = false;                              // the field was not uniform enough
    std::array<qint16, 4> discarded{-1, -1, -1, -1};  // positions set aside, -1 free
    std::vector<CheckAttempt> attempts;
    // Constant power: the wanted and the reference field (V/m); Et of 0 or below leaves the level
    // unscaled and fails the point.
    double ec = 0, et = 0;
};

struct TableCheck {
    bool constantField = true;
    int positions = 0;
    int discards = 0;
    std::vector<TablePoint> points;
    bool anyFailed() const;
};

// The constant-field-strength method: the generator levels of the positions (PositionData); the n
// highest are set aside and the highest left is the reference; a position more than 6 dB below it
// moves the reference one place up and sets the lowest aside instead, at most n times.
TableCheck checkConstantField(const model::RadCalVector& v, int positions);
// The constant-power method: the fields of the positions; from the lowest field up, the first
// reference whose window (reference .. 2 x reference) holds all but at most n positions; the level is
// the first position's generator level scaled by the wanted field (1.8 x the test level) over it.
TableCheck checkConstantPower(const model::RadCalVector& v, int positions);

// The level table of a calibration for its report: each point's table level (`levels`, tenths of dBm;
// an empty word has none), the spread of the positions kept (from the vector's readings: generator
// levels under constant field, fields under constant power), its positions kept of the positions and
// whether the field was uniform.
model::LevelTable levelTableOf(const TableCheck& check, const model::RadCalVector& v, const std::vector<qint16>& levels,
                               const QString& name);

}  // namespace tarvo::radiated
