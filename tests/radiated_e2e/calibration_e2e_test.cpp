// A radiated calibration and the test that replays its table, from the window's buttons on the
// simulated bench: the 16-position constant-field calibration over 80-200 MHz in 1 % steps, its vector
// after each position, the table against the bench's own model, the reports, and the test that sends
// each level before it reads the meter; a closed-loop 801-3-84 test.
#include "radbench.h"

#include "driverlink/replies.h"
#include "model/leveltables.h"
#include "model/tracefile.h"
#include "platform/files/fileio.h"
#include "radiated/run/tablemaking.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "testbench/benchmodel/benchmodel.h"

#include <algorithm>

namespace tarvo::radiated::e2e {
namespace {

using Calibration = RadBench;

// The generator level (dBm) that gives `field` at the position whose need is the fifth-highest.
double fifthHighestLevel(const testbench::BenchModel& m, double mhz, double field) {
    std::vector<double> levels;
    for (int p = 1; p <= 16; ++p)
        levels.push_back(m.levelFor(testbench::Quantity::RadiatedField, field, mhz, p).value_or(99));
    std::sort(levels.begin(), levels.end(), std::greater<double>());
    return levels[4];
}

// Forward port power (dBm) a reply of the coupler pair gives.
double forwardDbmOf(const QString& reply) {
    const QStringList pieces = driverlink::replyPieces(reply);
    return testbench::wattsToDbm(driverlink::parsePowerText(pieces.value(0)).watts);
}

TEST_F(Calibration, SixteenPositionsThenTheTestReplaysTheTable) {
    RadSetup r;  // 80-200 MHz, 1 %, 16 positions, constant field, 10 V/m
    r.fieldUnit = false;
    writeSettings(r);
    open();
    chooseBench(true);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("CAL16"));
    bool dotsShot = false;
    atMove = [&](int position) {
        if (position == 6 && !dotsShot) {
            dotsShot = true;
            screenshot(QStringLiteral("radiated_dots_mid_calibration.png"));
        }
    };
    testsupport::RowWatch rows(*bench);
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count(QStringLiteral("comunication error")), 0) << messages().join('\n').toStdString();
    // every point's row: the level sent (a tenth), held with RF on when the probe read the field it shows
    EXPECT_TRUE(rows.agree({probeFieldColumn()}));
    EXPECT_EQ(rows.rows().size(), 16u * 94u);
    rows.clear();

    // a prompt per position; after positions 1-15 the resume vector holds them
    ASSERT_EQ(moves.size(), 16);
    for (int k = 1; k <= 16; ++k) {
        const MovePrompt& m = moves[k - 1];
        EXPECT_EQ(m.position, k);
        if (k == 1) continue;
        EXPECT_EQ(m.vectorBytes, 57861) << k;
        EXPECT_EQ(m.levelBytes, 54432) << k;
        EXPECT_EQ(m.positionsDone, k - 1) << k;
    }
    EXPECT_TRUE(messages().contains(QStringLiteral("Move to position  1")));

    // the table vector, the table and the reports
    EXPECT_EQ(sizeOf(QStringLiteral("Temp/tab_10.VEC")), 57861);
    EXPECT_EQ(sizeOf(QStringLiteral("Temp/tab_10.VEC.lev")), 54432);
    ASSERT_EQ(sizeOf(QStringLiteral("Calibrations/CAL16.FAC")), 3503);
    EXPECT_FALSE(exists(QStringLiteral("Temp/TABLE.LOG")));
    EXPECT_FALSE(exists(QStringLiteral("Temp/OLDVECT.OVT")));
    const QStringList reports = QDir(path(QStringLiteral("Reports"))).entryList({QStringLiteral("CAL16 *.WHL")});
    ASSERT_EQ(reports.size(), 1);
    const QStringList report = files::readTextLines(path(QStringLiteral("Reports/") + reports.first()));
    ASSERT_GT(report.size(), 94 * 2);
    EXPECT_TRUE(report.first().startsWith(" T a r v o  Fendra - Radiated     Date: "));
    EXPECT_TRUE(report.contains("\tCalibration method: Constant field strength"));
    EXPECT_TRUE(report.contains("\t    Freq.MHz\t   Level dBm"));

