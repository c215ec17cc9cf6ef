// A conducted calibration on the simulated bench, checked against the bench's own model, and a test
// from the table it made.
#include "charts/chartstate.h"
#include "model/levellingchoices.h"
#include "model/results.h"
#include "runcore/runresults.h"
#include "tests/conducted_e2e/benchrun.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <iostream>

namespace tarvo::conducted::testing {
namespace {

using testbench::Quantity;

class CondCalibration : public CondBench {
protected:
    // A coupling path that loses more with frequency: the level needed rises along the sweep.
    CondCalibration() { benchFile = QStringLiteral("[conducted]\ninsertion-loss = 0.15:4, 230:12\n"); }
};

TEST_F(CondCalibration, TenVoltTableOverTheWholeBandThenAMethodZeroTestWithIt) {
    openOnBench();
    calibrate();
    EXPECT_TRUE(idle());
    EXPECT_EQ(caption("cmdMakeExec"), "Start Cal");
    EXPECT_TRUE(window->find("tbFreqStart")->enabled()) << "the window is unlocked";
    saveChart("conducted-calibration");

    // the table: a whole record, its kind and step type, the set-up's impedance
    EXPECT_EQ(QFileInfo(path("Calibrations/tabc_10.FCT")).size(), 3525);
    const model::CondTable t = readTable("tabc_10");
    EXPECT_EQ(t.Kind.value(), "CND");
    EXPECT_EQ(t.StepType, 1);
    EXPECT_NE(t.EnvImpedance, 0);
    EXPECT_EQ(t.StartFreq, 0.15f);
    EXPECT_EQ(t.StopFreq, 230.0f);
    EXPECT_EQ(store().CondSettings.TableName.trimmed(), "tabc_10");
    EXPECT_EQ(store().CondSettings.ModIndex, 1) << "a calibration that runs to its end leaves the test modulated";

    // every point gives 10-12.5 V at the bench's port, Lreq to Lreq + 1.94 dB. Where the previous
    // point's level no longer gives 10 V the levelling comes up from below and stops within 0.2 dB of
    // the level needed; on a flat or falling path the excess never grows.
    const testbench::BenchModel model = bench->model();
    const std::vector<float> rows = model::CalGrid{0.15f, 230, 1, true}.points();
    ASSERT_EQ(rows.size(), 739u);
    double previousRequired = -1e9, previousLevel = -1e9, previousExcess = 0;
    int fromBelow = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        qint16 flag = 0;
        const double level = model::CondUnpackTableWord(t.Levels[i], flag, -100) / 10.0;
        EXPECT_EQ(flag, 0) << i;
        const double required = *model.levelFor(Quantity::ConductedVoltage, 10, rows[i]);
        const double excess = level - required;
        EXPECT_GE(excess, -0.001) << rows[i] << " MHz";
        EXPECT_LE(excess, 1.94) << rows[i] << " MHz";
        const double volts = model.conductedVoltage(rows[i], level);
        EXPECT_GE(volts, 9.99) << rows[i] << " MHz";
        EXPECT_LE(volts, 12.51) << rows[i] << " MHz";
        if (previousLevel < required) {
            EXPECT_LE(excess, 0.2) << rows[i] << " MHz: levelled up from below";
            ++fromBelow;
        } else if (required >= previousRequired) {
            EXPECT_LE(excess, std::max(previousExcess, 0.2) + 0.001) << rows[i] << " MHz: a flat or falling path";
        }
        previousRequired = required;
        previousLevel = level;
        previousExcess = excess;
    }
    EXPECT_GT(fromBelow, 40);

    // the report's rows are the table's
    const QStringList report = reportOf("tabc_10");
    // the report's own lines, then the levelling choices the calibration ran with
    ASSERT_EQ(report.size(), 13 + 739 + model::levellingReportLines({}, true).size());
    EXPECT_EQ(report.mid(13 + 739), model::levellingReportLines({}, true));
    EXPECT_EQ(report[12], "         Freq. MHz    P.Gen.(dBm)   Forward(dBm)   Reverse(dBm)");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        qint16 flag = 0;
        const double level = model::CondUnpackTableWord(t.Levels[i], flag, -100) / 10.0;
        const QString row = report[13 + int(i)];
        EXPECT_DOUBLE_EQ(vb::Val(row.mid(0, 18)), vb::Val(vb::Format(rows[i], "###0.000"))) << i;
        EXPECT_DOUBLE_EQ(vb::Val(row.mid(18, 15)), level) << i;
    }

