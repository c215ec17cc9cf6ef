// Bulk current injection on the simulated bench: the table-making calibration on the 50 ohm jig, the
// test from the table it made, the closed loop on the monitoring probe.
#include "autorunbench.h"

#include "model/conversions.h"

namespace tarvo::automotive::testing {
namespace {

class BciRun : public AutoRunBench {
protected:
    // A BCI calibration of the flat 100 mA limit, run to its end; the table file's path.
    QString calibrate() {
        open();
        bciSettings();
        choose(kTerMeter);
        window->option(QStringLiteral("optTable"), 1)->operatorClick();  // table making: method 4
        EXPECT_EQ(store().TestMethod, 4);
        EXPECT_EQ(window->textBox(QStringLiteral("tbMakeFile"))->text().trimmed(), QStringLiteral("tab_FLAT100"));
        window->button(QStringLiteral("cmdMakeExec"))->click();
        EXPECT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
        EXPECT_TRUE(runToEnd());
        return bench->path(QStringLiteral("Calibrations/tab_FLAT100.A4T"));
    }
};

TEST_F(BciRun, CalibrationMakesATableWhoseEveryLevelGivesTheJigTheLimitCurrent) {
    const QString tablePath = calibrate();
    EXPECT_EQ(run().phase(), RunPhase::Idle);
    EXPECT_EQ(window->button(QStringLiteral("cmdExec"))->caption(), QStringLiteral("Start Test"));
    ASSERT_TRUE(QFileInfo(tablePath).isFile()) << texts().join(" | ").toStdString();
    EXPECT_EQ(QFileInfo(tablePath).size(), model::AutoTable::Size);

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
        if (qEnvironmentVariableIsSet("AUTORUN_DEBUG"))
            printf("%8.3f MHz %6.1f dBm %7.2f mA fwd %6.2f\n", freqs[i], level, ma, t.ForwardDbm[i]);
        EXPECT_GE(ma, 90.0 - 0.5) << freqs[i] << " MHz at " << level << " dBm";
        EXPECT_LE(ma, 100.0 * std::pow(10.0, 0.1 / 20) + 0.5) << freqs[i] << " MHz at " << level << " dBm";
    }
    EXPECT_FLOAT_EQ(t.StartFreq, 1);
    EXPECT_FLOAT_EQ(t.StopFreq, 400);
    EXPECT_EQ(t.LimitName.trimmed(), QStringLiteral("FLAT100"));

    // the report: its first line, 65-character rows; the save question before "Calibration Finished"
    const QStringList reports = reportFiles();
    ASSERT_EQ(reports.size(), 1) << reports.join(",").toStdString();
    const QStringList lines = files::readTextLines(bench->path(QStringLiteral("Reports/") + reports[0]));
    ASSERT_EQ(lines.size(), 13 + 64);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(" T a r v o  Fendra - ISO11452_4 - B.C.I.   Date: ")))
        << lines[0].toStdString();
    for (int i = 13; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 65) << lines[i].toStdString();
    EXPECT_EQ(lines.last().left(20), QStringLiteral("            400.000 "));
    const QStringList boxes = texts();
    const int save = int(boxes.indexOf(QStringLiteral("Would you like to save this sweep?")));
    const int finished = int(boxes.indexOf(QStringLiteral("Calibration Finished")));
    EXPECT_GE(save, 0);
    EXPECT_GT(finished, save);
    EXPECT_EQ(store().AutoSettings.TableName.trimmed(), QStringLiteral("tab_FLAT100"));
}

}  // namespace
}  // namespace tarvo::automotive::testing
