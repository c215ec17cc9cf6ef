// A whole radiated calibration (16 positions) and the test that replays its table, through the SCPI
// drivers over TCP: the SCPI generator, the SCPI field probe and the SCPI coupler power meter on their
// simulators in place of the maker's generator and the bench's meter programs; every reading corrected at
// the generator's frequency.
#include "scpibench.h"
#include "tests/radiated_e2e/radbench.h"

#include "model/leveltables.h"
#include "model/tracefile.h"
#include "radiated/run/tablemaking.h"

#include <algorithm>

namespace tarvo::radiated::e2e {
namespace {

using namespace tarvo::scpi::e2e;

class ScpiRadiated : public RadBench {
protected:
    void SetUp() override {
        RadBench::SetUp();
        if (HasFatalFailure()) return;
        const QString list = QStringLiteral("Var/RadInstrumentsData.asc");
        const QString problem = installScpiBench(
            *bench, {scpiGenerator(list),
                     scpiFieldProbe(list, QStringLiteral("BENCH FIELD PROBE"), QStringLiteral("TARVOSCPIHX75"),
                                    QStringLiteral("radiated")),
                     scpiPowerMeter(list, QStringLiteral("BENCH COUPLER PAIR"), QStringLiteral("TARVOSCPIM42PAIR"),
                                    QStringLiteral("radiated"), {"forward", "reverse"}, {"RF101", "RR102"},
                                    QStringLiteral("watts"))});
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
};

// The generator level (dBm) that gives `field` at the position whose need is the fifth-highest.
double fifthHighestLevel(const testbench::BenchModel& m, double mhz, double field) {
    std::vector<double> levels;
    for (int p = 1; p <= 16; ++p)
        levels.push_back(m.levelFor(testbench::Quantity::RadiatedField, field, mhz, p).value_or(99));
    std::sort(levels.begin(), levels.end(), std::greater<double>());
    return levels[4];
}

TEST_F(ScpiRadiated, SixteenPositionCalibrationThenTheTestReplaysTheTable) {
    RadSetup r;  // 80-200 MHz, 1 %, 16 positions, constant field, 10 V/m
    r.fieldUnit = false;
    writeSettings(r);
    open();
    chooseBench(true);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("CAL16"));
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count(QStringLiteral("comunication error")), 0) << messages().join('\n').toStdString();
    EXPECT_EQ(moves.size(), 16);

    // the table is within its levelling band at every frequency
    model::RadTable table;
    ASSERT_TRUE(model::readRadTableFile(path(QStringLiteral("Calibrations/CAL16.FAC")), table));
    EXPECT_EQ(table.Level, 10.0f);
    model::RadCalVector grid;
    grid.StartFreq = 80;
    grid.StopFreq = 200;
    grid.Step = 1;
    grid.StepInPercent = -1;
    const std::vector<float> freqs = calibrationGrid(grid);
    ASSERT_EQ(freqs.size(), 94u);
    const testbench::BenchModel model = bench->model();
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        const double expected = fifthHighestLevel(model, freqs[i], 10.0);
        const double level = table.Words[i] / 10.0;
        EXPECT_GE(level - expected, -0.05) << freqs[i] << " MHz";
        EXPECT_LE(level - expected, 0.35) << freqs[i] << " MHz";
    }

    // every reading of the calibration was corrected at the frequency the generator stood at
    const double testStart = logClockMs();
    const CorrectionCheck probe = meterCorrectionFollowsGenerator(*bench, "TARVOSCPIHX75", "TARVOSCPIGEN");
    const CorrectionCheck coupler = meterCorrectionFollowsGenerator(*bench, "TARVOSCPIM42PAIR", "TARVOSCPIGEN");
    EXPECT_GE(probe.readings + coupler.readings, 16 * 94);
    EXPECT_TRUE(probe.off.isEmpty()) << probe.off.mid(0, 5).join(" / ").toStdString();
    EXPECT_TRUE(coupler.off.isEmpty()) << coupler.off.mid(0, 5).join(" / ").toStdString();

    // the test replays the table: every level the SCPI generator was sent is the table's
    store().PmAttFactor = 1;
    const std::size_t before = scpiGeneratorCommands(*bench, "TARVOSCPIGEN");
    dialogs.whenText(QStringLiteral("Warning, the modulation is off.")).answer(vbYes);
    dialogs.queueFile(path(QStringLiteral("Calibrations/CAL16.FAC")));
    click(QStringLiteral("cmdExec"));
    infoDone();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(messages().last(), "Test Finished") << messages().join('\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("comunication error")), 0);
    EXPECT_EQ(model::theTrace().PointCount(), 94);
    for (std::size_t i = 0; i < freqs.size(); ++i)
        EXPECT_TRUE(scpiGeneratorHeldAt(*bench, "TARVOSCPIGEN", freqs[i], table.Words[i] / 10.0, before))
            << freqs[i] << " MHz, " << table.Words[i] / 10.0;
    // and so was every reading of the test
    const CorrectionCheck testProbe =
        meterCorrectionFollowsGenerator(*bench, "TARVOSCPIHX75", "TARVOSCPIGEN", testStart);
    const CorrectionCheck testCoupler =
        meterCorrectionFollowsGenerator(*bench, "TARVOSCPIM42PAIR", "TARVOSCPIGEN", testStart);
    EXPECT_GE(testProbe.readings + testCoupler.readings, 94);
    EXPECT_TRUE(testProbe.off.isEmpty()) << testProbe.off.mid(0, 5).join(" / ").toStdString();
    EXPECT_TRUE(testCoupler.off.isEmpty()) << testCoupler.off.mid(0, 5).join(" / ").toStdString();
    EXPECT_TRUE(bench->simulatorCommands().isEmpty()) << "the maker's generator was never driven";
}

// A field probe whose name holds no model word takes no frequency in its reading command, and outside a
// calibration the frequency step tells it nothing: in a closed-loop test (801-3-84, levelled on the probe)
// it is told the frequency before its readings, so each reading is corrected at the generator's frequency.
class ScpiRadiatedPlainProbe : public RadBench {
protected:
    void SetUp() override {
        RadBench::SetUp();
        if (HasFatalFailure()) return;
        const QString list = QStringLiteral("Var/RadInstrumentsData.asc");
        const QString problem = installScpiBench(
            *bench, {scpiGenerator(list), scpiFieldProbe(list, QStringLiteral("BENCH FIELD PROBE"),
                                                         QStringLiteral("SCPIPROBE"), QStringLiteral("radiated"))});
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
};

TEST_F(ScpiRadiatedPlainProbe, EveryReadingOfAClosedLoopTestIsCorrectedAtTheGeneratorsFrequency) {
    RadSetup r;  // 80-90 MHz in 1 % steps, levelled on the probe
    r.tableStandard = false;
    r.stop = 90;
    writeSettings(r);
    open();
    chooseBench(false);
    click(QStringLiteral("cmdExec"));
    infoDone();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(messages().last(), "Test Finished") << messages().join('\n').toStdString();
    const CorrectionCheck probe = meterCorrectionFollowsGenerator(*bench, "SCPIPROBE", "TARVOSCPIGEN");
    EXPECT_GE(probe.readings, 10);
    EXPECT_TRUE(probe.off.isEmpty()) << probe.off.mid(0, 5).join(" / ").toStdString();
}

}  // namespace
}  // namespace tarvo::radiated::e2e