    // a method-0 test with the table keeps the voltage in 10-12.5 V at every dwell
    bench->simulatorCommands();
    const std::size_t before = generatorSteps().size();
    dialogs.whenText("Would you like to save this sweep?").answer(vbNo);
    startTest(0);
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    EXPECT_EQ(count("Test Finished"), 1);
    const std::vector<GeneratorStep> steps = generatorSteps();
    ASSERT_EQ(steps.size() - before, 739u);
    for (std::size_t i = before; i < steps.size(); ++i) {
        const double volts = model.conductedVoltage(steps[i].mhz, steps[i].dbm);
        EXPECT_GE(volts, 9.99) << steps[i].mhz << " MHz";
        EXPECT_LE(volts, 12.51) << steps[i].mhz << " MHz";
    }
    saveChart("conducted-method0-test");
}

// The report's forward and reverse powers of each row are the meter's readings at the row's level as the
// read-outs showed them (a tenth of a dB, with the display's coupling; the meter's own digits add a few
// thousandths).
TEST_F(CondCalibration, TheReportHoldsTheForwardAndReversePowersReadAtEachRow) {
    start = 10;
    stop = 30;
    openOnBench();
    calibrate();
    const model::CondTable t = readTable("tabc_10");
    const testbench::BenchModel model = bench->model();
    const std::vector<float> rows = model::CalGrid{10, 30, 1, true}.points();
    const QStringList report = reportOf("tabc_10");
    ASSERT_EQ(report.size(), 13 + int(rows.size()) + model::levellingReportLines({}, true).size());
    const model::DisplaySetting& d = store().CondDisplay;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        qint16 flag = 0;
        const double level = model::CondUnpackTableWord(t.Levels[i], flag, -100) / 10.0;
        const QString row = report[13 + int(i)];
        EXPECT_NEAR(vb::Val(row.mid(33, 15)), model.forwardPortDbm(rows[i], level) + d.FwdCoupling, 0.07)
            << rows[i] << " MHz: " << row.toStdString();
        EXPECT_NEAR(vb::Val(row.mid(48, 15)), model.reversePortDbm(rows[i], level) + d.RevCoupling, 0.07)
            << rows[i] << " MHz: " << row.toStdString();
    }
}

