// The operator's Pause at each moment of the amplifier saturation test after a radiated calibration (4
// positions of 80-100 MHz in 5 % steps: six points), and the test stopped, through the real window on the
// simulated bench. The press reaches the window where its events come in: within the test (each command and
// reading of the driver link lets them in).
//
// Whatever the moment, no frequency or level goes out with RF on after the press, and RF is off before the
// test's next send; the run stays paused, RF off, whatever is pressed meanwhile (RF by hand, the Abort
// question answered Cancel), until the Continue, which sends the held point's frequency and level before
// RF on; the test then reads that point again and runs to its end: six lines, each made of readings the
// meter took with RF on at the point's frequency and its two levels, as a test without a pause gives.
// A test stopped (the calibration button, in its pause or not; a meter's fault) says where on the status
// line, in the progress read-out and in its file, and START then runs on the calibration's table.
#include "radbench.h"

#include "model/results.h"
#include "platform/files/fileio.h"
#include "radiated/run/tablemaking.h"
#include "shell/progresswindow.h"
#include "tests/support/rowsagree.h"
#include "tests/support/saturationwatch.h"

#include <QDir>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <optional>
#include <string>

namespace tarvo::radiated::e2e {
namespace {

using testsupport::firstCommand;
using testsupport::inForceBefore;
using testsupport::isRfOffCommand;
using testsupport::isRfOnCommand;
using testsupport::isSettingCommand;
using Moment = testsupport::SaturationMoment;

// The six points of the sweep, and the one the operator meets.
const double kPoints[] = {80, 84, 88.2, 92.61, 97.2405, 100};
constexpr int kPointCount = 6;
constexpr int kMet = 2;  // 88.2 MHz
const QString kMeter2 = QStringLiteral("TarvoM42Pair");
// The status line of a pause.
const QString kPausedStatus = QStringLiteral("S T O P P E D    (pause)");

// What the operator does in the pause.
enum class InPause {
    Continue,        // leaves it a while, then Continue
    ByHand,          // RF switched on by hand and the level stepped up twice, then Continue
    AbortCancelled,  // Start Test, whose "Sure you want to FINISH?" is answered Cancel, then Continue
    Stop,            // the calibration button: the test ends there
};
const char* const kInPauseNames[] = {"Continue", "ByHand", "AbortCancelled", "Stop"};

struct PauseCase {
    Moment moment;
    InPause inPause = InPause::Continue;
};

class SaturationBench : public RadBench {
protected:
    QString benchText() const override { return LinearBench + QStringLiteral("[radiated]\nspread = 0\n"); }

    void TearDown() override {
        watch_.reset();
        RadBench::TearDown();
    }

    QString saturationFile() const { return path(QStringLiteral("Temp/Saturation Test.txt")); }

    // The operator's calibration with its saturation test, the test watched from within once the window is
    // open: `press` once at `moment` of the point kMet (of the test's start for BeforeRfOn).
    void startCalibration(Moment moment, std::function<void()> press) {
        prepareCalibration();
        watch_.emplace(*bench, kMeter2, saturationFile(), kMet, kPoints[kMet], moment, std::move(press));
        click(QStringLiteral("cmdMakeExec"));
    }
    // The calibration with its saturation test set up in the window, not started.
    void prepareCalibration() {
        RadSetup r;
        r.stop = 100;
        r.stepPercent = 5;
        r.positions = 4;
        r.saturationTest = true;
        writeSettings(r);
        open();
        chooseBench(true);
        openCalibrationPanel();
        setText(QStringLiteral("tbMakeFile"), QStringLiteral("SATP"));
    }
    bool pressed() const { return watch_ && watch_->pressed(); }
    qsizetype pressedAt() const { return watch_ ? watch_->pressedAt() : -1; }
    qint64 pressedAtMs() const { return watch_ ? watch_->pressedAtMs() : -1; }

    int meterReadings() const { return int(bench->meterReadings(kMeter2).size()); }
    QList<testsupport::SaturationLine> rowsWritten() const { return testsupport::saturationLines(saturationFile()); }

