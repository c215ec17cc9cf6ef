// The amplifier saturation test after a conducted calibration, on the simulated bench with its
// amplifier in compression, checked point by point against the bench's model; the progress read-out
// counts the test's own points.
#include "tests/conducted_e2e/benchrun.h"

#include <QTemporaryDir>

namespace tarvo::conducted::testing {
namespace {

class CondSaturation : public CondBench {
protected:
    CondSaturation() {
        // the coupling path loses less with frequency, so the amplifier works hardest at the bottom of
        // the band, into its compression (1 dB at 28 dBm out), where its gain is highest: the generator
        // levels rise up the band
        benchFile = QStringLiteral(
            "[amplifier]\ngain = 1:50, 200:40\nderate = 22\n[conducted]\ninsertion-loss = 1:10, 200:4\n");
        start = 1;
        stop = 200;
        saturationTest = true;
    }
    // the device limits the generator to -15.5 dBm: the top of the band needs more than table level
    // + 5.1 dB may take
    float genMax = -15.5f;
    void adjust(model::TestSettings& s, model::DisplaySetting& d) override {
        CondBench::adjust(s, d);
        s.StepPercent = 2;
    }
};

struct SaturationLine {
    double mhz = 0;
    std::optional<double> pc, pt, dif;
};

std::optional<double> numberIn(const QString& field) {
    if (field.trimmed() == QLatin1String("-----")) return std::nullopt;
    return vb::Val(field);
}

TEST_F(CondSaturation, FailsExactlyWhereTheAmplifierCompressesAndNeverGoesAboveTheMaximum) {
    setDeviceLevels("BENCH CDN", -107, genMax);
    openOnBench();
    EXPECT_EQ(store().CondSettings.GenMaxLevel, genMax);
    QString progressAtTheVerdict;
    dialogs.whenText("Amplifer not suitable").whileOpen([&] {
        progressAtTheVerdict = window->find("lbProgress")->caption();
    });
    calibrate();
    const model::CondTable t = readTable("tabc_10");
    const std::vector<float> rows = model::CalGrid{1, 200, 2, true}.points();

    // the results file: a heading line, the two column lines, one line per point, an empty entry
    const QStringList lines = files::readTextLines(path("Temp/CondVx Saturation Test.txt"));
    ASSERT_EQ(lines.size(), 3 + int(rows.size()) + 2);
    EXPECT_TRUE(lines[0].startsWith(vb::LSetK(QStringLiteral("tabc_10"), 50) + ": Saturation test - "));
    EXPECT_EQ(lines[1], "     Freq.\t        Pc\t - \t        Pt\t = \t      Dif.");
    EXPECT_EQ(lines[2], "     (MHz)\t     (dBm)\t - \t     (dBm)\t = \t      (5.1dB +/-2dB)");

    const testbench::BenchModel model = bench->model();
    int failedByCompression = 0, passed = 0, aboveMaximum = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QStringList f = lines[3 + int(i)].split('\t');
        ASSERT_EQ(f.size(), 6) << lines[3 + int(i)].toStdString();
        EXPECT_NEAR(vb::Val(f[0]), rows[i], 0.006);
        qint16 flag = 0;
        const double level = model::CondUnpackTableWord(t.Levels[i], flag, -100) / 10.0;
        if (level + 5.1 > genMax) {
            EXPECT_FALSE(numberIn(f[1])) << rows[i] << " MHz: never sent above the maximum";
            ++aboveMaximum;
            continue;
        }
        // the forward power's rise as the bench gives it
        const double rise = model.forwardDbm(rows[i], level + 5.1) - model.forwardDbm(rows[i], level);
        const std::optional<double> dif = numberIn(f[5]);
        ASSERT_TRUE(dif) << rows[i] << " MHz";
        EXPECT_NEAR(*dif, rise, 0.02) << rows[i] << " MHz";
        const bool modelPasses = rise >= 3.1 && rise <= 7.1;
        if (std::abs(rise - 3.1) > 0.02) {
            EXPECT_EQ(*dif >= 3.1, modelPasses) << rows[i] << " MHz";
        }
        (modelPasses ? passed : failedByCompression) += 1;
    }
    EXPECT_GT(passed, 0);
    EXPECT_GT(failedByCompression, 0);
    EXPECT_GT(aboveMaximum, 0);
    for (double l : levelsSent()) EXPECT_LE(l, genMax + 0.001) << "a level above the maximum was sent";