    model::RadTable table;
    ASSERT_TRUE(model::readRadTableFile(path(QStringLiteral("Calibrations/CAL16.FAC")), table));
    EXPECT_EQ(table.StartFreq, 80.0f);
    EXPECT_EQ(table.StopFreq, 200.0f);
    EXPECT_EQ(table.Level, 10.0f);
    EXPECT_EQ(table.Kind.trimmed(), "RAD");
    model::RadCalVector grid;
    grid.StartFreq = 80;
    grid.StopFreq = 200;
    grid.Step = 1;
    grid.StepInPercent = -1;
    const std::vector<float> freqs = calibrationGrid(grid);
    ASSERT_EQ(freqs.size(), 94u);
    const testbench::BenchModel model = bench->model();
    for (int i = 0; i < int(freqs.size()); ++i) {
        const double expected = fifthHighestLevel(model, freqs[std::size_t(i)], 10.0);
        const double level = table.Words[std::size_t(i)] / 10.0;
        EXPECT_GE(level - expected, -0.05) << freqs[std::size_t(i)] << " MHz";
        EXPECT_LE(level - expected, 0.35) << freqs[std::size_t(i)] << " MHz";
    }
    // the level table's spread at each point: the twelve positions kept (the four needing the highest
    // levels set aside) as the bench spreads them, within 6 dB where the point is uniform, and in the PDF
    // beside the point's uniformity
    ASSERT_TRUE(shell::lastRun().levelTable.has_value());
    const model::LevelTable& made = *shell::lastRun().levelTable;
    ASSERT_EQ(made.points.size(), freqs.size());
    QStringList rowsOfTable;
    for (std::size_t i = 0; i < made.points.size(); ++i) {
        const model::LevelTablePoint& p = made.points[i];
        ASSERT_TRUE(p.spreadDb.has_value()) << p.freq << " MHz";
        std::vector<double> levels;
        for (int position = 1; position <= 16; ++position)
            levels.push_back(model.levelFor(testbench::Quantity::RadiatedField, 18.0, p.freq, position).value_or(99));
        std::sort(levels.begin(), levels.end(), std::greater<double>());
        if (p.uniform) {
            EXPECT_NEAR(*p.spreadDb, levels[4] - levels[15], 0.45) << p.freq << " MHz";
            EXPECT_LE(*p.spreadDb, 6.0f) << p.freq << " MHz";
        }
        rowsOfTable << QStringList{model::resultNumber(p.freq), model::resultNumber(p.level),
                                   model::resultNumber(*p.spreadDb),
                                   QStringLiteral("%1 of %2").arg(p.positionsKept).arg(p.positions),
                                   p.uniform ? QStringLiteral("yes") : QStringLiteral("no")}
                           .join(QLatin1Char(' '));
    }
    if (pdfreadback::havePoppler()) {
        const QString pdf = shell::savePdfReportOf(shell::lastRun().reportPath);
        ASSERT_FALSE(pdf.isEmpty());
        QStringList lines =
            pdfreadback::tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                .split(QLatin1Char('\n'));
        for (QString& line : lines) line = line.simplified();
        EXPECT_TRUE(lines.join(QLatin1Char(' ')).contains(QStringLiteral("Spread (dB)")));
        for (const QString& row : rowsOfTable) EXPECT_TRUE(lines.contains(row)) << row.toStdString();
    }
    screenshot(QStringLiteral("radiated_chart_after_calibration.png"));
    // every driver of the calibration was told "EXIT"
    EXPECT_EQ(bench->meterLog(QStringLiteral("TarvoHx75")).last().value(0), "EXIT");

    // ---- the test replays the table --------------------------------------------------------------
    store().PmAttFactor = 1;
    const int readingsBefore = int(bench->meterLog(QStringLiteral("TarvoM42Pair")).size());
    dialogs.whenText(QStringLiteral("Warning, the modulation is off.")).answer(vbYes);
    dialogs.queueFile(path(QStringLiteral("Calibrations/CAL16.FAC")));
    if (auto* dbm = window->option(QStringLiteral("optdBm"), 0)) {
        dbm->setValue(true);
        click(QStringLiteral("optdBm"), 0);
    }
    click(QStringLiteral("cmdExec"));
    EXPECT_TRUE(
        messages().contains(QStringLiteral("No Calibration Table selected, please select it before to continue.")));
    infoDone();
    EXPECT_EQ(caption(QStringLiteral("cmdExec")), "Abort Test");
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(messages().last(), "Test Finished");
    EXPECT_EQ(count(QStringLiteral("comunication error")), 0);
    screenshot(QStringLiteral("radiated_chart_after_test.png"));

    // every row's powers read at the level of its own point, RF on
    EXPECT_TRUE(rows.agree(couplerPairColumns(QStringLiteral("dBm"))));
    EXPECT_EQ(rows.rows().size(), 94u);

