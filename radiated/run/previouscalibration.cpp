/*
 * Turns the vector an earlier calibration left on disk into points the new one can predict from.
 * The settings give the file's path, the loaded blocks are checked against the method and
 * frequency grid, and the points set in both blocks go into the result.
 */
#include "radiated/run/previouscalibration.h"

#include "model/levelling.h"
#include "platform/files/programfolder.h"

#include <algorithm>

namespace tarvo::radiated {

namespace {

// A point is known only by its index, so an index means the same frequency in both calibrations
// only when start, step and unit agree. The comparison is exact: a slightly different step makes
// another grid.
bool sameGrid(const model::RadCalVector& v, const model::TestSettings& s) {
    const bool percent = s.StepInPercent != 0;
    return v.StartFreq == s.StartFreq && (v.StepInPercent != 0) == percent &&
           v.Step == (percent ? s.StepPercent : s.StepFreq);
}

}  // namespace

QString calibrationVectorPath(const model::TestSettings& settings) {
    return files::programPath(QStringLiteral("\\Temp\\") + model::RadTableName(QStringLiteral(".VEC"), settings));
}

model::PriorCalibration priorOfVector(const model::RadCalVector& vector, const model::RadCalLevels& levels,
                                      const model::TestSettings& settings) {
    model::PriorCalibration prior;
    if (!vector.CalMethod || !sameGrid(vector, settings)) return prior;
    // the positions past those measured hold copies of measured ones: the nearest measured stands for them
    const int positions = std::clamp<int>(vector.Positions, 0, model::CalPositionsMax);
    for (int p = 0; p < positions; ++p) {
        for (int i = 0; i < model::TablePoints; ++i) {
            // a constant-field calibration keeps the level in the vector's block and the field in the level file
            const qint16 level = vector.Readings[std::size_t(p)][std::size_t(i)];
            const qint16 field = levels.Levels[std::size_t(p)][std::size_t(i)];
            // Both words hold tenths: a level of -125 is added as -12.5, and p = 0 as position 1.
            if (level == model::CalLevelUnset || field <= 0) continue;
            prior.add(p + 1, i, float(level) / 10.0f, model::readingDb(float(field) / 10.0f));
        }
    }
    return prior;
}

model::PriorCalibration readPreviousCalibration(const model::TestSettings& settings) {
    model::RadCalVector vector;
    model::RadCalLevels levels;
    if (model::RadLoadCalVector(calibrationVectorPath(settings), vector, levels) == 0) return {};
    return priorOfVector(vector, levels, settings);
}

}  // namespace tarvo::radiated
