#pragma once
// The radiated calibration vector (57861 bytes) and its companion level file
// (the vector's path followed by ".lev", 54432 bytes): per calibration position
// (16) and frequency point (1701) a reading and a generator level.
#include "model/radtable.h"
#include "model/recordio.h"

#include <array>

namespace tarvo::model {

constexpr int CalPositionsMax = 16;
constexpr qint16 CalLevelUnset = -9999;

// 16 blocks of 1701 values, block p holding position p.
using CalBlocks = std::array<std::array<qint16, TablePoints>, CalPositionsMax>;

template <class Io>
void calBlocks(Io& io, int off, CalBlocks& blocks) {
    for (int p = 0; p < CalPositionsMax; ++p) i16Array(io, off + p * TablePoints * 2, blocks[p]);
}

struct RadCalVector {
    static constexpr int Size = 57861;

    float StartFreq = 0, StopFreq = 0;  // MHz
    float Step = 0;                     // percent when StepInPercent, else MHz
    float Level = 0;                    // V/m
    qint16 Positions = 0;
    qint16 PositionsDone = 0;
    CalBlocks Readings{};                         // tenths of the reading's unit
    std::array<qint16, TablePoints> GenLevels{};  // tenths dBm; -9999 unset
    qint16 CalMethod = 0;
    qint16 StepInPercent = 0;
    Text<3> Kind;  // "RAD"

    template <class Io>
    void fields(Io& io) {
        io.f32(0, StartFreq);
        io.f32(4, StopFreq);
        io.f32(8, Step);
        io.f32(12, Level);
        io.i16(16, Positions);
        io.i16(18, PositionsDone);
        calBlocks(io, 20, Readings);
        i16Array(io, 54452, GenLevels);
        io.i16(57854, CalMethod);
        io.i16(57856, StepInPercent);
        io.text(57858, Kind);
    }
    bool operator==(const RadCalVector&) const = default;
};

struct RadCalLevels {
    static constexpr int Size = 54432;
    CalBlocks Levels{};  // tenths of dBm

    template <class Io>
    void fields(Io& io) {
        calBlocks(io, 0, Levels);
    }
    bool operator==(const RadCalLevels&) const = default;
};

// The companion level file of a vector file.
inline QString calLevelsPath(const QString& vectorPath) { return vectorPath + QStringLiteral(".lev"); }

// Writes the vector and then its level file, each whole. False on the first
// failure (`err` tells which file and why).
bool RadSaveCalVector(const QString& fullPath, const RadCalVector& vector, const RadCalLevels& levels,
                      files::FileError* err = nullptr, QString* failedPath = nullptr);

// 0: no vector file, or a vector file that cannot be read whole (then
// *unreadable is set and the caller tells the operator); both records are
// unchanged. -1: the vector was read; its level file is read too, and when that
// is missing or short every level becomes -9999.
qint16 RadLoadCalVector(const QString& fullPath, RadCalVector& vector, RadCalLevels& levels,
                        bool* unreadable = nullptr);

}  // namespace tarvo::model
