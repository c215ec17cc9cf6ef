// The amplifier saturation test after a conducted calibration, on the simulated bench with its
// amplifier in compression, checked point by point against the bench's model; the progress read-out
// counts the test's own points. The operator's Pause within the test, and the test stopped (its button in
// the pause, a meter's fault), each saying where it stopped.
#include "tests/conducted_e2e/benchrun.h"

#include "driverlink/driverlink.h"

#include "tests/support/saturationwatch.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <functional>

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
// stops there, says so where it tells its end, and the generator is never switched on after it; the table is
// saved all the same.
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
    // stopped where the meter died, not an amplifier found unsuitable
    EXPECT_EQ(count("Amplifer not suitable"), 0);
    EXPECT_EQ(window->find("lbStatus", 1)->caption().trimmed(), "SATURATION TEST stopped by a fault at 1.000 MHz");
    EXPECT_EQ(testsupport::saturationStopLine(path("Temp/CondVx Saturation Test.txt")),
              "Saturation test stopped by a fault at 1.000 MHz. Not tested: 1.000 MHz to 200.000 MHz.");
    EXPECT_TRUE(window->find("lbProgress")->caption().startsWith("Saturation test, point 0 of "))
        << window->find("lbProgress")->caption().toStdString();
    EXPECT_EQ(QFileInfo(path("Calibrations/tabc_10.FCT")).size(), 3525) << "the table is saved all the same";
}

// ---- the operator's Pause and the calibration button -----------------------------------------------------

using testsupport::firstCommand;
using testsupport::isRfOffCommand;
using testsupport::isRfOnCommand;
using testsupport::isSettingCommand;
using Moment = testsupport::SaturationMoment;

// The test's five points (10-12 MHz in 5 %), and the one the operator meets.
const double kPoints[] = {10, 10.5, 11.025, 11.57625, 12};
constexpr int kMet = 2;

struct CondPauseCase {
    Moment moment;
    bool stop;  // the calibration button in the pause; else Continue
};

// A calibration of 10-12 MHz on an amplifier linear far beyond the bench, with its saturation test.
class CondSaturationShort : public CondBench {
protected:
    CondSaturationShort() {
        benchFile = QStringLiteral("[amplifier]\np1db = 60\npsat = 63\n");
        start = 10;
        stop = 12;
        saturationTest = true;
    }
    void adjust(model::TestSettings& s, model::DisplaySetting& d) override {
        CondBench::adjust(s, d);
        s.StepPercent = 5;
    }
    QString saturationFile() const { return path("Temp/CondVx Saturation Test.txt"); }
    double levelOf(int i) {
        qint16 flag = 0;
        return model::CondUnpackTableWord(readTable("tabc_10").Levels[std::size_t(i)], flag, -100) / 10.0;
    }
};

// The operator presses Pause at a moment of the test's third point.
class CondSaturationPaused : public CondSaturationShort, public ::testing::WithParamInterface<CondPauseCase> {};

