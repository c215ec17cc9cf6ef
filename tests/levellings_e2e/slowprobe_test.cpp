// A meter slower than the settle time of the confirmed settling, through the windows on the simulated bench:
// the bench's meter program settles with a time constant (`settle-ms`) on the test's clock, three times the
// settle time and more. The computed levelling finds it slower (the results name it), takes no reading it
// has not seen settle, sets no level from readings still moving, and makes the stepped table of a meter
// that settles at once; at the instruments' pace and at the prescribed one.
#include "levellingbench.h"

#include "model/results.h"
#include "platform/files/fileio.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "testbench/benchmodel/benchmodel.h"
#include "tests/support/rowsagree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvo::levellings {
namespace {

using runcore::RunPhase;

constexpr int kSettleMs = 100;
// A table, and each level sent against the table's, agree within the generator's step.
constexpr double kStepDb = 0.1 + 1e-6;
// A row in tolerance holds a field the bench held in the band within a fifth of that step.
constexpr double kBandSlack = 1.0023;  // 0.02 dB

struct SlowCase {
    const char* name;
    App app;
    int meterSettleMs;  // the meter's time constant
    model::CalibrationPace pace;
    // the calibration's reading column, when the row shows the settled quantity as the bench gives it,
    // and the band its levelling accepts
    const char* fieldColumn = nullptr;
    double bandLow = 0, bandHigh = 0;
    // a meter slower only in its upper range: it settles with `meterSettleMs` toward a reading above this,
    // at once toward one under it
    std::optional<double> slowAbove = std::nullopt;
};
void PrintTo(const SlowCase& c, std::ostream* os) { *os << c.name; }

model::LevellingChoices fast(model::CalibrationPace pace) { return fastChoices(pace, kSettleMs); }

// One calibration on a fresh bench whose programs keep the test's clock.
struct Calibration {
    std::vector<double> tableDb;
    QStringList boxes;
    QStringList settlingEvents;  // the results' "Settling" events
    // per point (frequency, in sweep order) the highest level its readings sent
    std::vector<double> highestSentDb;
    // the rows with their readings, and the field the bench held, settled, at each (V/m), where it has one
    std::vector<std::pair<testsupport::PairedRow, std::optional<double>>> rows;
    bool ended = false;
    // with `withPdf`: the lines of its report (*.WHL) and the text of that report's PDF
    QStringList reportLines;
    QString pdfText;
};

// Of the levels ("#SCLV <dBm> dBm*") sent between each frequency ("#SCFR <MHz>*") and the next, the highest
// after the first (the start or the predicted level: those after it come from the point's readings), in
// order; -999 where there is none.
std::vector<double> highestLevelsByPoint(const QStringList& commands) {
    std::vector<double> highest;
    int levels = 0;
    for (const QString& c : commands) {
        if (c.startsWith(QLatin1String("#SCFR "))) {
            highest.push_back(-999);
            levels = 0;
        }
        if (!c.startsWith(QLatin1String("#SCLV ")) || highest.empty() || ++levels == 1) continue;
        const double dbm = c.mid(6).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('*')).toDouble();
        highest.back() = std::max(highest.back(), dbm);
    }
    return highest;
}

Calibration calibrate(const SlowCase& c, const model::LevellingChoices& choices, int meterSettleMs,
                      bool withPdf = false) {
    Calibration out;
    std::unique_ptr<LevellingBench> bench = makeBench(c.app);
    bench->setUp();
    EXPECT_TRUE(bench->benchOnRunClock());
    const QString meter = bench->meterProgram(Kind::Calibration);
    EXPECT_TRUE(bench->testBench().set(meter + QStringLiteral(".settle-ms"), QString::number(meterSettleMs)));
    if (c.slowAbove) {
        EXPECT_TRUE(bench->testBench().set(meter + QStringLiteral(".settle-above"), QString::number(*c.slowAbove)));
    }
    testsupport::RowWatch watch(bench->testBench());
    EXPECT_TRUE(bench->start(Kind::Calibration, choices)) << bench->messages().join(" | ").toStdString();
    out.ended = bench->runUntil([&] { return bench->phase() == RunPhase::Idle; }, 12LL * 3600 * 1000);
    out.tableDb = bench->calibrationTableDb(Kind::Calibration);
    for (const QString& m : bench->messages())  // the positions' prompts are the calibration's own
        if (!m.startsWith(QLatin1String("Move to position"))) out.boxes << m;
    for (const model::ResultEvent& e : model::theResults().events())
        if (e.kind == QLatin1String("Settling")) out.settlingEvents << e.text;
    out.highestSentDb = highestLevelsByPoint(bench->testBench().simulatorCommands());
    const testsupport::RowColumn column = testsupport::pairedColumn(
        QLatin1String(c.fieldColumn ? c.fieldColumn : ""), QStringLiteral("V/m"), c.fieldColumn ? meter : QString());
    testbench::BenchConfig config = bench->testBench().config();
    for (const testsupport::PairedRow& row : watch.pairs({column})) {
        std::optional<double> settled;
        if (c.fieldColumn && row.held) {
            config.probePosition = std::max(1, row.point.position);
            settled = testbench::BenchModel(config).probeField(config.meter(meter)->bench, *row.held);
        }
        out.rows.emplace_back(row, settled);
    }
    if (withPdf) {
        const QString report = shell::lastRun().reportPath;
        out.reportLines = files::readTextLines(report);
        out.pdfText =
            pdfreadback::tool(QStringLiteral("pdftotext"), {shell::savePdfReportOf(report), "-"}).simplified();
    }
    bench->tearDown();
    return out;
}

class SlowMeter : public ::testing::TestWithParam<SlowCase> {};

