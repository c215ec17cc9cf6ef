// A whole conducted calibration and the test from its table, through the SCPI drivers over TCP and over
// VXI-11: the SCPI generator driver and the SCPI power meter (monitor, forward, reverse) on their
// simulators in place of the maker's generator and the bench's meter program, the same table within the
// levelling band, every reading corrected at the generator's frequency.
#include "scpibench.h"
#include "tests/conducted_e2e/benchrun.h"

namespace tarvo::conducted::testing {
namespace {

using namespace tarvo::scpi::e2e;
using testbench::Quantity;

class ScpiConducted : public CondBench, public ::testing::WithParamInterface<Carrier> {
protected:
    ScpiConducted() { benchFile = QStringLiteral("[conducted]\ninsertion-loss = 0.15:4, 230:12\n"); }
    void SetUp() override {
        CondBench::SetUp();
        if (HasFatalFailure()) return;
        const QString list = QStringLiteral("Var/CondInstrumentsData.asc");
        const QString problem =
            installScpiBench(*bench,
                             {scpiGenerator(list),
                              scpiPowerMeter(list, QStringLiteral("BENCH CDN METER"), QStringLiteral("TARVOSCPIM42CDN"),
                                             QStringLiteral("conducted"), {"monitor", "forward", "reverse"},
                                             {"CM201", "CF202", "CR203"}, QStringLiteral("watts"))},
                             GetParam());
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
};

TEST_P(ScpiConducted, CalibrationOverTheWholeBandThenATestFromItsTable) {
    openOnBench();
    calibrate();
    EXPECT_TRUE(idle());
    EXPECT_EQ(count("Instruments comunication error is occurred.\r\nTest will be aborted"), 0)
        << messages().join(" / ").toStdString();

    // every point gives 10-12.5 V at the bench's port: the table is within its levelling band
    const model::CondTable t = readTable("tabc_10");
    const testbench::BenchModel model = bench->model();
    const std::vector<float> rows = model::CalGrid{0.15f, 230, 1, true}.points();
    ASSERT_EQ(rows.size(), 739u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        qint16 flag = 0;
        const double level = model::CondUnpackTableWord(t.Levels[i], flag, -100) / 10.0;
        EXPECT_EQ(flag, 0) << i;
        const double volts = model.conductedVoltage(rows[i], level);
        EXPECT_GE(volts, 9.99) << rows[i] << " MHz";
        EXPECT_LE(volts, 12.51) << rows[i] << " MHz";
    }
    EXPECT_FALSE(scpiGeneratorSteps(*bench, "TARVOSCPIGEN").empty()) << "the SCPI generator took the steps";
    const double testStart = logClockMs();
    // every reading of the calibration was corrected at the frequency the generator stood at
    const CorrectionCheck calibration = meterCorrectionFollowsGenerator(*bench, "TARVOSCPIM42CDN", "TARVOSCPIGEN");
    EXPECT_GE(calibration.readings, 739);
    EXPECT_TRUE(calibration.off.isEmpty()) << calibration.off.mid(0, 5).join(" / ").toStdString();

    // the test from the table keeps 10-12.5 V at every step the SCPI generator was sent
    const std::size_t before = scpiGeneratorSteps(*bench, "TARVOSCPIGEN").size();
    dialogs.whenText("Would you like to save this sweep?").answer(vbNo);
    startTest(0);
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    EXPECT_EQ(count("Test Finished"), 1) << messages().join(" / ").toStdString();
    const std::vector<SentStep> steps = scpiGeneratorSteps(*bench, "TARVOSCPIGEN");
    ASSERT_EQ(steps.size() - before, 739u);
    for (std::size_t i = before; i < steps.size(); ++i) {
        const double volts = model.conductedVoltage(steps[i].mhz, steps[i].dbm);
        EXPECT_GE(volts, 9.99) << steps[i].mhz << " MHz";
        EXPECT_LE(volts, 12.51) << steps[i].mhz << " MHz";
    }
    // and so was every reading of the test, where the frequency step tells the meter nothing
    const CorrectionCheck test = meterCorrectionFollowsGenerator(*bench, "TARVOSCPIM42CDN", "TARVOSCPIGEN", testStart);
    EXPECT_GE(test.readings, 739);
    EXPECT_TRUE(test.off.isEmpty()) << test.off.mid(0, 5).join(" / ").toStdString();
    EXPECT_TRUE(bench->simulatorCommands().isEmpty()) << "the maker's generator was never driven";
    if (GetParam() == Carrier::Vxi11) {
        for (const char* driver : {"TARVOSCPIGEN", "TARVOSCPIM42CDN"}) {
            const QStringList log =
                files::readTextLines(bench->path(QStringLiteral("Temp/%1.scpisim.log").arg(driver)));
            EXPECT_FALSE(log.filter(QStringLiteral(" VXI11 create_link inst0: link")).isEmpty()) << driver;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Over, ScpiConducted, ::testing::Values(Carrier::Tcp, Carrier::Vxi11),
                         [](const auto& info) { return std::string(carrierName(info.param)); });

}  // namespace
}  // namespace tarvo::conducted::testing
