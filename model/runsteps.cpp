/*
 * Computes the sweep steps, break-point tests, multi-scan rows, CW holds and calibration grids
 * from values passed in, and keeps no state of its own. Frequencies and levels are worked out in
 * double and cast back to float at the end of each step, so rounding happens once a step. The row
 * functions share the slot arrays in TestSettings: loadScanRow overwrites the single-scan set-up,
 * so saveSingleScan has to run before it and restoreSingleScan after the last row.
 */
#include "model/runsteps.h"

#include "platform/files/vbnum.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvo::model {

// The result is not held at the stop, and a step of 0 gives f back unchanged, so a loop over it
// needs its own end.
float nextSweepFreq(float f, bool inPercent, float stepPercent, float stepMHz, PercentStep percentStep) {
    if (inPercent && percentStep == PercentStep::Added)
        return static_cast<float>(double(f) + double(stepPercent) * 0.01 * double(f));
    if (inPercent) return static_cast<float>(double(f) * (1.0 + double(stepPercent) * 0.01));
    return static_cast<float>(double(f) + double(stepMHz));
}

float predictedPercentFreq(float f, float stepPercent) {
    return static_cast<float>(double(f) * (1.0 + double(stepPercent) / 100.0));
}

float stepFrequencyByHand(float f, int direction, bool inPercent, float stepPercent, float stepMHz, float start,
                          float stop) {
    // The percentage is taken of the current frequency in both directions, so up and then down
    // does not come back exactly: 100 goes to 101 at 1 %, then to 99.99.
    float next = inPercent ? static_cast<float>(double(f) + direction * double(f) * double(stepPercent) * 0.01)
                           : static_cast<float>(double(f) + direction * double(stepMHz));
    // A step over the edge lands on the edge: from 99.5 with 1 % and a stop of 100, 100.495
    // becomes 100.
    if (next > stop)
        next = stop;
    else if (next < start)
        next = start;
    return next;
}

float stepLevelByHand(float level, int direction, float minLevel, float maxLevel) {
    const float next = static_cast<float>(double(level) + direction * 0.1);
    // A step over a limit is refused, not shortened: 9.95 with a maximum of 10 would give 10.05,
    // so the level stays at 9.95.
    return next < minLevel || next > maxLevel ? level : next;
}

bool breakPointReached(const TestSettings& s, int index, float freq) {
    if (index < 0 || index >= BreakPointCount) return false;
    const float bp = s.BreakFreq[std::size_t(index)];
    // This holds for every frequency from the break point up and nothing here remembers that it
    // was reached, so the caller must move on to the next index itself.
    return bp > 0 && freq >= bp;
}

QString breakPointTitle(int index) { return QStringLiteral("Break point ") + vb::Str(index + 1); }

QString breakPointComment(const TestSettings& s, int index) {
    if (index < 0 || index >= BreakPointCount) return {};
    return s.BreakComment[std::size_t(index)].trimmed();
}

ScanRowMode scanRowModeOf(int mode) {
    if (mode < 0) return ScanRowMode::Save;
    return mode == 100 ? ScanRowMode::Restore : ScanRowMode::Load;
}

namespace {

// The eleven values of the set-up a row carries, copied between the set-up and a slot.
void copyRow(TestSettings& s, int slot, bool intoSlot) {
    const auto i = std::size_t(slot);
    // Assigns in the direction chosen, the source keeping its value. Each call below must name the
    // set-up field first and the row field second; swapped, that one field would be copied the
    // wrong way.
    auto move = [intoSlot](auto& setup, auto& row) {
        if (intoSlot)
            row = setup;
        else
            setup = row;
    };
    // A field that loading a row changes must be in this list, or the last row's value would stay
    // in the single-scan set-up after the restore.
    move(s.StartFreq, s.MsStartFreq[i]);
    move(s.StopFreq, s.MsStopFreq[i]);
    move(s.StepFreq, s.MsStepFreq[i]);
    move(s.Dwell, s.MsDwell[i]);
    move(s.TestLevel, s.MsTestLevel[i]);
    move(s.CWFreq, s.MsCWFreq[i]);
    move(s.CWOn, s.MsCWOn[i]);
    move(s.ModIndex, s.MsModIndex[i]);
    move(s.Depth, s.MsDepth[i]);
    move(s.StepPercent, s.MsStepPercent[i]);
    move(s.TableName, s.MsTableName[i]);
}

}  // namespace