// The results file a run leaves beside its report, read back as a lab would.
model::RunResults resultsBeside(const QString& reportPath) {
    model::RunResults r;
    QFile f(model::fileBesideReport(reportPath, QStringLiteral("csv")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    QString error;
    EXPECT_TRUE(model::parseResultsCsv(f.readAll(), r, &error)) << error.toStdString();
    return r;
}

std::optional<float> readingOf(const model::ResultPoint& p, const QString& name) {
    for (const model::ResultReading& r : p.readings)
        if (r.name == name) return r.value;
    return std::nullopt;
}

// A calibration and a test from its table each leave their results beside their reports: one row per
// recorded point, at its frequency and level, with the readings the chart shows; the chart keeps the
// run's picture after its end.
TEST_F(CondCalibration, ACalibrationAndATestLeaveTheirResultsBesideTheirReports) {
    start = 10;
    stop = 30;
    openOnBench();
    testsupport::RowWatch watched(*bench);
    calibrate();
    // each row's level sent and held, RF on, when the powers it shows were read
    EXPECT_TRUE(watched.agree(meterColumns()));
    watched.clear();
    const std::vector<float> rows = model::CalGrid{10, 30, 1, true}.points();
    QDirIterator whl(path("Reports"), {"tabc_10 *.WHL"}, QDir::Files);
    ASSERT_TRUE(whl.hasNext());
    const model::RunResults cal = resultsBeside(whl.next());
    const QStringList report = reportOf("tabc_10");
    ASSERT_EQ(cal.points().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const model::ResultPoint& p = cal.points()[i];
        const QString row = report[13 + int(i)];
        EXPECT_NEAR(p.freq, rows[i], rows[i] * 1e-4) << i;
        EXPECT_NEAR(p.level, vb::Val(row.mid(18, 15)), 0.001) << i << ": the table's level";
        EXPECT_EQ(p.position, 1);
        EXPECT_EQ(p.levelling, model::LevellingOutcome::InTolerance) << i;
        EXPECT_NEAR(readingOf(p, "Forward").value_or(-999), vb::Val(row.mid(33, 15)), 0.001) << i;
        EXPECT_NEAR(readingOf(p, "Reverse").value_or(-999), vb::Val(row.mid(48, 15)), 0.001) << i;
        EXPECT_GE(readingOf(p, "Voltage").value_or(0), 9.99) << i << ": the monitor's voltage";
    }

    dialogs.whenText("Would you like to save this sweep?").answer(vbNo);
    startTest(0);
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    EXPECT_TRUE(watched.agree(meterColumns()));
    const model::RunResults test = resultsBeside(path("Reports/Conducted run.txt"));
    std::vector<model::TracePoint> drawn;
    for (const model::TracePoint& p : model::theTrace().Points)
        if (!p.isBreak()) drawn.push_back(p);
    ASSERT_EQ(drawn.size(), rows.size());
    ASSERT_EQ(test.points().size(), drawn.size()) << "one row per recorded point";
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const model::ResultPoint& p = test.points()[i];
        EXPECT_EQ(p.freq, runcore::frequencyAsSent(drawn[i].GenFreq)) << i << ": the frequency the generator was sent";
        EXPECT_EQ(p.level, drawn[i].GenLevel) << i;
        EXPECT_EQ(readingOf(p, "Forward"), drawn[i].Forward) << i;
        EXPECT_EQ(readingOf(p, "Reverse"), drawn[i].Reverse) << i;
        EXPECT_EQ(p.levelling, model::LevellingOutcome::None) << i << ": a point from the table";
    }
    // the chart still holds the run's last point
    const charts::TraceMemory& t = charts::chart().Traces;
    EXPECT_TRUE(t.LinPrevX[0] != 0 || t.LogPrevX[0] != 0) << "the chart keeps the run's traces";
}

// With "Levelling = computed" beside the settings file, the calibration computes each level from the
// measured response: it sets fewer levels than the stepped levelling and makes its table, whole, within
// a tenth of a dB of the stepped one at every point.
TEST_F(CondCalibration, AComputedCalibrationMakesTheSteppedTableWithFewerSettings) {
    openOnBench();
    calibrate();
    const model::CondTable stepped = readTable("tabc_10");
    const std::size_t steppedSettings = levelsSent().size();
    const std::vector<float> rows = model::CalGrid{0.15f, 230, 1, true}.points();

    model::LevellingChoices computed;
    computed.levelling = model::LevellingMethod::Computed;
    const QString settings = window->run().context().settingsFilePath();
    ASSERT_TRUE(model::writeLevellingChoices(model::levellingChoicesPath(settings), computed));
    dialogs.whenText("allready exists").answer(vbOK);
    click("cmdMakeExec");
    ASSERT_TRUE(runUntil([&] { return count("Calibration Finished") == 2; })) << messages().join(" / ").toStdString();
    EXPECT_EQ(window->run().context().choices().levelling, model::LevellingMethod::Computed);
    const std::size_t computedSettings = levelsSent().size() - steppedSettings;
    EXPECT_LT(computedSettings, steppedSettings) << "stepped " << steppedSettings << ", computed " << computedSettings;

    EXPECT_EQ(QFileInfo(path("Calibrations/tabc_10.FCT")).size(), 3525) << "a whole table";
    const model::CondTable made = readTable("tabc_10");
    EXPECT_EQ(made.StopFreq, 230.0f);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        qint16 flag = 0, steppedFlag = 0;
        const double level = model::CondUnpackTableWord(made.Levels[i], flag, -100) / 10.0;
        const double before = model::CondUnpackTableWord(stepped.Levels[i], steppedFlag, -100) / 10.0;
        EXPECT_NEAR(level, before, 0.1001) << rows[i] << " MHz";
    }
}