    // ---- what the test did ---------------------------------------------------------------------------------
    // The level of point `i` the test sends first: the table's level, at the calibration level.
    double levelOf(int i) const {
        model::RadTable table;
        if (!model::readRadTableFile(path(QStringLiteral("Calibrations/SATP.FAC")), table)) return NAN;
        return (table.Words[std::size_t(i)] + CalToTestLevelTenths) / 10.0;
    }
    // Every line of the test is its point's, once, in order, and made of readings the meter took with RF on
    // at the point's frequency and level (Pc) and 5.1 dB under it (Pt): the line of a test without a pause.
    ::testing::AssertionResult linesReadWithRfOn(const QList<testsupport::SaturationLine>& rows, int expected) const {
        if (rows.size() != expected) return ::testing::AssertionFailure() << rows.size() << " lines";
        const QList<testbench::BenchReading> readings = bench->meterReadings(kMeter2);
        const auto readThere = [&readings](double mhz, double dbm, double value) {
            for (const testbench::BenchReading& r : readings) {
                if (!r.generator.hasSignal() || std::abs(r.generator.freqMhz - mhz) > 0.001 ||
                    std::abs(r.generator.levelDbm - dbm) > 0.051)
                    continue;
                const std::optional<double> dbmRead = testsupport::replyPiece(r.reply, 0, testsupport::ReplyAs::Dbm);
                if (dbmRead && std::abs(*dbmRead - value) < 0.0051) return true;
            }
            return false;
        };
        for (int i = 0; i < rows.size(); ++i) {
            const testsupport::SaturationLine& row = rows[i];
            const double level = levelOf(i);
            if (std::abs(row.freq - kPoints[i]) > 0.006)
                return ::testing::AssertionFailure() << "line " << i << " at " << row.freq << " MHz";
            if (!readThere(kPoints[i], level, row.pc))
                return ::testing::AssertionFailure()
                       << row.freq << " MHz: Pc " << row.pc << " not read at " << level << " dBm with RF on";
            if (!readThere(kPoints[i], level - 5.1, row.pt))
                return ::testing::AssertionFailure()
                       << row.freq << " MHz: Pt " << row.pt << " not read at " << level - 5.1 << " dBm with RF on";
        }
        return ::testing::AssertionSuccess();
    }
    QString stoppedLine() const { return testsupport::saturationStopLine(saturationFile()); }
    // START runs a test on the calibration's table: its question names it, the test runs to its end.
    void startRunsOnTheTable() {
        EXPECT_EQ(store().RadSettings.TableName.trimmed(), "SATP");
        const qsizetype before = messages().size();
        const int rfOnsBefore = int(generatorCommands().filter(QStringLiteral("#SRFO ON")).size());
        startKeepingTable();
        ASSERT_TRUE(runUntilIdle());
        const QStringList said = messages().mid(before);
        EXPECT_TRUE(said.filter(QStringLiteral("No Calibration Table selected")).isEmpty())
            << said.join('|').toStdString();
        EXPECT_EQ(said.filter(QStringLiteral("Selected Calibration Table is \"SATP\"")).size(), 1)
            << said.join('|').toStdString();
        EXPECT_EQ(said.last(), "Test Finished") << said.join('|').toStdString();
        EXPECT_GT(generatorCommands().filter(QStringLiteral("#SRFO ON")).size(), rfOnsBefore) << "no test ran";
    }
    std::string boxes() const { return messages().join('|').toStdString(); }

private:
    std::optional<testsupport::SaturationWatch> watch_;
};

class SaturationPaused : public SaturationBench, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(SaturationPaused, TakesRfOffBeforeTheNextSendAndGoesOnFromThePointHeld) {
    const PauseCase& c = GetParam();
    // the point the pause holds: the test's first at its start, else the point met
    const int held = c.moment == Moment::BeforeRfOn ? 0 : kMet;
    const bool rfOnAtPress = c.moment != Moment::BeforeRfOn;
    // the operator in the pause, once it is taken whole and left alone three seconds
    struct InThePause {
        qint64 atMs = -1;
        std::optional<testbench::GeneratorState> generator, afterAWhile;
        QString status, pauseButton, progressWindow;
        bool pausedAfterAct = false;
        qsizetype handAt = -1, continuedAt = -1;
    } in;
    QTimer hand;
    hand.setInterval(0);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (phase() != RunPhase::Paused || !isSet(store().TestPaused)) return;
        if (in.atMs < 0) {
            in.atMs = clock.nowMs();
            in.generator = bench->generatorState();
            in.status = caption(QStringLiteral("lbStatus"), 1);
            in.pauseButton = caption(QStringLiteral("cmdMakePause"));
            if (shell::ProgressWindow* open = shell::openWaitingUi()) in.progressWindow = open->labelText();
            return;
        }
        if (clock.nowMs() < in.atMs + 3000) return;
        hand.stop();
        in.afterAWhile = bench->generatorState();
        in.handAt = commandCount();
        switch (c.inPause) {
            case InPause::Continue: break;
            case InPause::ByHand:
                window->check(QStringLiteral("cmdRF"))->setValue(1);
                click(QStringLiteral("cmdRF"));
                click(QStringLiteral("cmdLevelSpinUp"));
                click(QStringLiteral("cmdLevelSpinUp"));
                break;
            case InPause::AbortCancelled:
                dialogs.whenText(QStringLiteral("Sure you want")).answer(vbCancel);
                click(QStringLiteral("cmdExec"));
                break;
            case InPause::Stop: click(QStringLiteral("cmdMakeExec")); return;
        }
        in.pausedAfterAct = phase() == RunPhase::Paused && !bench->generatorState()->rfOn;
        if (c.inPause == InPause::ByHand) in.pausedAfterAct = phase() == RunPhase::Paused;
        in.continuedAt = commandCount();
        click(QStringLiteral("cmdMakePause"));
    });
    startCalibration(c.moment, [&] {
        click(QStringLiteral("cmdMakePause"));
        hand.start();
    });
    ASSERT_TRUE(runUntilIdle());
    ASSERT_TRUE(pressed()) << "the moment never came: " << boxes();
    ASSERT_GE(in.atMs, 0) << "the Pause was never taken: " << boxes();

