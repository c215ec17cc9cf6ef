#pragma once
// The level tables of the conducted (*.FCT, 3525 bytes) and automotive (*.A4T,
// *.A5T, 17176 bytes) applications, the conducted and automotive calibration
// vectors (kept in memory only), the grid of every kind of table, table names,
// the table readers and writers, the current-probe table reader and the head
// of the radiated calibration vector.
#include "model/calvector.h"
#include "model/conversions.h"
#include "model/radtable.h"
#include "model/tablenames.h"
#include "model/testsettings.h"

#include <array>

namespace tarvo::model {

// ---- records ------------------------------------------------------------------

struct CondTable {
    static constexpr int Size = 3525;

    float StartFreq = 0;                       // MHz, point 0
    float StopFreq = 0;                        // MHz
    float Step = 0;                            // percent when StepType is non-zero, else MHz
    float TestLevel = 0;                       // V
    std::array<qint16, TablePoints> Levels{};  // table words, tenths of dBm
    Text<80> Comment;
    Text<20> Device;  // blanks or NULs: made without a device
    qint16 StepType = 0;
    qint16 EnvImpedance = 0;  // non-zero: 150 ohm
    Text<3> Kind;             // "CND"

    template <class Io>
    void fields(Io& io) {
        io.f32(0, StartFreq);
        io.f32(4, StopFreq);
        io.f32(8, Step);
        io.f32(12, TestLevel);
        i16Array(io, 16, Levels);
        io.text(3418, Comment);
        io.text(3498, Device);
        io.i16(3518, StepType);
        io.i16(3520, EnvImpedance);
        io.text(3522, Kind);
    }
    bool operator==(const CondTable&) const = default;
};

struct AutoTable {
    static constexpr int Size = 17176;

    float StartFreq = 0;  // MHz, point 0
    float StopFreq = 0;   // MHz
    float Step = 0;       // percent
    float TestLevel = 0;
    Text<50> LimitName;                        // the current-limit file the table was made for
    std::array<qint16, TablePoints> Levels{};  // table words, tenths of dBm
    std::array<float, TablePoints> ForwardDbm{};
    std::array<float, TablePoints> ReverseDbm{};
    Text<80> Comment;
    Text<20> Device;

    template <class Io>
    void fields(Io& io) {
        io.f32(0, StartFreq);
        io.f32(4, StopFreq);
        io.f32(8, Step);
        io.f32(12, TestLevel);
        io.text(16, LimitName);
        i16Array(io, 66, Levels);
        f32Array(io, 3468, ForwardDbm);
        f32Array(io, 10272, ReverseDbm);
        io.text(17076, Comment);
        io.text(17156, Device);
    }
    bool operator==(const AutoTable&) const = default;
};

// The conducted calibration vector: block n-1 holds the generator levels of
// position n (tenths of dBm); with power meters read, blocks 14 and 15 hold
// the first and second meter reading of each point.
struct CondCalVector {
    float StartFreq = 0, StopFreq = 0;  // MHz
    float Step = 0;                     // StepPercent when stepping in percent, else StepFreq
    float Unused12 = 0;
    CalBlocks Readings{};
    Text<20> Device;
    qint16 StepType = 0;
    qint16 EnvImpedance = 0;
    Text<3> Kind;  // "CND"
    bool operator==(const CondCalVector&) const = default;
};

// The automotive calibration vector: one position.
struct AutoCalVector {
    float StartFreq = 0, StopFreq = 0;  // MHz
    float Step = 0;
    float TestLevel = 0;
    Text<40> LimitName;
    std::array<qint16, TablePoints> Readings{};  // generator level, tenths of dBm
    std::array<float, TablePoints> ForwardDbm{};
    std::array<float, TablePoints> ReverseDbm{};
    Text<20> Device;
    bool operator==(const AutoCalVector&) const = default;
};

// ---- table words ----------------------------------------------------------------

// The decoders of the three applications are one: an empty point gives the
// application's GenMinLevel in tenths of a dB.
inline qint16 CondUnpackTableWord(qint16 word, qint16& flag, float genMinLevel) {
    return RadUnpackTableWord(word, flag, genMinLevel);
}
inline qint16 AutoUnpackTableWord(qint16 word, qint16& flag, float genMinLevel) {
    return RadUnpackTableWord(word, flag, genMinLevel);
}
// The word that stores a level (dB) over an old word: plain when its tenths
// equal the old word's decoded level, else changed (bit 14 inverted).
qint16 TableWordOver(qint16 oldWord, double levelDb, float genMinLevel);

void CondClearTableArray(CondTable& table);
void AutoClearTableArray(AutoTable& table);

// ---- the grid of a table ----------------------------------------------------------

// Point i of a percent grid lies at start x (1 + step/100)^i, of a MHz grid at
// start + i x step.
struct TableGrid {
    float Start = 0, Stop = 0, Step = 0;
    bool Percent = true;