TEST_P(SlowMeter, IsFoundAndNoPointIsTakenOnAReadingStillMoving) {
    const SlowCase& c = GetParam();
    // the stepped table, and the paths of the same choices, on a meter that settles at once
    const Calibration stepped = calibrate(c, model::LevellingChoices{}, 0);
    const Calibration prompt = calibrate(c, fast(c.pace), 0);
    const Calibration slow = calibrate(c, fast(c.pace), c.meterSettleMs, pdfreadback::havePoppler());
    ASSERT_TRUE(slow.ended) << "the calibration did not end: " << slow.boxes.join(" | ").toStdString();
    ASSERT_FALSE(stepped.tableDb.empty());
    ASSERT_FALSE(slow.tableDb.empty()) << slow.boxes.join(" | ").toStdString();

    // the boxes of a meter that settles at once: its slowness is no fault of the level
    EXPECT_EQ(slow.boxes, prompt.boxes);
    // the slowness is named
    EXPECT_FALSE(slow.settlingEvents.isEmpty()) << "the slower settling is not in the results";
    EXPECT_TRUE(prompt.settlingEvents.isEmpty()) << prompt.settlingEvents.join(" | ").toStdString();
    // the stepped table of a meter that settles at once
    EXPECT_LE(widestDifference(stepped.tableDb, slow.tableDb), kStepDb);
    // readings still rising never take a level past the one its point is recorded at; each field row holds
    // the field the bench held there, settled
    ASSERT_EQ(slow.rows.size(), slow.highestSentDb.size()) << "a row for each frequency";
    int fields = 0;
    double widestRowDb = 0;  // the row furthest from the field the bench held there, settled
    for (std::size_t i = 0; i < slow.rows.size(); ++i) {
        const auto& [row, settled] = slow.rows[i];
        EXPECT_LE(slow.highestSentDb[i], row.point.level + kStepDb)
            << "at " << row.point.freq << " MHz, position " << row.point.position;
        const std::optional<float> shown = testsupport::rowValue(
            row.point, testsupport::pairedColumn(QLatin1String(c.fieldColumn ? c.fieldColumn : ""), "V/m", ""));
        if (!shown || !settled) continue;
        ++fields;
        widestRowDb = std::max(widestRowDb, std::fabs(20 * std::log10(*shown / *settled)));
        EXPECT_LE(std::fabs(20 * std::log10(*shown / *settled)), kStepDb)
            << "the row at " << row.point.freq << " MHz, position " << row.point.position << " shows " << *shown
            << " V/m where the bench held " << *settled;
        if (row.point.levelling == model::LevellingOutcome::InTolerance) {
            EXPECT_TRUE(*settled >= c.bandLow / kBandSlack && *settled <= c.bandHigh * kBandSlack)
                << "the row at " << row.point.freq << " MHz, position " << row.point.position
                << " is in tolerance where the bench held " << *settled << " V/m";
        }
    }
    EXPECT_TRUE(!c.fieldColumn || fields == int(slow.rows.size())) << "a row without its field";
    // its report and the report's PDF state the settle time it ended with, lengthened; the PDF names its
    // choices as deviations from the method
    if (!slow.settlingEvents.isEmpty() && pdfreadback::havePoppler()) {
        const QString settle = QStringLiteral("Settle time: %1 (lengthened from %2 ms: the instruments settled slower)")
                                   .arg(slow.settlingEvents.last().section(QStringLiteral("-> "), 1))
                                   .arg(kSettleMs);
        EXPECT_TRUE(slow.reportLines.contains(QLatin1Char('\t') + settle))
            << slow.reportLines.mid(slow.reportLines.indexOf(QStringLiteral("Levelling choices:")))
                   .join(" | ")
                   .toStdString();
        const QString deviations =
            QStringLiteral("Deviations from the method Levelling: computed; Settling: confirmed; ") + settle +
            (c.pace == model::CalibrationPace::Instruments ? QStringLiteral("; Calibration pace: instruments")
                                                           : QString());
        EXPECT_TRUE(slow.pdfText.contains(deviations)) << deviations.toStdString() << "\n"
                                                       << slow.pdfText.left(1500).toStdString();
    }
    std::printf("%s: %lld events (%s), table within %.2f dB, rows within %.2f dB of the field held\n", c.name,
                static_cast<long long>(slow.settlingEvents.size()),
                qPrintable(slow.settlingEvents.join(QStringLiteral("; "))),
                widestDifference(stepped.tableDb, slow.tableDb), widestRowDb);
}

// The radiated calibration levels the field of 10 V/m x 1.8 into 18-19 V/m.
INSTANTIATE_TEST_SUITE_P(
    Calibrations, SlowMeter,
    ::testing::Values(
        SlowCase{"RadiatedPaced300ms", App::Radiated, 300, model::CalibrationPace::Instruments, "Field", 18, 19},
        SlowCase{"RadiatedPaced1500ms", App::Radiated, 1500, model::CalibrationPace::Instruments, "Field", 18, 19},
        SlowCase{"RadiatedPrescribed300ms", App::Radiated, 300, model::CalibrationPace::Prescribed, "Field", 18, 19},
        // a probe that changes range at 18.5 V/m, inside the band, and is slow above it
        SlowCase{"RadiatedPacedSlowAbove18V5", App::Radiated, 800, model::CalibrationPace::Instruments, "Field", 18, 19,
                 18.5},
        SlowCase{"RadiatedPrescribedSlowAbove18V5", App::Radiated, 800, model::CalibrationPace::Prescribed, "Field", 18,
                 19, 18.5},
        SlowCase{"ConductedPaced300ms", App::Conducted, 300, model::CalibrationPace::Instruments}),
    [](const ::testing::TestParamInfo<SlowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::levellings