    const QStringList sent = generatorCommands();
    const std::string shown = sent.mid(pressedAt() - 2, 12).join(' ').toStdString();
    // RF off before the test's next send: nothing but RF off after the press, and the pause taken within the
    // rest of the reading under way (two polls half a second apart) and the RF off
    const qsizetype off = firstCommand(sent, pressedAt(), isRfOffCommand);
    ASSERT_GE(off, 0) << shown;
    if (rfOnAtPress) {
        EXPECT_EQ(firstCommand(sent, pressedAt(), isSettingCommand), off)
            << "a frequency or level with RF on: " << shown;
    }
    EXPECT_LE(in.atMs - pressedAtMs(), 2000) << "RF off long after the press";
    // the pause: RF off at the generator, the status and the button say so, and it lasts
    ASSERT_TRUE(in.generator && in.afterAWhile);
    EXPECT_FALSE(in.generator->rfOn);
    EXPECT_FALSE(in.afterAWhile->rfOn) << "the pause left by itself";
    EXPECT_TRUE(in.status.contains(kPausedStatus)) << in.status.toStdString();
    EXPECT_EQ(in.pauseButton, "Continue");
    EXPECT_EQ(in.progressWindow, QStringLiteral("Paused @ %1 MHz").arg(kPoints[held], 0, 'f', 3));
    const qsizetype rfOnInPause = firstCommand(sent.mid(0, in.handAt), pressedAt(), isRfOnCommand);
    EXPECT_LT(rfOnInPause, 0) << "RF on in the pause: "
                              << sent.mid(pressedAt(), in.handAt - pressedAt()).join(' ').toStdString();

    if (c.inPause == InPause::Stop) {
        // stopped in the pause: RF never on again, and the test says where it stopped
        EXPECT_LT(firstCommand(sent, pressedAt(), isRfOnCommand), 0) << sent.mid(pressedAt()).join(' ').toStdString();
        EXPECT_FALSE(bench->generatorState()->rfOn);
        EXPECT_TRUE(linesReadWithRfOn(rowsWritten(), held));
        const QString at = QStringLiteral("%1 MHz").arg(kPoints[held], 0, 'f', 3);
        EXPECT_EQ(caption(QStringLiteral("lbStatus"), 1).trimmed(),
                  QStringLiteral("SATURATION TEST aborted by the operator at ") + at);
        EXPECT_EQ(stoppedLine(), QStringLiteral("Saturation test aborted by the operator at ") + at +
                                     QStringLiteral(". Not tested: ") + at + QStringLiteral(" to 100.000 MHz."));
        EXPECT_TRUE(caption(QStringLiteral("lbProgress"))
                        .startsWith(QStringLiteral("Saturation test, point %1 of 6 ").arg(held)))
            << caption(QStringLiteral("lbProgress")).toStdString();
        EXPECT_EQ(count(QStringLiteral("Amplifer not suitable")), 0);
        EXPECT_EQ(caption(QStringLiteral("cmdMakePause")), "Pause");
        startRunsOnTheTable();
        return;
    }
    EXPECT_TRUE(in.pausedAfterAct) << "the pause did not hold through the operator's act";
    // the continue: the held point's frequency and level, then RF on
    const qsizetype on = firstCommand(sent, in.continuedAt, isRfOnCommand);
    ASSERT_GT(on, in.continuedAt) << "RF never on again";
    const auto [mhz, dbm] = inForceBefore(sent, on);
    EXPECT_NEAR(mhz, kPoints[held], 0.001) << sent.mid(in.continuedAt, on - in.continuedAt + 1).join(' ').toStdString();
    EXPECT_NEAR(dbm, levelOf(held), 0.051) << sent.mid(in.continuedAt, on - in.continuedAt + 1).join(' ').toStdString();
    // ... and the test of a test without a pause
    EXPECT_TRUE(linesReadWithRfOn(rowsWritten(), kPointCount));
    EXPECT_TRUE(stoppedLine().isEmpty()) << stoppedLine().toStdString();
    EXPECT_TRUE(caption(QStringLiteral("lbStatus"), 1).startsWith(QStringLiteral("   END SATURATION TEST ")))
        << caption(QStringLiteral("lbStatus"), 1).toStdString();
    EXPECT_TRUE(caption(QStringLiteral("lbProgress")).startsWith(QStringLiteral("Saturation test, point 6 of 6 ")))
        << caption(QStringLiteral("lbProgress")).toStdString();
    EXPECT_EQ(count(QStringLiteral("Amplifer not suitable")), 0);
    EXPECT_EQ(sizeOf(QStringLiteral("Calibrations/SATP.FAC")), 3503);
    EXPECT_TRUE(rfLastOff());
}

