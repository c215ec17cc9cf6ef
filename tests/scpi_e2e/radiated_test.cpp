// A whole radiated calibration (16 positions) and the test that replays its table, through the SCPI
// drivers over TCP: the SCPI generator, the SCPI field probe and the SCPI coupler power meter on their
// simulators in place of the maker's generator and the bench's meter programs.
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
    for (int p = 1; p <= 16; ++p) levels.push_back(m.levelFor(testbench::Quantity::RadiatedField, field, mhz, p).value_or(99));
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
    EXPECT_TRUE(bench->simulatorCommands().isEmpty()) << "the maker's generator was never driven";
}

}  // namespace
}  // namespace tarvo::radiated::e2e
