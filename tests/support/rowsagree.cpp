/*
 * Checks each results row a run adds against what the simulated bench did. While a RowWatch lives,
 * it takes a copy of every added point, together with the generator's state and the size of each
 * meter log at that moment. Only when asked does it read the logs and use those sizes to find the
 * reading each row was made from. The check then compares the row's values and the generator's
 * state with that reading and gathers the differences into one failure message. A RowColumn ties a
 * value in the row to a meter and, where it has a function for it, to the value expected from the
 * meter's reply.
 */
#include "tests/support/rowsagree.h"

#include "runcore/runresults.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tarvo::testsupport {

namespace {

// The folders the meter programs are installed in, each beside its log (<program>.log).
const char* const kMeterFolders[] = {"Field Meters", "Power Meters"};

struct PowerUnit {
    const char* unit;
    double watts;
};
// Units are matched by exact case; a unit absent from this table gives no power value.
constexpr PowerUnit kPowerUnits[] = {{"nW", 1e-9}, {"uW", 1e-6}, {"mW", 1e-3}, {"W", 1.0}};

// A level or a frequency as the results file writes it.
QString fileText(double value) { return model::resultNumber(float(value)); }

// The frequency a row names is the one the generator was sent (to the kHz the sends carry).
bool sameFrequency(float row, double generator) { return std::abs(double(row) - generator) <= 0.0006; }

QString rowName(const PairedRow& p) {
    return QStringLiteral("row %1 (%2 MHz, %3 dBm%4)")
        .arg(p.index + 1)
        .arg(fileText(p.point.freq), fileText(p.point.level),
             p.point.position > 0 ? QStringLiteral(", position %1").arg(p.point.position) : QString());
}

// What the row says against what the generator held when it was taken; empty when they agree.
QStringList generatorDisagrees(const PairedRow& p, const QString& when) {
    QStringList why;
    if (!p.held) return {QStringLiteral("no generator state ") + when};
    const testbench::GeneratorState& g = *p.held;
    if (!g.rfOn) why << QStringLiteral("RF off ") + when;
    if (g.interlock) why << QStringLiteral("the interlock open ") + when;
    // Both levels go through the same rounding to file text, so a difference the results file
    // cannot show is no disagreement.
    if (fileText(g.levelDbm) != fileText(p.point.level))
        why << QStringLiteral("the generator held %1 dBm %2").arg(fileText(g.levelDbm), when);
    // The tolerance also absorbs the row's float: near 6000 MHz neighbouring floats lie about
    // 0.0005 MHz apart.
    if (!sameFrequency(p.point.freq, g.freqMhz))
        why << QStringLiteral("the generator was at %1 MHz %2").arg(fileText(g.freqMhz), when);
    return why;
}

}  // namespace

// Pieces are counted from 0 between the '|' signs. For "-3.2 dBm|1 mW", piece 1 gives 1 as
// ReplyAs::Number; otherwise 1 mW across 50 ohm is 0.2236 V, 106.99 dBuV, hence -0.01. A piece
// that is missing or does not start with a number gives nothing, as does a power of zero or less,
// which has no logarithm.
std::optional<double> replyPiece(const QString& reply, int piece, ReplyAs as) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?)\\s*(\\S*)"));
    const QStringList pieces = reply.split(QLatin1Char('|'));
    if (piece < 0 || piece >= pieces.size()) return std::nullopt;
    const QRegularExpressionMatch m = number.match(pieces[piece]);
    if (!m.hasMatch()) return std::nullopt;
    const double value = m.captured(1).toDouble();
    if (as == ReplyAs::Number) return value;
    const QString unit = m.captured(4);
    // A bare number counts as dBm already.
    if (unit.isEmpty() || unit == QLatin1String("dBm")) return value;
    // dBm as the read-outs define it: the power's dBuV at 50 ohm less 107 (0.01 dB under 10 log10 mW)
    for (const PowerUnit& u : kPowerUnits)
        if (unit == QLatin1String(u.unit))
            return value > 0 ? std::optional<double>(20.0 * std::log10(std::sqrt(value * u.watts * 50.0) * 1e6) - 107.0)
                             : std::nullopt;
    return std::nullopt;
}

// `plus` is added after the conversion to dBm, and `within` is the absolute difference still
// accepted. The lambda captures by value, so the column may outlive this call.
RowColumn replyColumn(const QString& name, const QString& unit, const QString& meter, int piece, ReplyAs as,
                      double plus, double within) {
    return {name, unit, meter,
            [piece, as, plus](const testbench::BenchReading& r) -> std::optional<double> {
                const std::optional<double> v = replyPiece(r.reply, piece, as);
                return v ? std::optional<double>(*v + plus) : std::nullopt;
            },
            within};
}

// Name and unit must both match; the first match wins. Nothing means the row lacks this column,
// which the callers skip.
std::optional<float> rowValue(const model::ResultPoint& p, const RowColumn& c) {
    for (const model::ResultReading& r : p.readings)
        if (r.name == c.name && r.unit == c.unit) return r.value;
    return std::nullopt;
}