std::string pauseCaseName(const ::testing::TestParamInfo<PauseCase>& info) {
    return std::string(testsupport::saturationMomentName(info.param.moment)) + kInPauseNames[int(info.param.inPause)];
}

INSTANTIATE_TEST_SUITE_P(Moments, SaturationPaused,
                         ::testing::Values(PauseCase{Moment::BeforeRfOn}, PauseCase{Moment::AfterFrequency},
                                           PauseCase{Moment::AskingFirstLevel}, PauseCase{Moment::AfterFirstLevel},
                                           PauseCase{Moment::AfterFirstReading}, PauseCase{Moment::AskingSecondLevel},
                                           PauseCase{Moment::AfterSecondLevel}, PauseCase{Moment::BetweenPoints},
                                           PauseCase{Moment::AfterFirstReading, InPause::ByHand},
                                           PauseCase{Moment::AfterSecondLevel, InPause::AbortCancelled},
                                           PauseCase{Moment::AfterFirstReading, InPause::Stop}),
                         pauseCaseName);

// Start Test pressed while the test reads a point: "Sure you want to FINISH?" is asked with RF off (the test's
// own pause) and, answered Cancel, the point held gets its frequency and level back before RF on and is read
// again from its start: no line holds a reading taken across the RF off.
using SaturationAsked = SaturationBench;

TEST_F(SaturationAsked, ToFinishAndDecliningReadsThePointHeldAgain) {
    std::optional<testbench::GeneratorState> atQuestion;
    dialogs.whenText(QStringLiteral("Sure you want")).answer(vbCancel).whileOpen([&] {
        atQuestion = bench->generatorState();
    });
    startCalibration(Moment::AfterFirstReading, [&] { click(QStringLiteral("cmdExec")); });
    ASSERT_TRUE(runUntilIdle());
    ASSERT_TRUE(pressed()) << "the moment never came: " << boxes();
    ASSERT_TRUE(atQuestion) << "no question: " << boxes();
    EXPECT_FALSE(atQuestion->rfOn) << "the question asked with RF on";
    const QStringList sent = generatorCommands();
    const qsizetype off = firstCommand(sent, pressedAt(), isRfOffCommand);
    ASSERT_GE(off, 0);
    EXPECT_EQ(firstCommand(sent, pressedAt(), isSettingCommand), off)
        << sent.mid(pressedAt(), 10).join(' ').toStdString();
    const qsizetype on = firstCommand(sent, off, isRfOnCommand);
    ASSERT_GT(on, off) << "RF never on again";
    const auto [mhz, dbm] = inForceBefore(sent, on);
    EXPECT_NEAR(mhz, kPoints[kMet], 0.001);
    EXPECT_NEAR(dbm, levelOf(kMet), 0.051);
    EXPECT_TRUE(linesReadWithRfOn(rowsWritten(), kPointCount));
    EXPECT_TRUE(caption(QStringLiteral("lbStatus"), 1).startsWith(QStringLiteral("   END SATURATION TEST ")))
        << caption(QStringLiteral("lbStatus"), 1).toStdString();
    EXPECT_TRUE(rfLastOff());
}

// ---- the window's X asked within the test -------------------------------------------------------------------
// The X pressed while the test reads a point: "Are You Sure you want to EXIT ?" stands with RF off (the test's
// own pause, RF off before it is asked) however long the operator reads it; Cancel leaves the test paused
// there, RF off, until the operator's Continue, which reads the point held again from its start.
using SaturationExitAsked = SaturationBench;

