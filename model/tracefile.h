#pragma once
// The stored trace of a run (what the chart plotted: points, limit lines,
// operator events and the chart's scale settings) and its binary sweep files
// (*.Swr, *.Swc, *.Swa in "\Sweeps").
//
// Sweep file, little-endian, packed: a 130-byte header (with an empty reserved
// text), then LimitCount limits of 16 bytes, PointCount points of 20 bytes and
// EventCount events of 64 bytes plus their two variable texts.
#include "model/displaysetting.h"
#include "model/recordio.h"
#include "model/testsettings.h"

#include <QString>
#include <array>
#include <vector>

namespace tarvo::model {

struct TraceHeader {
    QByteArray ReservedText;            // never used; always written empty
    qint16 AppKind = 0;                 // 0 radiated, 1 conducted, 2 automotive
    qint16 MethodOption = 0;            // automotive: 0 bulk current injection, else stripline
    float StartFreq = 0, StopFreq = 0;  // chart, MHz
    float StepFreq = 0, StepPercent = 0;
    float RefDivision = 0, RefLevel = 0, VRef = 0, ARef = 0, VMRef = 0;
    float LevelSpan = 0, VSpan = 0, ASpan = 0;
    float AUnitFactor = 0;  // divisor for current values on display
    float VMSpan = 0;
    qint16 UnitKind = 0;  // 0 dBm, 1 V/m, 2 V, 3 mA, 4 V/m (monitor)
    qint16 Spare = 0;
    qint16 LevelLineLimits = 0;  // true: flat test-level line; false: limit-table bands
    Text<40> LimitName;
    qint16 LimitLogScale = 0;
    qint16 TraceHasLevel = 0, TraceHasForward = 0, TraceHasReverse = 0, TraceHasMonitor = 0;

    AutoMethodOption autoOption() const { return AutoMethodOption(MethodOption); }

    bool operator==(const TraceHeader&) const = default;
};

struct TraceLimit {
    float StartFreq = 0, StopFreq = 0, StartLevel = 0, StopLevel = 0;
    bool operator==(const TraceLimit&) const = default;
};

// A record with all five values -9999 separates multi-scan rows and ends a run.
constexpr float TraceBreakValue = -9999.0f;

struct TracePoint {
    float GenFreq = 0;   // MHz
    float GenLevel = 0;  // dBm
    float Forward = 0, Reverse = 0, Monitor = 0;
    bool isBreak() const;
    bool operator==(const TracePoint&) const = default;
};

constexpr int TraceEventTextWidth = 12;

struct TraceEvent {
    QString ElapsedText;
    QString FreqText;                   // 12 characters, left-aligned, blank-padded
    std::array<QString, 4> ValueTexts;  // level, forward, reverse, field/monitor; 12 each
    QString Comment;
    bool operator==(const TraceEvent&) const = default;
};

class RunTrace {
public:
    TraceHeader Header;
    std::vector<TraceLimit> Limits;
    std::vector<TracePoint> Points;
    std::vector<TraceEvent> Events;

    int LimitCount() const { return int(Limits.size()); }
    int PointCount() const { return int(Points.size()); }
    int EventCount() const { return int(Events.size()); }

    bool operator==(const RunTrace&) const = default;
};

// The trace of the program (one test window is open at a time).
RunTrace& theTrace();

void ResetTrace(RunTrace& t);
// Copies the scale fields of the display record, the step fields of the
// settings, the chart's start/stop and unit kind; then ResetTrace. Leaves the
// reserved text, AUnitFactor, Spare, the limit info and the presence flags.
void BeginTrace(RunTrace& t, const TestSettings& settings, const DisplaySetting& display, float startFreq,
                float stopFreq, int chartUnitKind);
void AddTracePoint(RunTrace& t, float genFreq, float genLevel, float forward, float reverse, float monitor);
void AddTraceBreak(RunTrace& t);
void AddTraceLimit(RunTrace& t, float startFreq, float stopFreq, float startLevel, float stopLevel);
// Texts for the 12-character fields are left-aligned, padded or cut to 12.
void AddTraceEvent(RunTrace& t, const QString& freq, const QString& level, const QString& forward,
                   const QString& reverse, const QString& field, const QString& comment, const QString& elapsed);
// LevelLineLimits, LimitName (left-aligned in 40) and LimitLogScale.
void SetTraceInfo(RunTrace& t, qint16 levelLineLimits, const QString& name, qint16 logScale);
void ClearTracePoints(RunTrace& t);
void ClearTraceEvents(RunTrace& t);
void ClearTraceLimits(RunTrace& t);

// Sizes on disk.
constexpr int SweepHeaderSize = 130;  // with an empty reserved text
constexpr int SweepLimitSize = 16;
constexpr int SweepPointSize = 20;
constexpr int SweepEventFixedSize = 64;

// The sweep file's bytes.
QByteArray sweepBytes(const RunTrace& t);

// True when the chart can be drawn from `startFreq` to `stopFreq` MHz: both finite and above 0.
bool validChartRange(float startFreq, float stopFreq);

// Parses sweep-file bytes into `out`. False with a reason in `error` when the
// bytes are shorter than the counts announce, a count or length is negative,
// the header is cut off, or the file has points and its chart range is not
// valid (validChartRange); a file without points is taken whatever its range.
// Bytes beyond the counted records are ignored.
bool parseSweep(const QByteArray& bytes, RunTrace& out, QString* error = nullptr);

// Writes the trace as a sweep file, whole.
bool SaveSweep(const QString& fullPath, const RunTrace& t, files::FileError* err = nullptr);

// Reads a sweep file into a fresh trace and takes it only when it reads whole.
// On failure `t` is unchanged and `error` holds the message for the operator.
bool LoadSweep(const QString& fullPath, RunTrace& t, QString* error = nullptr);

}  // namespace tarvo::model