// With "Settling = confirmed" and a settle time, the first levelling tick of each step comes when the
// settle time after the step's confirmed frequency has passed, not the prescribed second.
TEST_F(CondCalibration, WithConfirmedSettlingTheFirstTickOfAStepComesAfterTheSettleTime) {
    openOnBench();
    model::LevellingChoices choices;
    choices.settling = model::SettlingMethod::Confirmed;
    choices.settleMs = 50;
    ASSERT_TRUE(
        model::writeLevellingChoices(model::levellingChoicesPath(window->run().context().settingsFilePath()), choices));
    std::map<float, int> firstInterval;  // frequency -> the interval its first tick came after
    window->onTimer("TimerProbe", [&] {
        firstInterval.emplace(store().CurFreq, window->timer(QStringLiteral("TimerProbe"))->interval());
        window->run().parts().levelling.probeTick();
    });
    calibrate();
    ASSERT_GT(firstInterval.size(), 100u);
    // the first frequency is armed by the run's start, each later one by its step
    for (auto it = std::next(firstInterval.begin()); it != firstInterval.end(); ++it)
        EXPECT_LE(it->second, 50) << "the first tick at " << it->first << " MHz";
}

// How a calibration ends, and what the window offers afterwards and after a restart of the program.
struct CalibrationEnd {
    const char* name;
    qint16 modulationBefore;
    int abortAfterPoints;  // -1: the calibration runs to its end
    qint16 modulationAfter;
    const char* tableOffered;
};

class CondCalibrationEnds : public CondBench, public ::testing::WithParamInterface<CalibrationEnd> {
protected:
    CondCalibrationEnds() {
        start = 10;
        stop = 30;
    }
    void adjust(model::TestSettings& s, model::DisplaySetting& d) override {
        CondBench::adjust(s, d);
        s.ModIndex = GetParam().modulationBefore;
        s.Depth = 80;
    }
    // The program ends and starts again: the window opens on the default files it left.
    void restart() {
        store().ExitAccepted = kTrue;
        launcher.reset();
        resetProcessState();
        setDialogService(&dialogs);
        setClock(&clock);
        driverlink::services().ownArguments = [] { return QStringList(); };
        driverlink::services().linkTimeoutMs = 3000;
        dialogs.clearRecords();
        open();
    }
    qint16 modulationShown() { return qint16(window->combo("cbModName")->listIndex()); }
};

TEST_P(CondCalibrationEnds, LeaveTheModulationAndOfferTheTableMadeAlsoAfterARestart) {
    const CalibrationEnd& c = GetParam();
    writeTable("tabc_10", -22, 10, 30);
    tableName = QStringLiteral("tabc_10");  // the table the settings name before the calibration
    openOnBench();
    window->tabStrip("SSTMain")->setTab(0);
    window->option("optTable", 1)->setValue(true);
    click("optTable", 1);
    window->textBox("tbMakeFile")->setText("abortme");
    dialogs.whenText("Calibration Finished").answer(vbOK);
    dialogs.whenText("to FINISH?").answer(vbOK);
    click("cmdMakeExec");
    ASSERT_NE(phase(), RunPhase::Idle) << messages().join(" / ").toStdString();
    EXPECT_EQ(store().CondSettings.ModIndex, 0) << "the calibration sweeps unmodulated";
    if (c.abortAfterPoints >= 0) {
        ASSERT_TRUE(runUntil([&] { return store().LastPointIndex >= c.abortAfterPoints - 1; }));
        if (c.abortAfterPoints == 0) {
            ASSERT_EQ(store().LastPointIndex, -1);
        }
        click("cmdMakeExec");
    }
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("Calibrations/%1.FCT").arg(c.tableOffered))));
    EXPECT_EQ(store().CondSettings.ModIndex, c.modulationAfter);
    EXPECT_EQ(modulationShown(), c.modulationAfter);

    restart();
    EXPECT_EQ(store().CondSettings.ModIndex, c.modulationAfter);
    EXPECT_EQ(modulationShown(), c.modulationAfter);
    EXPECT_EQ(store().CondSettings.TableName.trimmed(), c.tableOffered);
    window->tabStrip("SSTMain")->setTab(1);
    dialogs.whenText("Selected Calibration Table is").answer(vbNo);
    dialogs.whenText("Would you like to use this setting for the test?").answer(vbNo);
    click("cmdExec");
    const QString offered = QStringLiteral("Selected Calibration Table is \"%1\", would you like to change it?");
    EXPECT_EQ(count(offered.arg(c.tableOffered)), 1) << messages().join(" / ").toStdString();
    EXPECT_EQ(count("TABLE cannot be loaded"), 0) << messages().join(" / ").toStdString();
    EXPECT_NE(shell::existingInfoUi(), nullptr) << "the test goes on to its information dialog";
}