TEST_F(SaturationExitAsked, StandsWithRfOffAndCancelLeavesTheTestPausedUntilItsContinue) {
    std::optional<testbench::GeneratorState> atQuestion;
    bool rfOffThroughout = true;
    qsizetype asked = -1;
    dialogs.whenText(QStringLiteral("want to EXIT")).answer(vbCancel).whileOpen([&] {
        asked = commandCount();
        atQuestion = bench->generatorState();
        // the operator reads the question a while
        const qint64 until = clock.nowMs() + 20000;
        runUntil([&] {
            rfOffThroughout = rfOffThroughout && !bench->generatorState()->rfOn;
            return clock.nowMs() >= until;
        });
    });
    qsizetype continuedAt = -1;
    QTimer hand;
    hand.setInterval(0);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (asked < 0 || phase() != RunPhase::Paused || !isSet(store().TestPaused)) return;
        hand.stop();
        EXPECT_FALSE(bench->generatorState()->rfOn) << "RF on in the pause Cancel left";
        continuedAt = commandCount();
        click(QStringLiteral("cmdMakePause"));
    });
    startCalibration(Moment::AfterFirstReading, [&] {
        window->parentWidget() ? window->parentWidget()->close() : window->close();
        hand.start();
    });
    ASSERT_TRUE(runUntilIdle());
    ASSERT_TRUE(pressed()) << "the moment never came: " << boxes();
    ASSERT_TRUE(atQuestion) << "the exit was not asked: " << boxes();
    EXPECT_FALSE(atQuestion->rfOn) << "the exit asked with RF on";
    EXPECT_TRUE(rfOffThroughout) << "RF on while the exit was asked";
    const QStringList sent = generatorCommands();
    EXPECT_EQ(firstCommand(sent, pressedAt(), isSettingCommand), firstCommand(sent, pressedAt(), isRfOffCommand))
        << "a frequency or level with RF on: " << sent.mid(pressedAt(), 8).join(' ').toStdString();
    ASSERT_GE(continuedAt, 0) << "the test was not left paused: " << boxes();
    EXPECT_LT(firstCommand(sent.mid(0, continuedAt), asked, isRfOnCommand), 0) << "RF on before the Continue";
    // the continue: the held point's frequency and level, then RF on, and the test of a test without the X
    const qsizetype on = firstCommand(sent, continuedAt, isRfOnCommand);
    ASSERT_GT(on, continuedAt) << "RF never on again";
    const auto [mhz, dbm] = inForceBefore(sent, on);
    EXPECT_NEAR(mhz, kPoints[kMet], 0.001);
    EXPECT_NEAR(dbm, levelOf(kMet), 0.051);
    EXPECT_TRUE(linesReadWithRfOn(rowsWritten(), kPointCount));
    EXPECT_TRUE(stoppedLine().isEmpty()) << stoppedLine().toStdString();
    EXPECT_TRUE(caption(QStringLiteral("lbStatus"), 1).startsWith(QStringLiteral("   END SATURATION TEST ")))
        << caption(QStringLiteral("lbStatus"), 1).toStdString();
    EXPECT_EQ(count(QStringLiteral("want to EXIT")), 1) << boxes();
    EXPECT_TRUE(rfLastOff());
}

// ---- the interlock within the test -------------------------------------------------------------------------
// The door opened during the test pauses it as it pauses every run: the question that finds the interlock open
// (before a level, or after the point's last reading) takes RF off and tells "The Interlock was activated", the
// operator shuts the door while the box stands, and the test waits paused, RF off, for the Continue, which
// reads the point again from its start. No line holds a reading taken with RF cut, nothing is filed against
// the amplifier; a test stopped in that pause (the calibration button) says the interlock stopped it.

enum class DoorOpens {
    AtThePoint,           // with the point's frequency: found by the question before its first level
    UnderTheLastReading,  // with the point's second level: RF cut under its last reading, found after it
};

struct InterlockCase {
    const char* name;
    DoorOpens door;
    bool stop;  // the calibration button in the pause; else Continue
};

class SaturationInterlock : public SaturationBench, public ::testing::WithParamInterface<InterlockCase> {};