// The Pause takes RF off before the test's next send; in the pause RF stays off; the Continue sends the
// held point's frequency and level before RF on, and the test reads that point again and runs to its end,
// its lines those of the bench's amplifier; or the calibration button in the pause stops the test there, RF
// off, and the test says where it stopped.
TEST_P(CondSaturationPaused, TakesRfOffBeforeTheNextSendAndGoesOnFromThePointHeldOrStops) {
    const CondPauseCase& c = GetParam();
    openOnBench();
    qint64 pausedAtMs = -1;
    qsizetype continuedAt = -1;
    std::optional<testbench::GeneratorState> inPause;
    QTimer hand;
    hand.setInterval(0);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (phase() != RunPhase::Paused || !isSet(store().TestPaused)) return;
        if (pausedAtMs < 0) pausedAtMs = clock.nowMs();
        if (clock.nowMs() < pausedAtMs + 3000) return;  // left alone a while
        hand.stop();
        inPause = bench->generatorState();
        continuedAt = bench->simulatorCommands().size();
        click(c.stop ? "cmdMakeExec" : "cmdMakePause");
    });
    testsupport::SaturationWatch watch(*bench, "TarvoM42CdnTER", saturationFile(), kMet, kPoints[kMet], c.moment, [&] {
        click("cmdMakePause");
        hand.start();
    });
    calibrate();
    ASSERT_TRUE(watch.pressed()) << "the moment never came: " << messages().join(" / ").toStdString();
    ASSERT_GE(pausedAtMs, 0) << "the Pause was never taken: " << messages().join(" / ").toStdString();
    const QStringList sent = bench->simulatorCommands();
    const qsizetype off = firstCommand(sent, watch.pressedAt(), isRfOffCommand);
    ASSERT_GE(off, 0);
    EXPECT_EQ(firstCommand(sent, watch.pressedAt(), isSettingCommand), off)
        << "a frequency or level with RF on: " << sent.mid(watch.pressedAt(), 8).join(' ').toStdString();
    ASSERT_TRUE(inPause);
    EXPECT_FALSE(inPause->rfOn) << "the pause left by itself";
    EXPECT_LT(firstCommand(sent.mid(0, continuedAt), watch.pressedAt(), isRfOnCommand), 0) << "RF on in the pause";
    const QList<testsupport::SaturationLine> lines = testsupport::saturationLines(saturationFile());
    const QString status = window->find("lbStatus", 1)->caption();
    const QString progress = window->find("lbProgress")->caption();
    EXPECT_EQ(count("Amplifer not suitable"), 0) << messages().join(" / ").toStdString();
    EXPECT_EQ(QFileInfo(path("Calibrations/tabc_10.FCT")).size(), 3525) << "the table is saved all the same";
    EXPECT_EQ(store().CondSettings.TableName.trimmed(), "tabc_10");
    if (c.stop) {
        EXPECT_LT(firstCommand(sent, watch.pressedAt(), isRfOnCommand), 0) << "RF on after the stop";
        EXPECT_EQ(lines.size(), kMet);
        EXPECT_EQ(status.trimmed(), "SATURATION TEST aborted by the operator at 11.025 MHz");
        EXPECT_EQ(testsupport::saturationStopLine(saturationFile()),
                  "Saturation test aborted by the operator at 11.025 MHz. Not tested: 11.025 MHz to 12.000 MHz.");
        EXPECT_TRUE(progress.startsWith("Saturation test, point 2 of 5 ")) << progress.toStdString();
        return;
    }
    const qsizetype on = firstCommand(sent, continuedAt, isRfOnCommand);
    ASSERT_GT(on, continuedAt) << "RF never on again";
    const auto [mhz, dbm] = testsupport::inForceBefore(sent, on);
    EXPECT_NEAR(mhz, kPoints[kMet], 0.001);
    EXPECT_NEAR(dbm, levelOf(kMet), 0.051);
    // the test of a test without a pause: its five lines, each the amplifier's rise at its point
    const testbench::BenchModel model = bench->model();
    ASSERT_EQ(lines.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(lines[i].freq, kPoints[i], 0.006);
        const double level = levelOf(i);
        EXPECT_NEAR(lines[i].dif, model.forwardDbm(kPoints[i], level + 5.1) - model.forwardDbm(kPoints[i], level), 0.02)
            << kPoints[i] << " MHz";
    }
    EXPECT_TRUE(testsupport::saturationStopLine(saturationFile()).isEmpty());
    EXPECT_EQ(status, "Calibration finished");
    EXPECT_TRUE(progress.startsWith("Saturation test, point 5 of 5 ")) << progress.toStdString();
    EXPECT_FALSE(bench->generatorState()->rfOn);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, CondSaturationPaused,
    ::testing::Values(CondPauseCase{Moment::AfterFrequency, false}, CondPauseCase{Moment::AskingFirstLevel, false},
                      CondPauseCase{Moment::AfterFirstLevel, false}, CondPauseCase{Moment::AskingSecondLevel, false},
                      CondPauseCase{Moment::AfterFirstReading, false}, CondPauseCase{Moment::AfterSecondLevel, true}),
    [](const ::testing::TestParamInfo<CondPauseCase>& info) {
        return std::string(testsupport::saturationMomentName(info.param.moment)) +
               (info.param.stop ? "Stop" : "Continue");
    });

// The test's five lines, each the amplifier's rise at its point as the bench gives it: a test read whole with
// RF on.
::testing::AssertionResult linesOfTheAmplifier(const QList<testsupport::SaturationLine>& lines,
                                               const testbench::BenchModel& model,
                                               const std::function<double(int)>& levelOf) {
    if (lines.size() != 5) return ::testing::AssertionFailure() << lines.size() << " lines";
    for (int i = 0; i < 5; ++i) {
        const double level = levelOf(i);
        const double rise = model.forwardDbm(kPoints[i], level + 5.1) - model.forwardDbm(kPoints[i], level);
        if (std::abs(lines[i].freq - kPoints[i]) > 0.006 || std::abs(lines[i].dif - rise) > 0.02)
            return ::testing::AssertionFailure()
                   << "line " << i << ": " << lines[i].freq << " MHz, " << lines[i].pc << " - " << lines[i].pt << " = "
                   << lines[i].dif << " (the bench: " << rise << ")";
    }
    return ::testing::AssertionSuccess();
}