INSTANTIATE_TEST_SUITE_P(
    Bench, CondCalibrationEnds,
    ::testing::Values(CalibrationEnd{"FinishedFromOff", 0, -1, 1, "abortme"},
                      CalibrationEnd{"FinishedFromPulse", 5, -1, 1, "abortme"},
                      CalibrationEnd{"AbortedGivesTheHeldOneBack", 5, 5, 5, "abortme_Aborted"},
                      // no point measured: no table made, and the table named before is offered again
                      CalibrationEnd{"AbortedBeforeAnyPointOffersTheTableBefore", 5, 0, 5, "tabc_10"}),
    [](const ::testing::TestParamInfo<CalibrationEnd>& i) { return i.param.name; });

// The instruments chosen for a calibration and a test are those of the next start of the program, after a
// normal exit: the window's drawing, its grids and the instruments in use.
TEST_F(CondCalibration, TheChosenInstrumentsAreThoseOfTheNextProgramStart) {
    start = 10;
    stop = 12;
    openOnBench();
    calibrate();
    startTest(0);
    ASSERT_TRUE(runUntilIdle());
    dialogs.whenText("Would you like to exit to the Fendra?").answer(vbYes);
    ASSERT_TRUE(launcher->close());
    launcher.reset();
    resetProcessState();
    driverlink::services().ownArguments = [] { return QStringList(); };
    open();
    ASSERT_TRUE(model::instruments().SelGenerator);
    EXPECT_EQ(model::instruments().SelGenerator->InstrName, "BENCH Q51");
    ASSERT_TRUE(model::instruments().SelPowerMeter);
    EXPECT_EQ(model::instruments().SelPowerMeter->InstrName, "BENCH CDN METER");
    ASSERT_TRUE(model::instruments().SelDevice);
    EXPECT_EQ(model::instruments().SelDevice->InstrName, "BENCH CDN");
    EXPECT_EQ(window->label("lbGenName")->caption(), "BENCH Q51");
}

}  // namespace
}  // namespace tarvo::conducted::testing

