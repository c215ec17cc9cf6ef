// What a radiated run leaves for the lab beside its report: the results file with one row per recorded
// point, its readings those the chart and the stored trace show; a calibration's rows by position with
// the field each point was levelled to.
#include "radbench.h"

#include "model/results.h"
#include "model/tracefile.h"
#include "runcore/runresults.h"

#include <QFile>

namespace tarvo::radiated::e2e {
namespace {

using Results = RadBench;

// The results file beside `reportPath`, read back.
model::RunResults resultsBeside(const QString& reportPath) {
    model::RunResults results;
    QFile file(model::fileBesideReport(reportPath, QStringLiteral("csv")));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no results file beside " << reportPath.toStdString();
        return results;
    }
    QString error;
    EXPECT_TRUE(model::parseResultsCsv(file.readAll(), results, &error)) << error.toStdString();
    return results;
}

std::optional<float> readingOf(const model::ResultPoint& p, const QString& name) {
    for (const model::ResultReading& r : p.readings)
        if (r.name == name) return r.value;
    return std::nullopt;
}

TEST_F(Results, AClosedLoopTestLeavesARowPerPointWithTheFieldTheChartShows) {
    RadSetup r;
    r.tableStandard = false;
    r.stop = 90;
    writeSettings(r);
    open();
    chooseBench(false);
    testsupport::RowWatch rows(*bench);
    click(QStringLiteral("cmdExec"));
    infoDone();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count(QStringLiteral("Test Finished")), 1) << messages().join('|').toStdString();
    EXPECT_TRUE(rows.agree({probeFieldColumn()}));

    std::vector<model::TracePoint> traced;
    for (const model::TracePoint& p : model::theTrace().Points)
        if (!p.isBreak()) traced.push_back(p);
    const model::RunResults results = resultsBeside(store().TestLogFile);
    ASSERT_EQ(results.points().size(), traced.size());
    ASSERT_GE(traced.size(), 10u);
    for (std::size_t i = 0; i < traced.size(); ++i) {
        const model::ResultPoint& p = results.points()[i];
        EXPECT_EQ(p.freq, runcore::frequencyAsSent(traced[i].GenFreq)) << i << ": the frequency the generator was sent";
        EXPECT_NEAR(p.level, traced[i].GenLevel, 0.051) << i << ": the level as sent, to its tenth";
        ASSERT_TRUE(readingOf(p, QStringLiteral("Field")).has_value()) << i;
        EXPECT_FLOAT_EQ(*readingOf(p, QStringLiteral("Field")), traced[i].Monitor) << i;
        EXPECT_NE(p.levelling, model::LevellingOutcome::None) << i;  // every point levelled
        EXPECT_EQ(p.position, 0);
    }
}

TEST_F(Results, ACalibrationLeavesItsPointsByPositionBesideItsReport) {
    RadSetup r;
    r.stop = 84;
    r.positions = 4;
    writeSettings(r);
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("RES4"));
    testsupport::RowWatch rows(*bench);
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(rows.agree({probeFieldColumn()}));
    const QStringList reports = QDir(path(QStringLiteral("Reports"))).entryList({QStringLiteral("RES4 *.WHL")});
    ASSERT_EQ(reports.size(), 1) << messages().join('|').toStdString();
    const model::RunResults results = resultsBeside(path(QStringLiteral("Reports/") + reports.first()));
    // every position's sweep of 80-84 MHz in 1 % steps, the last point on the stop frequency
    const std::size_t perPosition = 6;
    ASSERT_EQ(results.points().size(), 4 * perPosition);
    const model::RadCalLevels& fields = store().RadCalLevelsData;
    for (std::size_t k = 0; k < results.points().size(); ++k) {
        const model::ResultPoint& p = results.points()[k];
        const int position = int(k / perPosition) + 1, point = int(k % perPosition);
        EXPECT_EQ(p.position, position) << k;
        ASSERT_TRUE(readingOf(p, QStringLiteral("Field")).has_value()) << k;
        // the field the vector keeps for the point, in tenths
        EXPECT_NEAR(*readingOf(p, QStringLiteral("Field")),
                    fields.Levels[std::size_t(position - 1)][std::size_t(point)] / 10.0, 0.051)
            << k;
        EXPECT_EQ(p.levelling, model::LevellingOutcome::InTolerance) << k;
    }
}

}  // namespace
}  // namespace tarvo::radiated::e2e
