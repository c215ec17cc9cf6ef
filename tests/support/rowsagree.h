#pragma once
// Do a run's results rows agree with what the bench did? Each row is paired with the meter reading that
// made it (the last reading of its meter program before the row was added: the meter programs log each
// reading with the generator state it was made from), and the check asserts, row by row:
//   - the generator held RF on (no interlock) at the row's frequency when that reading was made,
//   - at the row's level, as the results file writes it: the level as sent, "-0.8", never "-0.7814617"
//     nor "-0.19999993",
//   - and the row's reading is that reading, as the row's unit and rounding show it.
// A row with no reading of the meters named is judged by the generator at the moment it was added.
//
//   RowWatch rows(*bench);                                     // before the run starts
//   ... run ...
//   EXPECT_TRUE(rows.agree({replyColumn("Field", "V/m", "TarvoHx75", 0, ReplyAs::Number, 0, 0.0051)}));
//   for (const PairedRow& p : rows.pairs(columns)) ... p.held->rfOn, p.held->levelDbm ...
#include "model/results.h"
#include "testbench/fixture/testbench.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tarvo::testsupport {

// A reading column of the rows ("Forward" in "dBm"), the meter program whose reading it shows, and how.
struct RowColumn {
    QString name;
    QString unit;
    QString meter;  // the program's name: "TarvoHx75", "TarvoM42Pair"
    // The value the row shows of a reading, before the row's rounding; nullopt: not one the column can
    // show (the row then disagrees). An empty function pairs the row without comparing its value.
    std::function<std::optional<double>(const testbench::BenchReading&)> shows;
    double within = 0.051;  // the row's rounding: half its last digit, and a little
};

// How a reply's piece is read: its number as it stands (a field "4.05 V/m", a plain "-10.53" dBm), or a
// power in dBm as the program's read-outs take it (a value in W, mW, uW or nW: its dBuV at 50 ohm less
// 107; a plain number is dBm already).
enum class ReplyAs { Number, Dbm };
// The number of piece `piece` (from 0; a power meter's channels are joined by "|") of a reply, read as
// `as`; nullopt for a piece with no number ("OVER RANGE", a missing channel).
std::optional<double> replyPiece(const QString& reply, int piece, ReplyAs as);
// A column showing piece `piece` of the meter's reply read as `as`, plus `plus` (the coupling or
// attenuation the run adds, dB).
RowColumn replyColumn(const QString& name, const QString& unit, const QString& meter, int piece, ReplyAs as,
                      double plus = 0, double within = 0.051);
// A column paired with the meter's reading, its value not compared (a field computed from a power).
RowColumn pairedColumn(const QString& name, const QString& unit, const QString& meter);
// The value a row holds in a column (nullopt: none there).
std::optional<float> rowValue(const model::ResultPoint& point, const RowColumn& column);

// A row as it was added, and the bench at that moment.
struct WatchedRow {
    model::ResultPoint point;
    QMap<QString, qint64> logSizes;                      // each meter program's log size then
    std::optional<testbench::GeneratorState> generator;  // the simulator's state then
};

// A row with the readings it was made from: for each meter of the columns it holds a value of, that
// meter's last reading before the row.
struct PairedRow {
    int index = 0;  // among the rows watched, from 0
    model::ResultPoint point;
    QMap<QString, testbench::BenchReading> readings;  // by meter program
    std::optional<testbench::GeneratorState> generatorAtRow;
    // The generator the row was taken from: as the reading of its first column found it, else (no
    // reading) as it stood when the row was added.
    std::optional<testbench::GeneratorState> held;
};

// Watches the rows every run adds while it lives (runcore::watchResultPoints). One at a time.
class RowWatch {
public:
    explicit RowWatch(const testbench::TestBench& bench);
    ~RowWatch();
    RowWatch(const RowWatch&) = delete;
    RowWatch& operator=(const RowWatch&) = delete;

    const std::vector<WatchedRow>& rows() const { return rows_; }
    // Forgets the rows so far: the next run's rows alone are judged.
    void clear() { rows_.clear(); }

    // Each row watched with its readings, by the columns given.
    std::vector<PairedRow> pairs(const std::vector<RowColumn>& columns) const;
    // There are rows, and every one agrees with the bench (the header's three points); a failure lists
    // the rows that do not ("16 of 20 rows disagree ...").
    ::testing::AssertionResult agree(const std::vector<RowColumn>& columns) const;

private:
    void note(const model::ResultPoint& point);
    const testbench::TestBench& bench_;
    std::vector<WatchedRow> rows_;
};

}  // namespace tarvo::testsupport