namespace tarvo::conducted::testing {
namespace {

// Two calibrations of one table on the bench, the coupling device's loss raised by 1.5 dB at three
// frequencies between them (a damaged cable there): the second lists exactly those points, in its report
// after its own lines and in one box; a third on the bench as the second left it lists none. The
// levelling holds each point within 0.3 V of 10 V (0.26 dB), so a point's table level is the bench's.
class CondCalibrationAgainstTheLast : public CondBench {
protected:
    CondCalibrationAgainstTheLast() {
        start = 10;
        stop = 30;
        benchFile = lossCurve({});
    }
    void adjust(model::TestSettings& s, model::DisplaySetting& d) override {
        CondBench::adjust(s, d);
        s.Toller = 0.3f;
    }
    // The default loss (7 dB at 0.15 MHz to 7.2 dB at 230 MHz over log frequency), 1.5 dB more within
    // 4 kHz of each of `raised` and nowhere else (the curve is back on the default 8 kHz away, far from
    // the next point of the sweep).
    static QString lossCurve(const std::vector<float>& raised) {
        auto base = [](double f) { return 7 + 0.2 * std::log(f / 0.15) / std::log(230 / 0.15); };
        QStringList points{"0.15:7"};
        for (const float f : raised)
            for (const auto& [at, more] : {std::pair{f - 0.008, 0.0}, std::pair{f - 0.004, 1.5},
                                           std::pair{f + 0.004, 1.5}, std::pair{f + 0.008, 0.0}})
                points << QStringLiteral("%1:%2").arg(at, 0, 'f', 6).arg(base(at) + more, 0, 'f', 6);
        points << "230:7.2";
        return "[conducted]\ninsertion-loss = " + points.join(", ") + "\n";
    }
    // The operator's calibration of tabc_10, its old table overwritten; the boxes it showed.
    QStringList calibrateAgain() {
        const qsizetype before = messages().size();
        const int finished = count("Calibration Finished");
        window->tabStrip("SSTMain")->setTab(0);
        window->option("optTable", 1)->setValue(true);
        click("optTable", 1);
        dialogs.whenText("allready exists").answer(vbOK);
        dialogs.whenText("Calibration Finished").answer(vbOK);
        dialogs.whenText("points differ from the calibration").answer(vbOK);
        click("cmdMakeExec");
        EXPECT_TRUE(runUntil([&] { return count("Calibration Finished") == finished + 1 && idle(); }))
            << messages().join(" / ").toStdString();
        return messages().mid(before);
    }
    QStringList newestReport() const {
        QStringList reports;
        for (QDirIterator it(path("Reports"), {"tabc_10 *.WHL"}, QDir::Files); it.hasNext();) reports << it.next();
        reports.sort();
        return reports.isEmpty() ? QStringList() : files::readTextLines(reports.last());
    }
};

TEST_F(CondCalibrationAgainstTheLast, ACableLossRaisedAtThreeFrequenciesIsListedAndAnUnchangedBenchListsNone) {
    openOnBench();
    const QStringList first = calibrateAgain();
    EXPECT_TRUE(first.filter("from the calibration of").isEmpty()) << first.join(" / ").toStdString();
    const QStringList firstReport = newestReport();
    ASSERT_FALSE(firstReport.isEmpty());
    EXPECT_TRUE(firstReport.filter("Change against the previous calibration").isEmpty()) << "no previous table";

    const std::vector<float> rows = model::CalGrid{10, 30, 1, true}.points();
    const std::vector<float> raised = {rows[20], rows[55], rows[90]};
    {
        QFile bench(path("Var/Bench.ini"));
        ASSERT_TRUE(bench.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bench.write(lossCurve(raised).toUtf8());
    }
    const QStringList second = calibrateAgain();
    const QStringList told = second.filter("from the calibration of");
    if (qEnvironmentVariableIsSet("TARVO_SHOW_REPORT")) std::cout << newestReport().join("\n").toStdString() << "\n";
    ASSERT_EQ(told.size(), 1) << second.join(" / ").toStdString();
    EXPECT_TRUE(told[0].startsWith("3 points differ from the calibration of ")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("by more than 1 dB: check cables, amplifier and antenna"));
    for (const float f : raised) EXPECT_TRUE(told[0].contains(QString::number(f, 'f', 3) + " MHz")) << f;
    // the report: its own lines as the first calibration's, then the change, exactly the three marked
    const QStringList report = newestReport();
    const qsizetype at = report.indexOf(QRegularExpression("Change against the previous calibration of .*"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(at, firstReport.size() + 1) << "the change after the report's own lines and one empty line";
    const QStringList marked = report.mid(at).filter(QRegularExpression("\\*$"));
    ASSERT_EQ(marked.size(), 3) << report.mid(at).join("\n").toStdString();
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(marked[qsizetype(i)].trimmed().startsWith(QString::number(raised[i], 'f', 3)))
            << marked[qsizetype(i)].toStdString();
    EXPECT_EQ(report.last(), "3 points beyond 1.0 dB");
    // the tables kept in History, beside its record of calibrations
    const auto kept = [&] { return QDir(path("Calibrations/History")).entryList({"*.FCT"}, QDir::Files).size(); };
    EXPECT_EQ(kept(), 1);

    // the bench unchanged since: none
    const QStringList third = calibrateAgain();
    EXPECT_TRUE(third.filter("from the calibration of").isEmpty()) << third.join(" / ").toStdString();
    EXPECT_EQ(newestReport().last(), "0 points beyond 1.0 dB");
    EXPECT_EQ(kept(), 2);
}

}  // namespace
}  // namespace tarvo::conducted::testing