// The X pressed while the test reads a point: "Are You Sure you want to EXIT ?" stands with RF off however long
// the operator reads it; Cancel leaves the test paused, RF off, until the Continue, which reads the point held
// again: the test of a test without the X.
using CondSaturationExitAsked = CondSaturationShort;

TEST_F(CondSaturationExitAsked, StandsWithRfOffAndCancelLeavesTheTestPausedUntilItsContinue) {
    openOnBench();
    std::optional<testbench::GeneratorState> atQuestion;
    bool rfOffThroughout = true;
    qsizetype asked = -1, continuedAt = -1;
    dialogs.whenText("want to EXIT").answer(vbCancel).whileOpen([&] {
        asked = bench->simulatorCommands().size();
        atQuestion = bench->generatorState();
        const qint64 until = clock.nowMs() + 20000;
        runUntil([&] {
            rfOffThroughout = rfOffThroughout && !bench->generatorState()->rfOn;
            return clock.nowMs() >= until;
        });
    });
    QTimer hand;
    hand.setInterval(0);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (asked < 0 || phase() != RunPhase::Paused || !isSet(store().TestPaused)) return;
        hand.stop();
        EXPECT_FALSE(bench->generatorState()->rfOn) << "RF on in the pause Cancel left";
        continuedAt = bench->simulatorCommands().size();
        click("cmdMakePause");
    });
    testsupport::SaturationWatch watch(*bench, "TarvoM42CdnTER", saturationFile(), kMet, kPoints[kMet],
                                       Moment::AfterFirstReading, [&] {
                                           window->parentWidget() ? window->parentWidget()->close() : window->close();
                                           hand.start();
                                       });
    calibrate();
    ASSERT_TRUE(watch.pressed()) << "the moment never came: " << messages().join(" / ").toStdString();
    ASSERT_TRUE(atQuestion) << "the exit was not asked: " << messages().join(" / ").toStdString();
    EXPECT_FALSE(atQuestion->rfOn) << "the exit asked with RF on";
    EXPECT_TRUE(rfOffThroughout) << "RF on while the exit was asked";
    ASSERT_GE(continuedAt, 0) << "the test was not left paused: " << messages().join(" / ").toStdString();
    const QStringList sent = bench->simulatorCommands();
    EXPECT_LT(firstCommand(sent.mid(0, continuedAt), asked, isRfOnCommand), 0) << "RF on before the Continue";
    EXPECT_TRUE(linesOfTheAmplifier(testsupport::saturationLines(saturationFile()), bench->model(),
                                    [this](int i) { return levelOf(i); }));
    EXPECT_TRUE(testsupport::saturationStopLine(saturationFile()).isEmpty());
    EXPECT_EQ(messages().filter("want to EXIT").size(), 1) << messages().join(" / ").toStdString();
    EXPECT_FALSE(bench->generatorState()->rfOn);
}

// The door opened during the test pauses it as it pauses every run: the question that finds the interlock open
// (before a level, or after the point's last reading) takes RF off and tells "The Interlock was activated", the
// operator shuts the door while the box stands, and the test waits paused, RF off, for the Continue, which
// reads the point again. No line holds a reading taken with RF cut, nothing is filed against the amplifier; a
// test stopped in that pause (the calibration button) says the interlock stopped it.
enum class DoorOpens {
    AtThePoint,           // with the point's frequency: found by the question before its first level
    UnderTheLastReading,  // with the point's higher level: RF cut under its last reading, found after it
};

struct CondInterlockCase {
    const char* name;
    DoorOpens door;
    bool stop;  // the calibration button in the pause; else Continue
};

class CondSaturationInterlock : public CondSaturationShort, public ::testing::WithParamInterface<CondInterlockCase> {};