TEST_P(SaturationInterlock, PausesTheTestAndReadsThePointAgainOrSaysItStoppedIt) {
    const InterlockCase& c = GetParam();
    dialogs.whenText(QStringLiteral("The Interlock was activated")).whileOpen([&] {
        ASSERT_TRUE(bench->set(QStringLiteral("generator.interlock-at-step"), QStringLiteral("0")));
        ASSERT_TRUE(bench->set(QStringLiteral("generator.interlock-at-level"), QStringLiteral("0")));
    });
    struct InThePause {
        qint64 atMs = -1;
        std::optional<testbench::GeneratorState> generator;
        qsizetype continuedAt = -1;
    } in;
    QTimer hand;
    hand.setInterval(0);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (phase() != RunPhase::Paused || !isSet(store().TestPaused)) return;
        if (in.atMs < 0) {
            in.atMs = clock.nowMs();
            in.generator = bench->generatorState();
        }
        if (clock.nowMs() < in.atMs + 3000) return;  // left alone a while
        hand.stop();
        in.continuedAt = commandCount();
        click(c.stop ? QStringLiteral("cmdMakeExec") : QStringLiteral("cmdMakePause"));
    });
    const bool atThePoint = c.door == DoorOpens::AtThePoint;
    startCalibration(atThePoint ? Moment::BetweenPoints : Moment::AfterFrequency, [&] {
        const QStringList sent = generatorCommands();
        const QString fault =
            atThePoint ? QStringLiteral("generator.interlock-at-step") : QStringLiteral("generator.interlock-at-level");
        const qsizetype next = atThePoint ? sent.filter(QStringLiteral("#SCFR")).size() + 1
                                          : sent.filter(QStringLiteral("#SCLV")).size() + 2;
        ASSERT_TRUE(bench->set(fault, QString::number(next)));
        hand.start();
    });
    ASSERT_TRUE(runUntilIdle());
    ASSERT_TRUE(pressed()) << "the moment never came: " << boxes();
    EXPECT_EQ(count(QStringLiteral("The Interlock was activated")), 1) << boxes();
    ASSERT_GE(in.atMs, 0) << "the test did not pause: " << boxes();
    ASSERT_TRUE(in.generator);
    EXPECT_FALSE(in.generator->rfOn);
    const QStringList sent = generatorCommands();
    EXPECT_LT(firstCommand(sent.mid(0, in.continuedAt), pressedAt(), isRfOnCommand), 0) << "RF on in the pause";
    EXPECT_EQ(count(QStringLiteral("Amplifer not suitable")), 0) << boxes();
    const QString at = QStringLiteral("%1 MHz").arg(kPoints[kMet], 0, 'f', 3);
    if (c.stop) {
        EXPECT_LT(firstCommand(sent, in.continuedAt, isRfOnCommand), 0) << "RF on after the stop";
        EXPECT_TRUE(linesReadWithRfOn(rowsWritten(), kMet));
        const QString how =
            QStringLiteral("stopped by a fault at ") + at + QStringLiteral(": The Interlock was activated");
        EXPECT_EQ(caption(QStringLiteral("lbStatus"), 1).trimmed(), QStringLiteral("SATURATION TEST ") + how);
        EXPECT_EQ(stoppedLine(), QStringLiteral("Saturation test ") + how + QStringLiteral(". Not tested: ") + at +
                                     QStringLiteral(" to 100.000 MHz."));
        EXPECT_FALSE(bench->generatorState()->rfOn);
        return;
    }
    // the continue: the point met read again, and the test of a test the door never opened in
    const qsizetype on = firstCommand(sent, in.continuedAt, isRfOnCommand);
    ASSERT_GT(on, in.continuedAt) << "RF never on again";
    const auto [mhz, dbm] = inForceBefore(sent, on);
    EXPECT_NEAR(mhz, kPoints[kMet], 0.001);
    EXPECT_NEAR(dbm, levelOf(kMet), 0.051);
    EXPECT_TRUE(linesReadWithRfOn(rowsWritten(), kPointCount));
    EXPECT_TRUE(stoppedLine().isEmpty()) << stoppedLine().toStdString();
    EXPECT_TRUE(caption(QStringLiteral("lbStatus"), 1).startsWith(QStringLiteral("   END SATURATION TEST ")))
        << caption(QStringLiteral("lbStatus"), 1).toStdString();
    EXPECT_TRUE(rfLastOff());
}

INSTANTIATE_TEST_SUITE_P(
    Doors, SaturationInterlock,
    ::testing::Values(InterlockCase{"AtThePointContinued", DoorOpens::AtThePoint, false},
                      InterlockCase{"UnderTheLastReadingContinued", DoorOpens::UnderTheLastReading, false},
                      InterlockCase{"AtThePointStopped", DoorOpens::AtThePoint, true}),
    [](const ::testing::TestParamInfo<InterlockCase>& info) { return std::string(info.param.name); });

// A calibration paused in its second position and aborted there, its table made anyway: the abort sends
// nothing but RF off, so the table made of the points measured has no saturation test (no RF on, no line).
using SaturationAfterAbort = SaturationBench;

