// Faults of the bench and of the files during conducted runs, through the window: instruments that
// fail mid-sweep, a meter answering garbage in a calibration, an aborted calibration, truncated files
// and a Reports folder that cannot take the report.
#include "tests/conducted_e2e/benchrun.h"

#include "driverlink/driverlink.h"
#include "model/levellingchoices.h"
#include "platform/exchange/client.h"
#include "shell/eventlog.h"

namespace tarvo::conducted::testing {
namespace {

class CondFaults : public CondBench {
protected:
    CondFaults() {
        start = 10;
        stop = 30;
    }
    static bool serves(const char* driver) {
        exchange::Link probe;
        return probe.open(QString::fromLatin1(driver), "FORM1", 2000) == 0;
    }
    static QByteArray bytesOf(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void startCalibration() {
        window->tabStrip("SSTMain")->setTab(0);
        window->option("optTable", 1)->setValue(true);
        click("optTable", 1);
        click("cmdMakeExec");
        ASSERT_NE(phase(), RunPhase::Idle) << messages().join(" / ").toStdString();
    }
};

const QString kCommError = QStringLiteral("Instruments comunication error is occurred.\r\nTest will be aborted");

// An instrument that fails mid-sweep: one message, RF off, the run ended, the window unlocked, the
// drivers told "EXIT", and nothing more goes to the bench.
struct InstrumentFault {
    const char* name;
    const char* key;
    const char* value;
    bool generatorHearsRfOff;  // a silent generator cannot answer it
};

class CondInstrumentFaults : public CondFaults, public ::testing::WithParamInterface<InstrumentFault> {};

TEST_P(CondInstrumentFaults, EndTheRunOnceWithRfOffAndNoLaterTraffic) {
    const InstrumentFault& c = GetParam();
    openOnBench();
    startCalibration();
    ASSERT_TRUE(runUntil([&] { return store().LastPointIndex >= 20; }));
    const int commandsBefore = int(bench->simulatorCommands().size());
    ASSERT_TRUE(bench->set(QString::fromLatin1(c.key), QString::fromLatin1(c.value)));
    ASSERT_TRUE(runUntil([&] { return idle(); }, 10000000)) << messages().join(" / ").toStdString();
    // one message (a silent generator's adds that its RF off was not confirmed)
    int told = 0;
    for (const QString& m : messages()) told += m.startsWith(kCommError);
    EXPECT_EQ(told, 1) << messages().join(" / ").toStdString();
    EXPECT_EQ(messages().size(), 1) << messages().join(" / ").toStdString();
    const QStringList after = bench->simulatorCommands().mid(commandsBefore);
    EXPECT_TRUE(after.contains("#SRFO OFF*")) << "RF off was sent";
    if (c.generatorHearsRfOff) {
        EXPECT_FALSE(bench->generatorState()->rfOn);
    }
    EXPECT_EQ(caption("cmdExec"), "Start Test");
    EXPECT_EQ(caption("cmdMakeExec"), "Start Cal");
    EXPECT_TRUE(window->find("tbFreqStart")->enabled()) << "the window is unlocked";
    EXPECT_FALSE(serves("TarvoQ51")) << "the generator's driver was told EXIT";
    EXPECT_FALSE(serves("TarvoM42CdnTER")) << "the meter's driver was told EXIT (or is gone)";
    const int commandsAtEnd = int(bench->simulatorCommands().size());
    clock.advance(120000);
    DoEventsOnce();
    runUntil([] { return false; }, 60000);
    EXPECT_EQ(int(bench->simulatorCommands().size()), commandsAtEnd) << "no driver traffic after the end";
    EXPECT_FALSE(QFile::exists(path("Calibrations/tabc_10.FCT"))) << "a failed calibration makes no table";
}

INSTANTIATE_TEST_SUITE_P(Bench, CondInstrumentFaults,
                         ::testing::Values(InstrumentFault{"MeterKilled", "TarvoM42CdnTER.die-after", "1", true},
                                           InstrumentFault{"GeneratorSilent", "generator.silent-after", "1", false}),
                         [](const ::testing::TestParamInfo<InstrumentFault>& i) { return i.param.name; });

// A meter whose reply holds no reading stops the calibration at its first reading: no level is taken from
// it, RF is off before the one box, which names the meter and its reply.
TEST_F(CondFaults, MeterGarbageInACalibrationStopsItWithRfOffNamingTheMeter) {
    openOnBench();
    ASSERT_TRUE(bench->set("TarvoM42CdnTER.form", "garbage"));
    bool rfAtBox = true;
    QStringList statusesSeen;
    dialogs.whenText("gave a reading").whileOpen([&] { rfAtBox = bench->generatorState()->rfOn; });
    // every text the status line shows
    window->onChange("lbStatus", [&](int index) {
        if (index == 0) statusesSeen << caption("lbStatus", 0);
    });
    startCalibration();
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    EXPECT_TRUE(statusesSeen.contains("Unit is not correct")) << statusesSeen.join("|").toStdString();
    EXPECT_EQ(messages().filter("gave a reading"),
              QStringList{"The meter \"BENCH CDN METER\" gave a reading the calibration cannot take: \"#?*@!\"\r\n"
                          "The calibration is stopped."})
        << messages().join(" / ").toStdString();
    EXPECT_TRUE(messages().filter("Level out of RANGE").isEmpty());
    EXPECT_FALSE(rfAtBox) << "RF is off while the box is open";
    const std::vector<double> levels = levelsSent();
    ASSERT_FALSE(levels.empty());
    for (double l : levels) EXPECT_LE(l, levels.front()) << "a level above the start level";
    EXPECT_FALSE(bench->generatorState()->rfOn);
    EXPECT_EQ(caption("cmdMakeExec"), "Start Cal");
    EXPECT_FALSE(QFile::exists(path("Calibrations/tabc_10.FCT")));
}

// Garbage from the meter in a test from the table pauses the run as the interlock does: RF off, told once
// by the meter's name and its reply, the point taken back; the continue measures it again and the run
// records every point once, each with a reading the meter really gave.
TEST_F(CondFaults, MeterGarbageInATableTestPausesAndTheContinueMeasuresThePointAgain) {
    startOnBench(false);
    ASSERT_TRUE(runUntil([&] { return store().PointIndex >= 5 || idle(); }));
    ASSERT_TRUE(bench->set("TarvoM42CdnTER.form", "garbage"));
    ASSERT_TRUE(runUntil([&] { return phase() == RunPhase::Paused || idle(); }));
    ASSERT_EQ(phase(), RunPhase::Paused) << messages().join(" / ").toStdString();
    EXPECT_FALSE(bench->generatorState()->rfOn);
    const QStringList told = messages().filter("gave a reading the test cannot take");
    ASSERT_EQ(told.size(), 1) << messages().join(" / ").toStdString();
    EXPECT_TRUE(told.first().contains("\"BENCH CDN METER\"")) << told.first().toStdString();
    const std::size_t recorded = model::theTrace().Points.size();
    const float pausedAt = store().CurFreq;
    for (const model::TracePoint& p : model::theTrace().Points) EXPECT_LT(p.GenFreq, pausedAt);

    ASSERT_TRUE(bench->set("TarvoM42CdnTER.form", "normal"));
    shell::existingLogUi()->CloseLog();
    click("cmdPause");  // the continue
    EXPECT_TRUE(bench->generatorState()->rfOn);
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    EXPECT_EQ(messages().filter("gave a reading the test cannot take").size(), 1);
    const std::vector<model::TracePoint>& points = model::theTrace().Points;
    ASSERT_GT(points.size(), recorded);
    EXPECT_FLOAT_EQ(points[recorded].GenFreq, pausedAt) << "the point taken back is measured again";
    for (std::size_t i = 1; i < points.size(); ++i) EXPECT_GT(points[i].GenFreq, points[i - 1].GenFreq) << i;
}

TEST_F(CondFaults, AnAbortedCalibrationKeepsThePointsMeasured) {
    openOnBench();
    startCalibration();
    ASSERT_TRUE(runUntil([&] { return store().LastPointIndex >= 39; }));
    dialogs.whenText("to FINISH?").answer(vbOK);
    click("cmdMakeExec");
    EXPECT_TRUE(idle());
    EXPECT_FALSE(bench->generatorState()->rfOn);
    const model::CondTable t = readTable("tabc_10_Aborted");
    const std::vector<float> rows = model::CalGrid{10, 30, 1, true}.points(39);
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_FLOAT_EQ(t.StopFreq, rows.back()) << "the table ends at its last point";
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(t.Levels[std::size_t(i)], store().CondCalVectorData.Readings[0][std::size_t(i)]);
    // its rows, how it ended and what it did not calibrate, its levelling choices
    const QStringList report = reportOf("tabc_10_Aborted");
    EXPECT_EQ(report.size(), 13 + 40 + 2 + model::levellingReportLines({}, true).size());
    EXPECT_EQ(report.value(13 + 40).section(QStringLiteral(" at "), 0, 0), "Calibration aborted by the operator");
    EXPECT_TRUE(report.value(13 + 40 + 1).startsWith(QStringLiteral("Not calibrated: ")))
        << report.join("\n").toStdString();
    EXPECT_EQ(window->textBox("tbMakeFile")->text(), "tabc_10_Aborted");
    EXPECT_EQ(store().CondSettings.TableName.trimmed(), "tabc_10_Aborted");
    EXPECT_FALSE(QFile::exists(path("Calibrations/tabc_10.FCT")));
}

TEST_F(CondFaults, AnAbortBeforeTheFirstPointMakesNoTable) {
    openOnBench();
    startCalibration();
    ASSERT_EQ(store().LastPointIndex, -1);
    dialogs.whenText("to FINISH?").answer(vbOK);
    click("cmdMakeExec");
    EXPECT_TRUE(idle());
    EXPECT_FALSE(QFile::exists(path("Calibrations/tabc_10_Aborted.FCT")));
    EXPECT_TRUE(QDir(path("Reports")).entryList({"*.WHL"}).isEmpty());
}

TEST_F(CondFaults, UnwritableReportsKeepsTheTableAndNamesTheReport) {
    openOnBench();
    dialogs.whenText("Calibration Finished").answer(vbOK);
    startCalibration();
    ASSERT_TRUE(runUntil([&] { return store().PointIndex >= 1 || count("Calibration Finished") == 1; }));
    ASSERT_EQ(count("Calibration Finished"), 0) << "the calibration ended before its report's folder went";
    // while the calibration runs, a file takes the folder's place: nothing can go in it
    QDir(path("Reports")).removeRecursively();
    {
        QFile blocker(path("Reports"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(runUntil([&] { return count("Calibration Finished") == 1; }));
    EXPECT_EQ(QFileInfo(path("Calibrations/tabc_10.FCT")).size(), 3525) << "the table is saved";
    const QStringList failures = messages().filter("cannot be written");
    ASSERT_EQ(failures.size(), 1) << messages().join(" / ").toStdString();
    EXPECT_TRUE(failures.first().startsWith("The calibration report \"")) << failures.first().toStdString();
    EXPECT_TRUE(failures.first().contains("tabc_10 ") && failures.first().contains(".WHL"));
    EXPECT_TRUE(idle());
}

// A truncated file met at START: the reader's message, the start ends, the file keeps its bytes.
struct TruncatedFile {
    const char* name;
    const char* file;
    int method;
    const char* message;
};

class CondTruncatedFiles : public CondFaults, public ::testing::WithParamInterface<TruncatedFile> {};

TEST_P(CondTruncatedFiles, TellTheOperatorAndOverwriteNothing) {
    const TruncatedFile& c = GetParam();
    writeTable("tabc_10", -22, 10, 30);
    tableName = QStringLiteral("tabc_10");
    openOnBench();
    choose(4, "BENCHCP");
    const QString file = path(QString::fromLatin1(c.file));
    const bool settingsFile = file.endsWith(".TSC");
    if (settingsFile) {
        ASSERT_TRUE(QFile::copy(path("Var/CondDefault.TSC"), file));
    }
    QByteArray bytes = bytesOf(file);
    ASSERT_FALSE(bytes.isEmpty());
    bytes.truncate(bytes.size() / 2);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    if (settingsFile) {
        // the operator opens it
        dialogs.queueFile(file);
        click("mnuOpen");
        EXPECT_EQ(int(messages().filter(QString::fromLatin1(c.message)).size()), 1)
            << messages().join(" / ").toStdString();
        EXPECT_EQ(bytesOf(file), bytes) << "the file keeps its bytes";
        return;
    }
    window->tabStrip("SSTMain")->setTab(1);
    window->option("optCond", c.method)->setValue(true);
    click("optCond", c.method);
    store().TestMethod = c.method;
    dialogs.whenText("Selected Calibration Table is").answer(vbNo);
    dialogs.setDefaultAnswer(vbOK);
    click("cmdExec");
    EXPECT_EQ(int(messages().filter(QString::fromLatin1(c.message)).size()), 1) << messages().join(" / ").toStdString();
    EXPECT_EQ(bytesOf(file), bytes) << "the file keeps its bytes";
    EXPECT_NE(phase(), RunPhase::Levelling);
    EXPECT_NE(phase(), RunPhase::Dwelling);
    EXPECT_EQ(caption("cmdExec"), "Start Test");
}

INSTANTIATE_TEST_SUITE_P(Files, CondTruncatedFiles,
                         ::testing::Values(TruncatedFile{"Table", "Calibrations/tabc_10.FCT", 0,
                                                         "TABLE cannot be loaded"},
                                           TruncatedFile{"Probe", "Current Probes/benchcp.cpf", 1, "not found"},
                                           TruncatedFile{"Settings", "Var/Opened.TSC", 0, "File panel corrupt!"}),
                         [](const ::testing::TestParamInfo<TruncatedFile>& i) { return i.param.name; });

}  // namespace
}  // namespace tarvo::conducted::testing