// With an empty `shows`, only the presence of a reading and the generator's state are checked, not
// the value.
RowColumn pairedColumn(const QString& name, const QString& unit, const QString& meter) {
    return {name, unit, meter, {}, 0};
}

// ---- the watch -------------------------------------------------------------------------------------------

RowWatch::RowWatch(const testbench::TestBench& bench) : bench_(bench) {
    // The callback holds `this`, so the watch must stay at its address until the destructor clears
    // it.
    runcore::watchResultPoints([this](const model::ResultPoint& p) { note(p); });
}

RowWatch::~RowWatch() { runcore::watchResultPoints({}); }

void RowWatch::note(const model::ResultPoint& point) {
    // The state and sizes must be taken now, since the generator and the logs move on as the run
    // continues.
    WatchedRow row{point, {}, bench_.generatorState()};
    for (const char* folder : kMeterFolders)
        for (const QFileInfo& log :
             QDir(bench_.path(QLatin1String(folder))).entryInfoList({QStringLiteral("*.log")}, QDir::Files))
            row.logSizes.insert(log.completeBaseName(), log.size());
    rows_.push_back(std::move(row));
}

std::vector<PairedRow> RowWatch::pairs(const std::vector<RowColumn>& columns) const {
    QMap<QString, QList<testbench::BenchReading>> readings;  // each meter's, read once
    for (const RowColumn& c : columns)
        if (!readings.contains(c.meter)) readings.insert(c.meter, bench_.meterReadings(c.meter));
    std::vector<PairedRow> out;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const WatchedRow& row = rows_[i];
        PairedRow p{int(i), row.point, {}, row.generator, std::nullopt};
        for (const RowColumn& c : columns) {
            if (!rowValue(row.point, c) || p.readings.contains(c.meter)) continue;
            const QList<testbench::BenchReading>& log = readings[c.meter];
            // With readings ending at bytes 40, 85 and 130, a size of 85 picks the second, and so
            // does 100, as the third was not complete yet. This needs the readings in ascending
            // order of logEnd. A meter without a log counts as size 0 and gets no reading.
            const qint64 size = row.logSizes.value(c.meter, 0);
            // the readings logged before the row was added; the last of them made it
            const auto after =
                std::upper_bound(log.begin(), log.end(), size, [](qint64 s, const auto& r) { return s < r.logEnd; });
            if (after == log.begin()) continue;
            p.readings.insert(c.meter, *(after - 1));
            if (!p.held) p.held = (after - 1)->generator;
        }
        // Without any reading, the state noted with the row stands in; agree() words its message
        // to match.
        if (p.readings.isEmpty()) p.held = row.generator;
        out.push_back(std::move(p));
    }
    return out;
}

::testing::AssertionResult RowWatch::agree(const std::vector<RowColumn>& columns) const {
    const std::vector<PairedRow> paired = pairs(columns);
    // A run that added no rows must not pass as agreement.
    if (paired.empty()) return ::testing::AssertionFailure() << "no results row was added";
    QStringList disagreements;
    for (const PairedRow& p : paired) {
        QStringList why;
        for (const RowColumn& c : columns) {
            const std::optional<float> shown = rowValue(p.point, c);
            if (!shown) continue;
            if (!p.readings.contains(c.meter)) {
                why << QStringLiteral("no reading of %1 before it").arg(c.meter);
                continue;
            }
            if (!c.shows) continue;
            const testbench::BenchReading& r = p.readings[c.meter];
            const std::optional<double> expected = c.shows(r);
            // A reply that yields no value is a disagreement too, not a skipped check.
            if (!expected || std::abs(double(*shown) - *expected) > c.within)
                why << QStringLiteral("%1 (%2) %3, its reading \"%4\" shows %5")
                           .arg(c.name, c.unit, fileText(*shown), r.reply,
                                expected ? QString::number(*expected, 'f', 4) : QStringLiteral("nothing"));
        }
        why << generatorDisagrees(p, p.readings.isEmpty() ? QStringLiteral("when the row was added")
                                                          : QStringLiteral("when its reading was made"));
        if (!why.isEmpty()) disagreements << rowName(p) + QStringLiteral(": ") + why.join(QStringLiteral("; "));
    }
    if (disagreements.isEmpty()) return ::testing::AssertionSuccess();
    // Only the listing is capped; the count in the message covers every disagreeing row.
    constexpr int kShown = 12;
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << disagreements.size() << " of " << paired.size() << " rows disagree with the bench:";
    for (int i = 0; i < std::min<int>(kShown, int(disagreements.size())); ++i)
        failure << "\n  " << disagreements[i].toStdString();
    if (disagreements.size() > kShown) failure << "\n  ...";
    return failure;
}

}  // namespace tarvo::testsupport