TEST_F(SaturationAfterAbort, AnAbortedCalibrationsTableMadeAnywayRunsNone) {
    dialogs.whenText(QStringLiteral("Sure you want")).answer(vbOK);
    dialogs.whenText(QStringLiteral("Make a table anyway?")).answer(vbOK);
    prepareCalibration();
    click(QStringLiteral("cmdMakeExec"));
    // the second position's second point recorded
    ASSERT_TRUE(runUntil([&] { return model::theResults().points().size() >= std::size_t(kPointCount + 2); }))
        << boxes();
    click(QStringLiteral("cmdMakePause"));
    ASSERT_TRUE(runUntil([&] { return !bench->generatorState()->rfOn; })) << boxes();
    const qsizetype paused = generatorCommands().size();
    // pressed from the event loop, as the operator does: what the abort runs meets the run's clock
    QTimer::singleShot(0, [&] { click(QStringLiteral("cmdMakeExec")); });
    ASSERT_TRUE(runUntilIdle(10 * 60 * 1000)) << boxes();
    EXPECT_EQ(count(QStringLiteral("Make a table anyway?")), 1) << boxes();
    EXPECT_TRUE(generatorCommands().mid(paused).filter(QStringLiteral("#SRFO ON")).isEmpty())
        << generatorCommands().mid(paused).join(' ').toStdString();
    EXPECT_TRUE(rowsWritten().isEmpty()) << "a saturation test ran after the abort";
    EXPECT_TRUE(rfLastOff());
}

// ---- stopped by the operator's end of the run --------------------------------------------------------------
// A calibration whose points are all measured has finished, and each of the operator's ends met in its
// saturation test stops the test alone, where it stands, as the operator's: Start Test's "Sure you want to
// FINISH?" answered OK (the run ends once: one "Test Finished"), the window's X answered OK, running or
// paused, or the program's exit (the window, and the program, go once the table is made, RF off, the
// drivers told "EXIT"). The table and the whole report are written, and the test's file and status line
// say where it stopped.

enum class EndBy { StartTest, WindowX, ProgramExit };

struct EndCase {
    const char* name;
    bool paused;  // the operator has paused the test first
    EndBy by;
};

