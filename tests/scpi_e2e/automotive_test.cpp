// A whole automotive bulk-current-injection calibration and the test from its table, through the SCPI
// drivers over TCP: the SCPI generator and the SCPI power meters (monitor, forward, reverse on the
// calibration; forward and reverse on the test, both answering dBm) on their simulators; every reading
// corrected at the generator's frequency.
#include "scpibench.h"
#include "tests/autorun_e2e/autorunbench.h"

#include "model/tracefile.h"

namespace tarvo::automotive::testing {
namespace {

using namespace tarvo::scpi::e2e;

class ScpiBci : public AutoRunBench {
protected:
    void SetUp() override {
        AutoRunBench::SetUp();
        if (HasFatalFailure()) return;
        const QString list = QStringLiteral("Var/AutoInstrumentsData.asc");
        const QString problem = installScpiBench(
            *bench,
            {scpiGenerator(list),
             scpiPowerMeter(list, kTerMeter, QStringLiteral("TARVOSCPIM42TER"), QStringLiteral("automotive"),
                            {"monitor", "forward", "reverse"}, {"AM301", "AF302", "AR303"}, QStringLiteral("dbm")),
             scpiPowerMeter(list, kDualMeter, QStringLiteral("TARVOSCPIM42DUAL"), QStringLiteral("automotive"),
                            {"forward", "reverse"}, {"AF312", "AR313"}, QStringLiteral("dbm"))});
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
};

TEST_F(ScpiBci, CalibrationGivesTheJigTheLimitCurrentThenTheTestPlaysItsTable) {
    open();
    bciSettings();
    choose(kTerMeter);
    window->option(QStringLiteral("optTable"), 1)->operatorClick();  // table making
    ASSERT_EQ(store().TestMethod, 4);
    window->button(QStringLiteral("cmdMakeExec"))->click();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(count(QStringLiteral("Calibration Finished")), 1) << texts().join(" | ").toStdString();

    // every level of the table gives the jig 90-100 mA: within the limit's band
    model::AutoTable t;
    ASSERT_TRUE(
        model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")), QStringLiteral("tab_FLAT100.A4T"), t));
    const std::vector<float> freqs = sweepFreqs(1, 400, 10);
    ASSERT_EQ(freqs.size(), 64u);
    const testbench::BenchModel model = bench->model();
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        qint16 flag = 0;
        const float level = float(model::AutoUnpackTableWord(t.Levels[i], flag, -107)) / 10.0f;
        const double ma = model.bciCurrent(freqs[i], level) * 1000;
        EXPECT_GE(ma, 90.0 - 0.5) << freqs[i] << " MHz at " << level << " dBm";
        EXPECT_LE(ma, 100.0 * std::pow(10.0, 0.1 / 20) + 0.5) << freqs[i] << " MHz at " << level << " dBm";
    }
    // every reading of the calibration was corrected at the frequency the generator stood at
    const CorrectionCheck calibration = meterCorrectionFollowsGenerator(*bench, "TARVOSCPIM42TER", "TARVOSCPIGEN");
    EXPECT_GE(calibration.readings, 64);
    EXPECT_TRUE(calibration.off.isEmpty()) << calibration.off.mid(0, 5).join(" / ").toStdString();

    // the test from the table on the dual meter: each step's level is the table's
    bciSettings(2);
    store().AutoSettings.TableName.set(QStringLiteral("tab_FLAT100"));
    choose(kDualMeter);
    ASSERT_EQ(store().TestMethod, 2);
    dialogs.clearRecords();
    const std::size_t before = scpiGeneratorCommands(*bench, "TARVOSCPIGEN");
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(run().phase(), RunPhase::Idle);
    EXPECT_EQ(texts().last(), QStringLiteral("Test Finished")) << texts().join(" | ").toStdString();
    EXPECT_EQ(model::theTrace().PointCount(), 64);
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        qint16 flag = 0;
        const double level = model::AutoUnpackTableWord(t.Levels[i], flag, -107) / 10.0;
        EXPECT_TRUE(scpiGeneratorHeldAt(*bench, "TARVOSCPIGEN", freqs[i], level, before))
            << freqs[i] << " MHz, " << level;
    }
    // and so was every reading of the test, where the frequency step tells the meter nothing
    const CorrectionCheck test = meterCorrectionFollowsGenerator(*bench, "TARVOSCPIM42DUAL", "TARVOSCPIGEN");
    EXPECT_GE(test.readings, 64);
    EXPECT_TRUE(test.off.isEmpty()) << test.off.mid(0, 5).join(" / ").toStdString();
    EXPECT_TRUE(bench->simulatorCommands().isEmpty()) << "the maker's generator was never driven";
}

}  // namespace
}  // namespace tarvo::automotive::testing