TEST_P(CondSaturationInterlock, PausesTheTestAndReadsThePointAgainOrSaysItStoppedIt) {
    const CondInterlockCase& c = GetParam();
    openOnBench();
    dialogs.whenText("The Interlock was activated").whileOpen([&] {
        ASSERT_TRUE(bench->set("generator.interlock-at-step", "0"));
        ASSERT_TRUE(bench->set("generator.interlock-at-level", "0"));
    });
    qint64 pausedAtMs = -1;
    qsizetype continuedAt = -1;
    std::optional<testbench::GeneratorState> inPause;
    QTimer hand;
    hand.setInterval(0);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (phase() != RunPhase::Paused || !isSet(store().TestPaused)) return;
        if (pausedAtMs < 0) {
            pausedAtMs = clock.nowMs();
            inPause = bench->generatorState();
        }
        if (clock.nowMs() < pausedAtMs + 3000) return;  // left alone a while
        hand.stop();
        continuedAt = bench->simulatorCommands().size();
        click(c.stop ? "cmdMakeExec" : "cmdMakePause");
    });
    const bool atThePoint = c.door == DoorOpens::AtThePoint;
    // the door set to open with the next frequency once the point before is read, or with the point's
    // second level once its frequency is out
    const int watched = atThePoint ? kMet - 1 : kMet;
    testsupport::SaturationWatch watch(
        *bench, "TarvoM42CdnTER", saturationFile(), watched, kPoints[watched],
        atThePoint ? Moment::AfterSecondLevel : Moment::AfterFrequency, [&] {
            const QStringList sent = bench->simulatorCommands();
            const qsizetype next = atThePoint ? sent.filter("#SCFR").size() + 1 : sent.filter("#SCLV").size() + 2;
            ASSERT_TRUE(bench->set(atThePoint ? "generator.interlock-at-step" : "generator.interlock-at-level",
                                   QString::number(next)));
            hand.start();
        });
    calibrate();
    ASSERT_TRUE(watch.pressed()) << "the moment never came: " << messages().join(" / ").toStdString();
    EXPECT_EQ(messages().filter("The Interlock was activated").size(), 1) << messages().join(" / ").toStdString();
    ASSERT_GE(pausedAtMs, 0) << "the test did not pause: " << messages().join(" / ").toStdString();
    ASSERT_TRUE(inPause);
    EXPECT_FALSE(inPause->rfOn);
    const QStringList sent = bench->simulatorCommands();
    EXPECT_LT(firstCommand(sent.mid(0, continuedAt), watch.pressedAt(), isRfOnCommand), 0) << "RF on in the pause";
    EXPECT_EQ(count("Amplifer not suitable"), 0) << messages().join(" / ").toStdString();
    EXPECT_EQ(QFileInfo(path("Calibrations/tabc_10.FCT")).size(), 3525) << "the table is saved all the same";
    const QList<testsupport::SaturationLine> lines = testsupport::saturationLines(saturationFile());
    if (c.stop) {
        EXPECT_LT(firstCommand(sent, continuedAt, isRfOnCommand), 0) << "RF on after the stop";
        EXPECT_EQ(lines.size(), kMet);
        const QString how = "stopped by a fault at 11.025 MHz: The Interlock was activated";
        EXPECT_EQ(window->find("lbStatus", 1)->caption().trimmed(), "SATURATION TEST " + how);
        EXPECT_EQ(testsupport::saturationStopLine(saturationFile()),
                  "Saturation test " + how + ". Not tested: 11.025 MHz to 12.000 MHz.");
        EXPECT_FALSE(bench->generatorState()->rfOn);
        return;
    }
    const qsizetype on = firstCommand(sent, continuedAt, isRfOnCommand);
    ASSERT_GT(on, continuedAt) << "RF never on again";
    const auto [mhz, dbm] = testsupport::inForceBefore(sent, on);
    EXPECT_NEAR(mhz, kPoints[kMet], 0.001);
    EXPECT_NEAR(dbm, levelOf(kMet), 0.051);
    EXPECT_TRUE(linesOfTheAmplifier(lines, bench->model(), [this](int i) { return levelOf(i); }));
    EXPECT_TRUE(testsupport::saturationStopLine(saturationFile()).isEmpty());
    EXPECT_EQ(window->find("lbStatus", 1)->caption(), "Calibration finished");
    EXPECT_FALSE(bench->generatorState()->rfOn);
}

INSTANTIATE_TEST_SUITE_P(
    Doors, CondSaturationInterlock,
    ::testing::Values(CondInterlockCase{"AtThePointContinued", DoorOpens::AtThePoint, false},
                      CondInterlockCase{"UnderTheLastReadingContinued", DoorOpens::UnderTheLastReading, false},
                      CondInterlockCase{"AtThePointStopped", DoorOpens::AtThePoint, true}),
    [](const ::testing::TestParamInfo<CondInterlockCase>& info) { return std::string(info.param.name); });

// A calibration whose points are all measured has finished, and each of the operator's ends met in its
// saturation test stops the test alone, where it stands, as the operator's: Start Test's question answered
// OK, or the window's X answered OK, running or paused (the window goes once the table is made). The table
// and the report are written, and the test's file says where it stopped.
struct CondEndCase {
    const char* name;
    bool paused;  // the operator has paused the test first
    bool close;   // the window's X; else Start Test
};