class SaturationEnded : public SaturationBench, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SaturationEnded, StopsTheTestAloneAndWritesTheTable) {
    const EndCase& c = GetParam();
    // the exit's question, the window's or the program's, stands with RF off
    std::optional<bool> rfOnAtExitQuestion;
    const auto atExitQuestion = [&] { rfOnAtExitQuestion = bench->generatorState()->rfOn; };
    dialogs.whenText(QStringLiteral("want to EXIT")).answer(vbOK).whileOpen(atExitQuestion);
    dialogs.whenText(QStringLiteral("exit to the Fendra")).answer(vbYes).whileOpen(atExitQuestion);
    dialogs.whenText(QStringLiteral("Sure you want")).answer(vbOK);
    QPointer<AerixMainUi> open;
    const bool closes = c.by != EndBy::StartTest;
    const auto end = [&] {
        switch (c.by) {
            case EndBy::StartTest: click(QStringLiteral("cmdExec")); break;
            case EndBy::WindowX: window->parentWidget() ? window->parentWidget()->close() : window->close(); break;
            case EndBy::ProgramExit: launcher->close(); break;
        }
    };
    QTimer hand;
    hand.setInterval(0);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (phase() != RunPhase::Paused || !isSet(store().TestPaused)) return;
        hand.stop();
        end();
    });
    startCalibration(Moment::AfterFirstLevel, [&] {
        open = window;
        if (!c.paused) return end();
        click(QStringLiteral("cmdMakePause"));
        hand.start();
    });
    if (closes) {
        // the window goes once the calibration has made its table, and with the program's exit the program
        ASSERT_TRUE(runUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return pressed() && open.isNull();
        })) << boxes();
        window = nullptr;
        EXPECT_EQ(store().GenDriverOk, 0) << "the generator's driver not told EXIT";
        EXPECT_EQ(launcher->isVisible(), c.by != EndBy::ProgramExit);
        EXPECT_EQ(count(QStringLiteral("exit to the Fendra")), c.by == EndBy::ProgramExit ? 1 : 0) << boxes();
        EXPECT_EQ(count(QStringLiteral("want to EXIT")), c.by == EndBy::WindowX ? 1 : 0) << boxes();
        EXPECT_EQ(rfOnAtExitQuestion, std::optional<bool>(false)) << "the exit asked with RF on";
    } else {
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(count(QStringLiteral("Test Finished")), 1) << "the run ended twice: " << boxes();
        EXPECT_EQ(caption(QStringLiteral("lbStatus"), 1).trimmed(),
                  QStringLiteral("SATURATION TEST aborted by the operator at 88.200 MHz"));
        EXPECT_EQ(caption(QStringLiteral("cmdMakePause")), "Pause");
        EXPECT_EQ(phase(), RunPhase::Idle);
    }
    ASSERT_TRUE(pressed()) << "the moment never came: " << boxes();
    EXPECT_TRUE(rfLastOff());
    EXPECT_LT(firstCommand(generatorCommands(), firstCommand(generatorCommands(), pressedAt(), isRfOffCommand),
                           isRfOnCommand),
              0)
        << "RF on after the end: " << generatorCommands().mid(pressedAt()).join(' ').toStdString();
    EXPECT_TRUE(linesReadWithRfOn(rowsWritten(), kMet));
    EXPECT_EQ(stoppedLine(), QStringLiteral("Saturation test aborted by the operator at 88.200 MHz. Not tested: "
                                            "88.200 MHz to 100.000 MHz."));
    EXPECT_EQ(count(QStringLiteral("Amplifer not suitable")), 0) << boxes();
    EXPECT_EQ(count(QStringLiteral("comunication error")), 0) << boxes();
    // the table, and the report of every position
    EXPECT_EQ(sizeOf(QStringLiteral("Calibrations/SATP.FAC")), 3503);
    const QStringList reports = QDir(path(QStringLiteral("Reports"))).entryList({QStringLiteral("*.WHL")});
    ASSERT_EQ(reports.size(), 1) << reports.join(' ').toStdString();
    const QString report = QString::fromLatin1(fileBytes(QStringLiteral("Reports/") + reports.first()));
    EXPECT_TRUE(report.contains(QStringLiteral("Levelling"))) << report.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ends, SaturationEnded,
                         ::testing::Values(EndCase{"StartTestAnsweredOk", false, EndBy::StartTest},
                                           EndCase{"StartTestAnsweredOkInThePause", true, EndBy::StartTest},
                                           EndCase{"WindowClosed", false, EndBy::WindowX},
                                           EndCase{"WindowClosedInThePause", true, EndBy::WindowX},
                                           EndCase{"ProgramExited", false, EndBy::ProgramExit}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// ---- stopped without a pause -----------------------------------------------------------------------------

struct StopCase {
    const char* name;
    bool byFault;      // the meter dies at its next reading; else the calibration button
    int linesWritten;  // the points read whole
    const char* how;   // "aborted by the operator"
    const char* notTestedFrom;
};

class SaturationStopped : public SaturationBench, public ::testing::WithParamInterface<StopCase> {};

TEST_P(SaturationStopped, SaysWhereItStoppedAndLeavesTheTableChosen) {
    const StopCase& c = GetParam();
    startCalibration(Moment::AfterFirstLevel, [&] {
        if (c.byFault)
            ASSERT_TRUE(bench->set(kMeter2 + QStringLiteral(".die-after"), QString::number(meterReadings())));
        else
            click(QStringLiteral("cmdMakeExec"));
    });
    ASSERT_TRUE(runUntilIdle());
    ASSERT_TRUE(pressed()) << "the moment never came: " << boxes();
    const QStringList sent = generatorCommands();
    // RF off by the test's end, never on after
    EXPECT_LT(firstCommand(sent, firstCommand(sent, pressedAt(), isRfOffCommand), isRfOnCommand), 0)
        << sent.mid(pressedAt()).join(' ').toStdString();
    EXPECT_TRUE(rfLastOff());
    EXPECT_TRUE(linesReadWithRfOn(rowsWritten(), c.linesWritten));
    const QString at = QStringLiteral("%1 MHz").arg(kPoints[kMet], 0, 'f', 3);
    const QString how = QString::fromLatin1(c.how);
    EXPECT_EQ(caption(QStringLiteral("lbStatus"), 1).trimmed(), QStringLiteral("SATURATION TEST ") + how + " at " + at);
    EXPECT_EQ(stoppedLine(), QStringLiteral("Saturation test ") + how + QStringLiteral(" at ") + at +
                                 QStringLiteral(". Not tested: ") + QString::fromLatin1(c.notTestedFrom) +
                                 QStringLiteral(" to 100.000 MHz."));
    EXPECT_TRUE(caption(QStringLiteral("lbProgress"))
                    .startsWith(QStringLiteral("Saturation test, point %1 of 6 ").arg(c.linesWritten)))
        << caption(QStringLiteral("lbProgress")).toStdString();
    EXPECT_EQ(count(QStringLiteral("Amplifer not suitable")), 0) << boxes();
    EXPECT_EQ(count(QStringLiteral("comunication error")), c.byFault ? 1 : 0) << boxes();
    EXPECT_EQ(sizeOf(QStringLiteral("Calibrations/SATP.FAC")), 3503);
    EXPECT_EQ(caption(QStringLiteral("cmdMakeExec")), "Start Cal");
    if (!c.byFault) startRunsOnTheTable();
}

INSTANTIATE_TEST_SUITE_P(Stops, SaturationStopped,
                         ::testing::Values(
                             // the point under way is read whole first
                             StopCase{"ByTheCalibrationButton", false, kMet + 1, "aborted by the operator",
                                      "92.610 MHz"},
                             // the point the meter died in is not written
                             StopCase{"ByAMetersFault", true, kMet, "stopped by a fault", "88.200 MHz"}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::radiated::e2e