    EXPECT_EQ(count("Amplifer not suitable for testing.\r\nSee \\Temp\\CondVx Saturation Test.txt for detail."), 1);
    EXPECT_EQ(QFileInfo(path("Calibrations/tabc_10.FCT")).size(), 3525) << "the table is saved all the same";
    EXPECT_EQ(bench->generatorState()->rfOn, false) << "RF off after the test";
    EXPECT_EQ(count("Calibration Finished"), 1);
    // the read-out counted the saturation test's points, not the calibration's done
    const QString all = QStringLiteral("Saturation test, point %1 of %1 ").arg(rows.size());
    EXPECT_TRUE(progressAtTheVerdict.startsWith(all)) << progressAtTheVerdict.toStdString();
    EXPECT_TRUE(window->find("lbProgress")->caption().startsWith(all))
        << window->find("lbProgress")->caption().toStdString();
}

// The meter dies at the saturation test's first reading: the communication error is told once, the test
// stops there and the generator is never switched on after it; the table is saved all the same.
TEST_F(CondSaturation, AMeterLostAtTheFirstReadingLeavesRfOff) {
    setDeviceLevels("BENCH CDN", -107, genMax);
    openOnBench();
    window->tabStrip("SSTMain")->setTab(0);
    window->option("optTable", 1)->setValue(true);
    click("optTable", 1);
    dialogs.whenText("Calibration Finished").answer(vbOK);
    int commandsAtError = -1;
    dialogs.whenText("comunication error").whileOpen([&] { commandsAtError = int(bench->simulatorCommands().size()); });
    click("cmdMakeExec");
    // the last step dwelt: its reading is the last before the saturation test's
    ASSERT_TRUE(runUntil([&] {
        return phase() == RunPhase::Stepping && store().CurFreq >= store().CondSettings.StopFreq;
    })) << messages().join(" / ").toStdString();
    int readings = 0;
    for (const QStringList& line : bench->meterLog("TarvoM42CdnTER")) readings += line.value(0) == "READING";
    const int lastStep = store().CalMeterKind == 1 || store().CalMeterKind == 2 ? 1 : 0;
    ASSERT_TRUE(bench->set("TarvoM42CdnTER.die-after", QString::number(readings + lastStep)));
    ASSERT_TRUE(runUntil([&] { return count("Calibration Finished") == 1; })) << messages().join(" / ").toStdString();

    ASSERT_GE(commandsAtError, 0) << messages().join(" / ").toStdString();
    int told = 0;
    for (const QString& m : messages()) told += m.contains("comunication error");
    EXPECT_EQ(told, 1) << messages().join(" / ").toStdString();
    const QStringList after = bench->simulatorCommands().mid(commandsAtError);
    EXPECT_FALSE(after.contains("#SRFO ON*")) << "RF on after the failure: " << after.join(" ").toStdString();
    EXPECT_EQ(bench->generatorState()->rfOn, false);
    EXPECT_EQ(count("Amplifer not suitable for testing.\r\nSee \\Temp\\CondVx Saturation Test.txt for detail."), 1);
    EXPECT_EQ(QFileInfo(path("Calibrations/tabc_10.FCT")).size(), 3525) << "the table is saved all the same";
}

// The file the saturation test writes its figures to is looked at by the calibration's START: a symbolic
// link laid there, to a file of the lab's outside the program folder, refuses the start in one box naming the
// link; RF is never on, no table is written and the lab's file stays as it was.
TEST_F(CondSaturation, ALinkAtItsFiguresRefusesTheCalibrationsStart) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString lab = outside.filePath("lab.txt");
    const QByteArray labsOwn = "the lab's own\r\n";
    {
        QFile f(lab);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(labsOwn);
    }
    const QString link = path("Temp/CondVx Saturation Test.txt");
    ASSERT_TRUE(QFile::link(lab, link));
    openOnBench();
    window->tabStrip("SSTMain")->setTab(0);
    window->option("optTable", 1)->setValue(true);
    click("optTable", 1);
    click("cmdMakeExec");
    ASSERT_TRUE(runUntil([&] { return phase() == RunPhase::Idle; })) << messages().join(" / ").toStdString();
    const QStringList refused = messages().filter("does not start: ");
    ASSERT_EQ(refused.size(), 1) << messages().join(" / ").toStdString();
    EXPECT_TRUE(refused.front().contains(QDir::toNativeSeparators(link) + " is a symbolic link"))
        << refused.front().toStdString();
    EXPECT_FALSE(bench->simulatorCommands().contains("#SRFO ON*"));
    EXPECT_FALSE(QFileInfo::exists(path("Calibrations/tabc_10.FCT")));
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays";
    QFile f(lab);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), labsOwn);
}

}  // namespace
}  // namespace tarvo::conducted::testing