class CondSaturationEnded : public CondSaturationShort, public ::testing::WithParamInterface<CondEndCase> {};

TEST_P(CondSaturationEnded, StopsTheTestAloneAndWritesTheTable) {
    const CondEndCase& c = GetParam();
    openOnBench();
    std::optional<bool> rfOnAtExitQuestion;
    dialogs.whenText("want to EXIT").answer(vbOK).whileOpen([&] {
        rfOnAtExitQuestion = bench->generatorState()->rfOn;
    });
    // the link's RF offs when the operator pressed, and when the question came
    const driverlink::DriverLink& link = driverlink::driverLink(model::App::Conducted);
    int rfOffsAtPress = -1, rfOffsAtQuestion = -1;
    dialogs.whenText("Sure you want").answer(vbOK).whileOpen([&] { rfOffsAtQuestion = link.rfOffs(); });
    QPointer<WirixMainUi> open = window;
    const auto end = [&] {
        rfOffsAtPress = link.rfOffs();
        if (c.close)
            window->parentWidget() ? window->parentWidget()->close() : window->close();
        else
            click("cmdExec");
    };
    QTimer hand;
    hand.setInterval(0);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (phase() != RunPhase::Paused || !isSet(store().TestPaused)) return;
        hand.stop();
        end();
    });
    testsupport::SaturationWatch watch(*bench, "TarvoM42CdnTER", saturationFile(), kMet, kPoints[kMet],
                                       Moment::AfterFirstLevel, [&] {
                                           if (!c.paused) return end();
                                           click("cmdMakePause");
                                           hand.start();
                                       });
    calibrate();
    ASSERT_TRUE(watch.pressed()) << "the moment never came: " << messages().join(" / ").toStdString();
    if (c.close) {
        // the window goes once the calibration has made its table
        ASSERT_TRUE(runUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return open.isNull();
        })) << messages().join(" / ").toStdString();
        window = nullptr;
        EXPECT_EQ(store().GenDriverOk, 0) << "the generator's driver not told EXIT";
        EXPECT_EQ(rfOnAtExitQuestion, std::optional<bool>(false)) << "the exit asked with RF on";
    } else {
        // the question asked with RF off, switched off once (the link's waits around it taken once)
        EXPECT_EQ(rfOffsAtQuestion - rfOffsAtPress, 1);
        EXPECT_EQ(window->find("lbStatus", 1)->caption().trimmed(),
                  "SATURATION TEST aborted by the operator at 11.025 MHz");
        EXPECT_EQ(window->find("cmdMakePause")->caption(), "Pause");
        EXPECT_EQ(phase(), RunPhase::Idle);
        EXPECT_EQ(store().CondSettings.TableName.trimmed(), "tabc_10");
    }
    const QStringList sent = bench->simulatorCommands();
    EXPECT_LT(firstCommand(sent, firstCommand(sent, watch.pressedAt(), isRfOffCommand), isRfOnCommand), 0)
        << "RF on after the end: " << sent.mid(watch.pressedAt()).join(' ').toStdString();
    EXPECT_FALSE(bench->generatorState()->rfOn);
    EXPECT_EQ(testsupport::saturationLines(saturationFile()).size(), kMet);
    EXPECT_EQ(testsupport::saturationStopLine(saturationFile()),
              "Saturation test aborted by the operator at 11.025 MHz. Not tested: 11.025 MHz to 12.000 MHz.");
    EXPECT_EQ(count("Calibration Finished"), 1) << messages().join(" / ").toStdString();
    EXPECT_EQ(count("comunication error"), 0) << messages().join(" / ").toStdString();
    EXPECT_EQ(QFileInfo(path("Calibrations/tabc_10.FCT")).size(), 3525) << "the table is saved all the same";
    // the calibration's report beside its results
    QStringList reports = QDir(path("Reports")).entryList(QDir::Files);
    reports.removeIf([](const QString& f) { return f.endsWith(".csv"); });
    ASSERT_EQ(reports.size(), 1) << reports.join(' ').toStdString();
    const QString report = QString::fromLatin1(fileBytes("Reports/" + reports.first()));
    EXPECT_TRUE(report.contains("Levelling")) << report.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ends, CondSaturationEnded,
                         ::testing::Values(CondEndCase{"StartTestAnsweredOk", false, false},
                                           CondEndCase{"StartTestAnsweredOkInThePause", true, false},
                                           CondEndCase{"WindowClosed", false, true},
                                           CondEndCase{"WindowClosedInThePause", true, true}),
                         [](const ::testing::TestParamInfo<CondEndCase>& info) {
                             return std::string(info.param.name);
                         });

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
