#pragma once
// The amplifier saturation test of a radiated calibration: at each point the generator goes to the
// level the calibration found, the second power meter reads the output (Pc), the level drops by
// 5.1 dB and the meter reads again (Pt). A linear amplifier's output drops by 5.1 dB too; a point
// passes when it drops by at least 3.1 dB. Each point adds a line to Temp/Saturation Test.txt.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tarvo::radiated {

inline constexpr double SaturationStepDb = 5.1;
inline constexpr float SaturationPassDb = 3.1f;

// The drop passes (compared in single precision). A reading that is no value (0) or a failure
// (-10000 or below) fails the point.
bool saturationPointPasses(float pc, float pt);

// "    80.00\t     45.23\t - \t     40.13\t = \t      5.10": each number "##0.00" right-aligned in 10.
QString saturationLine(float freq, float pc, float pt);
// The title and the two head lines a full test starts with.
QStringList saturationHead(const QString& tableName, const QDateTime& when);

}  // namespace tarvo::radiated