    // Index of the point nearest to f: 0 outside start..stop (both included),
    // on a grid with no positive start or step, and beyond the last point 1700.
    qint16 indexOf(float f) const;
    // Frequency of the point nearest to f (in log terms on a percent grid); 0
    // outside start..stop.
    float freqAt(float f) const;
};

// Radiated tables step in MHz when StepInPercent is clear, conducted ones when
// StepType is 0; automotive tables always step in percent.
TableGrid gridOf(const RadTable& table);
TableGrid gridOf(const CondTable& table);
TableGrid gridOf(const AutoTable& table);

inline qint16 RadTableIndexOf(const RadTable& table, float f) { return gridOf(table).indexOf(f); }
inline qint16 CondTableIndexOf(const CondTable& table, float f) { return gridOf(table).indexOf(f); }
inline float CondTableFreqAt(const CondTable& table, float f) { return gridOf(table).freqAt(f); }
inline qint16 AutoTableIndexOf(const AutoTable& table, float f) { return gridOf(table).indexOf(f); }
inline float AutoTableFreqAt(const AutoTable& table, float f) { return gridOf(table).freqAt(f); }

// ---- names ------------------------------------------------------------------------

// "tab_" + index + the test level rounded (halves to even) + text: "tab_010".
QString RadTableFileName(const QString& text, qint16 index, const TestSettings& radSettings);
// "tabc_" + the test level rounded + suffix: "tabc_10".
QString CondTableName(const QString& suffix, const TestSettings& condSettings);
// Stripline (mode 1): "tab_" + the test level rounded + suffix. Bulk current
// injection (mode 0): the limit name loses its leading blanks (stored back),
// then "tab_" + the whole 40-character field + suffix. Another mode: "".
QString AutoTableName(const QString& suffix, TestSettings& autoSettings, qint16 striplineMode);

// ---- files ------------------------------------------------------------------------

// Writes a table whole (temporary file, then rename): exactly the record.
bool CondSaveTableFile(const QString& fullPath, const CondTable& table, files::FileError* err = nullptr);
bool AutoSaveTableFile(const QString& fullPath, const AutoTable& table, files::FileError* err = nullptr);

// The table readers. A file holding at least a whole record is read (the
// record's bytes only), its points replacing every point of `table`; a
// missing, shorter or unreadable file shows "TABLE cannot be loaded"
// (critical, title "FILE " + the path for the radiated reader, + the file name
// for the others) and leaves `table` as it was.
bool RadReadTableFile(const QString& fullPath, RadTable& table);
bool CondReadTableFile(const QString& folder, const QString& fileName, CondTable& table);
bool AutoReadTableFile(const QString& folder, const QString& fileName, AutoTable& table);

// The folder of the current-probe tables: program folder + "/Current Probes/".
QString currentProbeFolder();
// Reads the probe table named by the chosen probe's file name (with its
// extension) into `probe` and sets the factor of point 100 to 0: 1. A missing
// or short file shows "File " + the path in capitals + " not found"
// (exclamation, "Loading probe") and leaves `probe` as it was: 0.
qint16 LoadCurrentProbe(const QString& probeFileName, ProbeTable& probe);

// Copies the settings into the head of the radiated calibration vector: start,
// stop, step (StepPercent when StepInPercent is set, else StepFreq), test
// level, positions, calibration method, the step flag as -1 or 0, "RAD".
void SetTableHeader(const TestSettings& radSettings, RadCalVector& vector);

}  // namespace tarvo::model
