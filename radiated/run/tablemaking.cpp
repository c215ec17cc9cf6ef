/*
 * Turns the readings of a calibration, held per position and frequency, into a table of generator
 * levels, each point marked uniform or not. calibrationGrid rebuilds the frequencies, and its
 * index ties together the readings, the points of a check and the levels given to levelTableOf, so
 * all must come from the same vector. checkConstantField and checkConstantPower walk that grid and
 * at each point set aside at most discardCount positions, trying another reference until the rest
 * fit or the attempts run out. Positions count from 0 in the data and from 1 in the attempts'
 * texts. Nothing is kept between calls; fillUnmeasuredPositions alone changes the vector it is
 * given.
 */
#include "radiated/run/tablemaking.h"

#include <algorithm>

#include "model/levelling.h"
#include "platform/files/vbnum.h"

#include <cmath>
#include <optional>

namespace tarvo::radiated {

namespace {

// Slots of DiscardedPositions that count for a position count.
int slotsConsulted(int positions) { return discardCount(positions); }

bool isSetAside(const std::array<qint16, 4>& discarded, int consulted, int p) {
    for (int k = 0; k < consulted; ++k)
        if (discarded[std::size_t(k)] == p) return true;
    return false;
}

// Tenths of a unit: generator levels in the constant-field check, fields in the constant-power
// check. The indexes are not checked here, so callers keep the position under clampPositions and
// the point within the grid.
qint16 reading(const model::RadCalVector& v, int position, int point) {
    return v.Readings[std::size_t(position)][std::size_t(point)];
}

// "3, 7, 12" from the consulted and an optional failing position, all 1-based.
QString positionList(QStringList items) {
    QString text;
    for (const QString& item : items) text += item + QStringLiteral(", ");
    // Drops the separator after the last item; an empty list stays empty.
    if (text.size() > 1) text.chop(2);
    return text;
}

int clampPositions(int positions) { return std::clamp(positions, 1, model::CalPositionsMax); }

// A check by one method over `positions` positions, with room for `pointCount` points.
TableCheck emptyCheck(bool constantField, int positions, std::size_t pointCount) {
    TableCheck check;
    check.constantField = constantField;
    check.positions = positions;
    check.discards = discardCount(positions);
    check.points.reserve(pointCount);
    return check;
}

}  // namespace

// Each frequency is rounded to float before the next step is taken from it, so a percent step
// compounds. The stop always closes a grid that reaches it: start 80, stop 100, step 15 gives 80,
// 95, 100, as 110 is cut to the stop. A start at or above the stop gives one point, and the grid
// never exceeds TablePoints.
std::vector<float> calibrationGrid(const model::RadCalVector& v) {
    std::vector<float> grid;
    float f = v.StartFreq;
    for (int i = 0; i < model::TablePoints; ++i) {
        grid.push_back(f > v.StopFreq ? v.StopFreq : f);
        if (!(f < v.StopFreq)) break;  // the point at stop is the last
        const float next =
            v.StepInPercent ? float(double(f) * (1.0 + double(v.Step) * 0.01)) : float(double(f) + double(v.Step));
        if (!(next > f)) break;  // a grid that does not move has one point
        f = next;
    }
    return grid;
}

// Rows from firstRow on repeat the measured ones in turn: with firstRow and measured both 5, row 5
// copies row 0, row 9 copies row 4 and row 10 copies row 0 again. With none measured, row 0 is the
// source throughout. onRow runs before its row is overwritten.
void fillUnmeasuredPositions(model::RadCalVector& v, model::RadCalLevels& levels, int firstRow, int measured,
                             const std::function<void(int row)>& onRow) {
    const int cycle = std::max(measured, 1);
    int source = 0;
    for (int target = std::max(firstRow, 0); target < model::CalPositionsMax; ++target) {
        if (onRow) onRow(target);
        v.Readings[std::size_t(target)] = v.Readings[std::size_t(source)];
        levels.Levels[std::size_t(target)] = levels.Levels[std::size_t(source)];
        source = (source + 1) % cycle;
    }
}

// Only grids of exactly 16 or 9 positions may lose some; with any other count one position outside
// the band fails the point.
int discardCount(int positions) {
    if (positions == 16) return 4;
    if (positions == 9) return 2;
    return 0;
}

// The comparison is strict, so of equal readings the lowest position wins. Position 0 is also the
// answer when every position is set aside.
int ExtremePosition(const model::RadCalVector& v, int point, bool highest, int positions,
                    const std::array<qint16, 4>& discarded) {
    const int consulted = slotsConsulted(positions);
    int best = highest ? -32000 : 32000;
    int found = 0;
    for (int p = 0; p < clampPositions(positions); ++p) {
        if (isSetAside(discarded, consulted, p)) continue;
        const int value = reading(v, p, point);
        if (highest ? value > best : value < best) {
            best = value;
            found = p;
        }
    }
    return found;
}

bool TableCheck::anyFailed() const {
    for (const TablePoint& p : points)
        if (p.failed) return true;
    return false;
}

// The readings are the levels each position needed for the same field. The reference is the
// highest level kept, and a position needing over 6 dB less would get too much field at that
// level. The check starts with the n highest set aside and moves up one place per failure, so n
// stay aside throughout.
TableCheck checkConstantField(const model::RadCalVector& v, int positions) {
    const std::vector<float> grid = calibrationGrid(v);
    TableCheck check = emptyCheck(true, positions, grid.size());
    const int n = check.discards;
    const int count = clampPositions(positions);
    for (int i = 0; i < int(grid.size()); ++i) {
        TablePoint pt;
        pt.freq = grid[std::size_t(i)];
        // Each pass sees the slots filled before it, so the slots run from the highest level down;
        // the retry below relies on that order.
        for (int k = 0; k < n; ++k)
            pt.discarded[std::size_t(k)] = qint16(ExtremePosition(v, i, true, positions, pt.discarded));
        int ref = ExtremePosition(v, i, true, positions, pt.discarded);
        for (int attempt = 1; attempt <= n + 1; ++attempt) {
            int bad = 0, lastBad = 0;
            for (int p = 0; p < count; ++p) {
                if (isSetAside(pt.discarded, n, p)) continue;
                // 60 tenths are 6.0 dB; a difference of exactly 60 still passes.
                if (reading(v, ref, i) - reading(v, p, i) > 60) {
                    ++bad;
                    lastBad = p;
                }
            }
            pt.level = reading(v, ref, i);
            CheckAttempt a{attempt, ref, QString(), true};
            QStringList items;
            for (int k = 0; k < n; ++k) items << QString::number(pt.discarded[std::size_t(k)] + 1);
            if (bad > 0) {
                if (attempt <= n) {
                    // The reference moves one place up among the levels set aside; the lowest level
                    // left is set aside in its slot (the new reference still counts as set aside then).
                    const int slot = n - attempt;
                    // With 9 positions, slots holding 100 and 90, reference 80 and lowest 10, the
                    // difference of 70 fails. The reference becomes 90 and 10 takes its slot; if
                    // the next lowest is 40, the difference of 50 passes and the level is 90.
                    ref = pt.discarded[std::size_t(slot)];
                    pt.discarded[std::size_t(slot)] = qint16(ExtremePosition(v, i, false, positions, pt.discarded));
                }
                items << QString::number(lastBad + 1);
                a.passed = false;
            }
            a.positions = positionList(items);
            pt.attempts.push_back(a);
            pt.reference = a.reference;
            if (bad == 0) break;
        }
        pt.failed = !pt.attempts.back().passed;
        check.points.push_back(std::move(pt));
    }
    return check;
}

// The readings are the fields the positions gave at one applied level. Each attempt takes the next
// position in sorted order as reference and accepts fields from its value to twice that, 6 dB; the
// point passes once no more than n lie outside.
TableCheck checkConstantPower(const model::RadCalVector& v, int positions) {
    const std::vector<float> grid = calibrationGrid(v);
    TableCheck check = emptyCheck(false, positions, grid.size());
    const int n = check.discards;
    const int count = clampPositions(positions);
    std::vector<model::PositionPair> pairs(static_cast<std::size_t>(count)), work(static_cast<std::size_t>(count));
    const double ec = double(v.Level) * 1.8;
    for (int i = 0; i < int(grid.size()); ++i) {
        TablePoint pt;
        pt.freq = grid[std::size_t(i)];
        for (int p = 0; p < count; ++p) pairs[std::size_t(p)] = {qint16(p), reading(v, p, i)};
        model::SortPairsByValue(pairs, work, 0, count - 1);
        int k = 0;
        model::PositionPair reference = pairs[0];
        bool overflow = false;
        for (int attempt = 1; attempt <= n + 1; ++attempt) {
            // Cleared for each attempt, since another reference leaves other positions outside;
            // slots left at -1 mean fewer than n were set aside.
            pt.discarded = {-1, -1, -1, -1};
            int outside = 0;
            overflow = false;
            QStringList items;
            reference = pairs[std::size_t(k)];
            const int limit = 2 * int(reference.Value);
            for (int s = 0; s < count; ++s) {
                if (s == k) continue;
                const int value = pairs[std::size_t(s)].Value;
                if (reference.Value <= value && value <= limit) continue;
                ++outside;
                // One position too many ends the attempt; it is named in the text but has no slot.
                if (outside > n) {
                    overflow = true;
                    items << QString::number(pairs[std::size_t(s)].Position + 1);
                    break;
                }
                pt.discarded[std::size_t(outside - 1)] = pairs[std::size_t(s)].Position;
                items << QString::number(pairs[std::size_t(s)].Position + 1);
            }
            CheckAttempt a{attempt, reference.Position, positionList(items), !overflow};
            pt.attempts.push_back(a);
            if (!overflow) break;
            ++k;
        }
        pt.reference = reference.Position;
        pt.ec = ec;
        pt.et = double(reference.Value) / 10.0;
        const double first = double(v.GenLevels[std::size_t(i)]) / 10.0;
        if (pt.et > 0 && ec > 0) {
            // Scales the applied level by the field ratio in dB: at -10.0 dBm giving 9 where 18 is
            // wanted, 6.02 dB are added and the level is stored as -40 tenths.
            pt.level = vb::CInt(10.0 * (first + 20.0 * std::log10(ec / pt.et)));
            pt.failed = overflow;
        } else {
            // No field to scale by: the level stays as applied, and the point fails.
            pt.level = v.GenLevels[std::size_t(i)];
            pt.failed = true;
        }
        check.points.push_back(std::move(pt));
    }
    return check;
}

namespace {

// The spread of the positions kept at a point (those not set aside, and the reference), dB, to 0.01 dB:
// of their generator levels (constant field), or of their fields (constant power: 20 log10 of the highest
// over the lowest); none when a field kept is not above 0.
std::optional<float> spreadOf(const TableCheck& check, const model::RadCalVector& v, int point) {
    const TablePoint& pt = check.points[std::size_t(point)];
    int low = 0, high = 0;
    bool any = false;
    for (int p = 0; p < clampPositions(check.positions); ++p) {
        if (p != pt.reference && isSetAside(pt.discarded, check.discards, p)) continue;
        const int value = reading(v, p, point);
        low = any ? std::min(low, value) : value;
        high = any ? std::max(high, value) : value;
        any = true;
    }
    if (!any || (!check.constantField && low <= 0)) return std::nullopt;
    // Levels are already logarithmic and only need subtracting; fields of 100 and 150 tenths give
    // 3.52 dB.
    const double db = check.constantField ? (high - low) / 10.0 : 20.0 * std::log10(double(high) / double(low));
    return float(std::round(db * 100) / 100);
}

}  // namespace

// Pairs levels with the check's points by index and stops at the shorter list. The levels come
// from the caller, not from the check, and a failed point stays in the table with uniform false.
model::LevelTable levelTableOf(const TableCheck& check, const model::RadCalVector& v, const std::vector<qint16>& levels,
                               const QString& name) {
    model::LevelTable table;
    table.name = name;
    for (std::size_t i = 0; i < check.points.size() && i < levels.size(); ++i) {
        const TablePoint& p = check.points[i];
        // An empty word drops its point, but i still advances, so later points keep their own
        // readings.
        if (levels[i] == model::TableWordEmpty) continue;
        const auto aside = std::count_if(p.discarded.begin(), p.discarded.end(), [](qint16 d) { return d >= 0; });
        table.points.push_back({.freq = p.freq,
                                .level = float(levels[i]) / 10.0f,
                                .readings = {},
                                .spreadDb = spreadOf(check, v, int(i)),
                                .positionsKept = check.positions - int(aside),
                                .positions = check.positions,
                                .uniform = !p.failed});
    }
    return table;
}

}  // namespace tarvo::radiated