    // the recorded forward powers are the bench's, at the level on the generator when read
    const model::RunTrace& trace = model::theTrace();
    ASSERT_EQ(trace.PointCount(), 94);
    // the meter's readings in order, each with the frequency it was told last
    QList<std::pair<double, double>> readings;  // frequency, forward port dBm
    QString askedAt;
    const QList<QStringList> log = bench->meterLog(QStringLiteral("TarvoM42Pair"));
    for (int i = readingsBefore; i < log.size(); ++i) {
        const QStringList& e = log[i];
        // the meter hears the frequency ("FREQ f") before it is asked for a value ("GETVALUE [f]")
        const QString command = e.value(2);
        if (e.value(0) == QLatin1String("POKE") &&
            (command.startsWith(QLatin1String("FREQ ")) || command.startsWith(QLatin1String("GETVALUE "))))
            askedAt = command.section(QLatin1Char(' '), 1, 1);
        if (e.value(0) == QLatin1String("READING") && !askedAt.isEmpty())
            readings << std::make_pair(askedAt.toDouble(), forwardDbmOf(e.value(1)));
    }
    ASSERT_GE(readings.size(), 95);  // the first one, thrown away, and one per point
    readings.removeFirst();
    int distinguished = 0;
    for (int i = 0; i < 94; ++i) {
        const float f = freqs[std::size_t(i)];
        const double held = table.Words[std::size_t(i)] / 10.0;
        const double next = i + 1 < 94 ? table.Words[std::size_t(i + 1)] / 10.0 : held;
        const model::TracePoint& p = trace.Points[std::size_t(i)];
        EXPECT_NEAR(p.GenFreq, f, 0.001) << i;
        EXPECT_NEAR(p.GenLevel, held, 0.001) << i;  // the point records the level it held
        EXPECT_NEAR(readings[i].first, f, 0.001) << i;
        // the meter read this point before the next point's level went out
        EXPECT_NEAR(readings[i].second, model.forwardPortDbm(f, held), 0.02) << i;
        if (std::abs(next - held) >= 0.1) {
            ++distinguished;
            EXPECT_GT(std::abs(readings[i].second - model.forwardPortDbm(f, next)), 0.05) << i;
        }
        EXPECT_NEAR(p.Forward, model.forwardPortDbm(f, held), 0.1) << i;
    }
    EXPECT_GT(distinguished, 0);
    // every driver told "EXIT" at the end of the test
    EXPECT_EQ(bench->meterLog(QStringLiteral("TarvoM42Pair")).last().value(0), "EXIT");
    EXPECT_EQ(store().GenDriverOk, 0);
    EXPECT_EQ(store().MeterDriverOk, 0);
}

TEST_F(Calibration, ClosedLoopTestLevelsEveryPointIntoTheWindow) {
    RadSetup r;
    r.tableStandard = false;  // 801-3-84
    r.stop = 120;
    r.modIndex = 1;
    r.positions = 1;
    writeSettings(r);
    open();
    chooseBench(false);
    EXPECT_EQ(store().RadSettings.StandardMode, 0);
    EXPECT_EQ(store().RadSettings.MeterKind, 0);
    testsupport::RowWatch rows(*bench);
    click(QStringLiteral("cmdExec"));
    EXPECT_FALSE(messages().join(' ').contains(QStringLiteral("Calibration Table")));  // no table asked for
    infoDone();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(messages().last(), "Test Finished");
    EXPECT_TRUE(rows.agree({probeFieldColumn()}));
    const model::RunTrace& trace = model::theTrace();
    ASSERT_GT(trace.PointCount(), 40);
    for (const model::TracePoint& p : trace.Points) {
        EXPECT_GE(p.Monitor, 10.0f) << p.GenFreq;
        EXPECT_LE(p.Monitor, 11.0f) << p.GenFreq;
        const double field = bench->model().radiatedField(p.GenFreq, p.GenLevel, 1);
        EXPECT_NEAR(field, p.Monitor, 0.011) << p.GenFreq;  // the probe's reading, at the level held
    }
}

// A bench whose second position takes 10 dB more field than the others: no point of a four-position
// calibration is uniform.
class NonUniformCalibration : public RadBench {
protected:
    QString benchText() const override { return LinearBench + QStringLiteral("[radiated]\nspread = 0, 10, 0, 0\n"); }
};

// The operator answers No to "Make table anyway ?" for a calibration whose points are not uniform: no table
// is made, and its report, which gives the levels the table would have held, ends saying so; the last
// run's results give no level table (its PDF shows none).
TEST_F(NonUniformCalibration, ATableNotWantedIsSaidNotMadeInItsReport) {
    dialogs.whenText(QStringLiteral("Make table anyway ?")).answer(vbNo);
    startFourPositionCalibration(QStringLiteral("NONUNI"));
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(messages().filter(QStringLiteral("Make table anyway ?")).size(), 1)
        << messages().join('\n').toStdString();
    EXPECT_FALSE(exists(QStringLiteral("Calibrations/NONUNI.FAC")));
    const QStringList reports = QDir(path(QStringLiteral("Reports"))).entryList({QStringLiteral("NONUNI *.WHL")});
    ASSERT_EQ(reports.size(), 1);
    const QStringList report = files::readTextLines(path(QStringLiteral("Reports/") + reports.first()));
    ASSERT_FALSE(report.isEmpty());
    EXPECT_EQ(report.last(), QStringLiteral("The level table \"%1\" was not made.")
                                 .arg(QDir::toNativeSeparators(path(QStringLiteral("Calibrations/NONUNI.FAC")))))
        << report.last().toStdString();
    EXPECT_FALSE(shell::lastRun().levelTable.has_value());
}

}  // namespace
}  // namespace tarvo::radiated::e2e