void saveSingleScan(TestSettings& s) { copyRow(s, SingleScanSlot, true); }
void restoreSingleScan(TestSettings& s) { copyRow(s, SingleScanSlot, false); }

void loadScanRow(TestSettings& s, int row) {
    if (row < 0 || row >= SingleScanSlot) return;  // slot 8 is never a row
    copyRow(s, row, false);
}

int scanRowsInUse(const TestSettings& s) { return std::clamp(int(s.MsRowCount), 0, SingleScanSlot); }

std::vector<int> unmodulatedScans(const TestSettings& s) {
    const int rows = s.MultiScan ? scanRowsInUse(s) : 0;
    std::vector<int> off;
    for (int i = 0; i < rows; ++i)
        if (s.MsModIndex[std::size_t(i)] == 0) off.push_back(i + 1);
    // A multi-scan test with no rows in use is judged by the single sweep's modulation too. With
    // three rows of index 0, 2 and 0 the loop above gives 1 and 3.
    if (rows == 0 && s.ModIndex == 0) off.push_back(0);
    return off;
}

QString scansText(const std::vector<int>& scans) {
    if (scans.empty()) return {};
    // unmodulatedScans adds 0 only when there are no rows, so looking at the first entry is
    // enough.
    if (scans.front() == 0) return QStringLiteral("its sweep");
    QStringList numbers;
    for (int row : scans) numbers << QString::number(row);
    if (numbers.size() == 1) return QStringLiteral("its row ") + numbers.first();
    // Taken out before the join, so that the last number follows "and" and is not listed twice.
    const QString last = numbers.takeLast();
    return QStringLiteral("its rows %1 and %2").arg(numbers.join(QStringLiteral(", ")), last);
}

ScanSpan multiScanSpan(const TestSettings& s) {
    ScanSpan span;
    const int rows = scanRowsInUse(s);
    for (int i = 0; i < rows; ++i) {
        const auto k = std::size_t(i);
        // Written as not above 0, so that a NaN frequency drops the row as well as 0 or less.
        if (s.MsCWOn[k] || !(s.MsStartFreq[k] > 0) || !(s.MsStopFreq[k] > 0)) continue;
        // The first row taken sets both ends; compared with the initial 0, the lowest start would
        // stay 0.
        span.lowest = span.any ? std::min(span.lowest, s.MsStartFreq[k]) : s.MsStartFreq[k];
        span.highest = span.any ? std::max(span.highest, s.MsStopFreq[k]) : s.MsStopFreq[k];
        span.any = true;
    }
    return span;
}

bool cwHoldTimed(const TestSettings& s) { return s.MultiScan != 0; }

qint32 cwRowSeconds(const TestSettings& s) { return s.CWTime > 0 ? s.CWTime : 30; }

std::optional<float> cwHeldUntilOperatorEnds(const TestSettings& s) {
    if (s.CWOn == 0 || cwHoldTimed(s)) return std::nullopt;
    return s.CWFreq;
}

qint16 tenthsOf(double value) {
    // NaN is not above 0, so it gives the 16-bit minimum, as minus infinity does.
    if (!std::isfinite(value))
        return value > 0 ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint16>::min();
    return vb::CInt(value * 10.0);
}

float CalGrid::next(float f) const {
    // Adds the step as PercentStep::Added does, not as the default of nextSweepFreq, so exchanging
    // the two can move a point by a rounding.
    if (percent) return static_cast<float>(double(f) + double(f) * double(step) * 0.01);
    return static_cast<float>(double(f) + double(step));
}

std::vector<float> CalGrid::points(int lastIndex) const {
    std::vector<float> out;
    float f = start;
    for (int i = 0; i < TablePoints; ++i) {
        // Tested on the unclamped frequency: start 1, stop 1.02 and 1 % give 1, 1.01 and then
        // 1.0201, which is stored as 1.02. A start at or above the stop gives the stop alone.
        const bool last = f >= stop;
        out.push_back(last ? stop : f);
        // The default lastIndex of -1 never equals i; then only the stop or the table's size ends
        // the grid.
        if (last || i == lastIndex) break;
        f = next(f);
    }
    return out;
}

}  // namespace tarvo::model
