// Faults during a radiated calibration or test on the simulated bench: each ends with RF off (as the
// simulator logged it), one message, nothing lost and the window usable again. A field probe that dies
// during position 3 leaves the vector of positions 1-2, which the next calibration resumes; garbage
// from the probe climbs to "Level out of RANGE"; a silent generator; an abort that makes the table
// anyway; the window and the launcher closed during a test and a calibration; bad files.
#include "radbench.h"

#include "model/leveltables.h"
#include "model/testsettings.h"
#include "platform/files/fileio.h"
#include "testbench/fixture/smallfolder.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <unistd.h>

namespace tarvo::radiated::e2e {
namespace {

using Faults = RadBench;

RadSetup smallCalibration() {
    RadSetup r;
    r.stop = 84;  // five points
    r.positions = 4;
    return r;
}

QString gridCell(AerixMainUi& w, int row, int column) {
    auto* g = w.grid(QStringLiteral("gridMakeTable"), 0);
    return g && row < g->rows() && column < g->cols() ? g->textMatrix(row, column).trimmed() : QString();
}

// A grid cell holding a measured value (not empty, not "-----").
bool hasValue(const QString& cell) {
    bool ok = false;
    cell.toDouble(&ok);
    return ok;
}

// The window is idle and usable: the start buttons read as idle and are enabled, nothing locked.
void expectIdleWindow(AerixMainUi& w) {
    EXPECT_EQ(w.run().phase(), RunPhase::Idle);
    EXPECT_EQ(w.find(QStringLiteral("cmdExec"))->caption(), "Start Test");
    EXPECT_EQ(w.find(QStringLiteral("cmdMakeExec"))->caption(), "Start Cal");
    EXPECT_TRUE(w.find(QStringLiteral("cmdExec"))->enabled());
    EXPECT_TRUE(isSet(store().ControlsEnabled));
    EXPECT_FALSE(isSet(store().SweepActive));
    for (const char* t : {"TimerDwell", "TimerProbe", "TimerContinue", "TimerStart"})
        EXPECT_FALSE(w.timer(QLatin1String(t))->enabled()) << t;
}

TEST_F(Faults, ProbeDiesAtPositionThreeAndTheNextCalibrationResumesThere) {
    writeSettings(smallCalibration());
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("DIES"));
    atMove = [this](int position) {
        if (position == 3)
            bench->set(QStringLiteral("TarvoHx75.die-after"),
                       QString::number(readingsSinceStart(QStringLiteral("TarvoHx75")) + 4));
    };
    bool rfOffAtError = false;
    dialogs.whenText(QStringLiteral("Instruments comunication error is occurred.")).answer(vbOK).whileOpen([&] {
        rfOffAtError = rfLastOff();
    });
    dialogs.whenText(QStringLiteral("Make a table anyway?")).answer(vbCancel).times(1);
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count(QStringLiteral("Instruments comunication error is occurred.")), 1)
        << messages().join('\n').toStdString();
    EXPECT_TRUE(rfOffAtError);
    EXPECT_FALSE(exists(QStringLiteral("Calibrations/DIES.FAC")));
    model::RadCalVector v;
    model::RadCalLevels l;
    ASSERT_NE(model::RadLoadCalVector(path(QStringLiteral("Temp/OLDVECT.OVT")), v, l), 0);
    EXPECT_EQ(v.PositionsDone, 2);
    expectIdleWindow(*window);

    // the probe comes back; the next calibration offers the unfinished table and goes on at position 3
    bench->set(QStringLiteral("TarvoHx75.die-after"), QStringLiteral("-1"));
    moves.clear();
    dialogs.whenText(QStringLiteral("AN UNFINISHED TABLE has been FOUND:")).answer(vbYes);
    int cellsAtResume = 0;
    atMove = [&](int position) {
        if (position != 3 || cellsAtResume != 0) return;
        for (int row = 1; row <= 5; ++row)
            for (int col = 1; col <= 2; ++col) cellsAtResume += hasValue(gridCell(*window, row, col)) ? 1 : 0;
        EXPECT_FALSE(hasValue(gridCell(*window, 1, 3)));
    };
    click(QStringLiteral("cmdMakeExec"));
    EXPECT_EQ(count(QStringLiteral("AN UNFINISHED TABLE has been FOUND:")), 1);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_FALSE(moves.isEmpty());
    EXPECT_EQ(moves.first().position, 3);
    EXPECT_EQ(cellsAtResume, 10);  // the five points of positions 1 and 2
    EXPECT_EQ(sizeOf(QStringLiteral("Calibrations/DIES.FAC")), 3503);
    EXPECT_FALSE(exists(QStringLiteral("Temp/OLDVECT.OVT")));
    expectIdleWindow(*window);
}

// A probe whose reply holds no field stops the calibration at its first reading: no level is taken from
// it (the levelling never climbs on it), RF is off before the one box, which names the probe and its
// reply, and no table is made.
TEST_F(Faults, GarbageFromTheProbeStopsTheCalibrationNamingTheProbe) {
    writeSettings(smallCalibration());
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("GARBAGE"));
    bench->set(QStringLiteral("TarvoHx75.form"), QStringLiteral("garbage"));
    bool rfOffAtBox = false;
    dialogs.whenText(QStringLiteral("gave a reading")).whileOpen([&] { rfOffAtBox = rfLastOff(); });
    dialogs.whenText(QStringLiteral("Make a table anyway?")).answer(vbCancel);
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count(QStringLiteral("The meter \"BENCH FIELD PROBE\" gave a reading the calibration cannot take: "
                                   "\"#?*@!\"\r\nThe calibration is stopped.")),
              1)
        << messages().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("Level out of RANGE")), 0);
    EXPECT_TRUE(rfOffAtBox);
    // nothing above the start level went out
    QList<double> levels;
    for (const QString& c : generatorCommands())
        if (c.startsWith(QLatin1String("#SCLV "))) levels << c.mid(6).section(QLatin1Char(' '), 0, 0).toDouble();
    ASSERT_FALSE(levels.isEmpty());
    for (double l : levels) EXPECT_LE(l, levels.first()) << "a level above the start level";
    EXPECT_FALSE(exists(QStringLiteral("Calibrations/GARBAGE.FAC")));
    expectIdleWindow(*window);
}

TEST_F(Faults, SilentGeneratorEndsTheTestWithOneMessage) {
    RadSetup r;
    r.tableStandard = false;
    r.stop = 100;
    writeSettings(r);
    open();
    chooseBench(false);
    click(QStringLiteral("cmdExec"));
    infoDone();
    ASSERT_TRUE(runUntil([this] { return store().PointIndex >= 3; }));
    bench->set(QStringLiteral("generator.silent"), QStringLiteral("yes"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count(QStringLiteral("Instruments comunication error is occurred.")), 1)
        << messages().join('\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("Test Finished")), 1);
    expectIdleWindow(*window);
    EXPECT_EQ(store().GenDriverOk, 0);
}

// The generator falls silent while a point dwells and the operator asks for a pause: the pause's RF off
// fails and ends the test with one message, and the pause goes no further: the window is ready for the
// next start, not left paused.
TEST_F(Faults, APauseWhoseRfOffFailsEndsTheTestReadyForTheNextStart) {
    RadSetup r;
    r.tableStandard = false;
    r.stop = 100;
    writeSettings(r);
    open();
    chooseBench(false);
    click(QStringLiteral("cmdExec"));
    infoDone();
    // a point levelled and dwelling: the generator hears nothing more before the pause at the dwell's end
    ASSERT_TRUE(runUntil([this] {
        return store().PointIndex >= 2 && phase() == RunPhase::Dwelling &&
               window->timer(QStringLiteral("TimerDwell"))->enabled();
    }));
    bench->set(QStringLiteral("generator.silent"), QStringLiteral("yes"));
    click(QStringLiteral("cmdPause"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count(QStringLiteral("Instruments comunication error is occurred.")), 1)
        << messages().join('\n').toStdString();
    expectIdleWindow(*window);
    EXPECT_FALSE(isSet(store().TestPaused));
    EXPECT_EQ(window->find(QStringLiteral("cmdPause"))->caption(), "Pause");
}

TEST_F(Faults, AbortDuringPositionTwoMakesTheTableAnyway) {
    writeSettings(smallCalibration());
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("ABORTED"));
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runToPosition(2));
    bool rfOffAtQuestion = false;
    dialogs.whenText(QStringLiteral("Sure you want ")).answer(vbOK).whileOpen([&] { rfOffAtQuestion = rfLastOff(); });
    dialogs.whenText(QStringLiteral("Make a table anyway?")).answer(vbOK);
    click(QStringLiteral("cmdMakeExec"));
    EXPECT_TRUE(rfOffAtQuestion);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(sizeOf(QStringLiteral("Calibrations/ABORTED_Aborted.FAC")), 3503);  // kept under its own name
    EXPECT_EQ(sizeOf(QStringLiteral("Temp/tab_10.VEC")), 57861);
    // the position under way and every one after it are copies of position 1
    model::RadCalVector v;
    model::RadCalLevels l;
    ASSERT_NE(model::RadLoadCalVector(path(QStringLiteral("Temp/tab_10.VEC")), v, l), 0);
    for (int p = 1; p < 16; ++p) EXPECT_EQ(v.Readings[std::size_t(p)][0], v.Readings[0][0]) << p;
    EXPECT_TRUE(rfLastOff());
    expectIdleWindow(*window);
}

TEST_F(Faults, AbortDuringPositionOneKeepsThePointsNotMeasuredEmpty) {
    RadSetup r = smallCalibration();
    r.stop = 90;  // 13 points
    writeSettings(r);
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("PARTONE"));
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntil([this] { return store().PointIndex >= 4 && phase() == RunPhase::Levelling; }));
    const int measured = run().state().FirstPositionPoints;
    ASSERT_GE(measured, 3);
    dialogs.whenText(QStringLiteral("Make a table anyway?")).answer(vbOK);
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    model::RadTable table;
    ASSERT_TRUE(model::readRadTableFile(path(QStringLiteral("Calibrations/PARTONE_Aborted.FAC")), table));
    for (int i = 0; i < 13; ++i) {
        if (i < measured)
            EXPECT_GT(table.Words[std::size_t(i)], -1000) << i;  // a level the bench needed
        else
            EXPECT_EQ(table.Words[std::size_t(i)], model::TableWordEmpty) << i;  // never measured
    }
}

TEST_F(Faults, AbortBeforeAnyPointMakesNoTable) {
    writeSettings(smallCalibration());
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("NOPOINT"));
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_EQ(run().state().FirstPositionPoints, 0);
    dialogs.whenText(QStringLiteral("Make a table anyway?")).answer(vbOK);
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    // nothing measured: no table to ask for
    EXPECT_EQ(count(QStringLiteral("Make a table anyway?")), 0);
    EXPECT_FALSE(exists(QStringLiteral("Calibrations/NOPOINT.FAC")));
    EXPECT_FALSE(exists(QStringLiteral("Calibrations/NOPOINT_Aborted.FAC")));
    EXPECT_TRUE(rfLastOff());
    expectIdleWindow(*window);
}

// ---- closing mid-run ---------------------------------------------------------------------------------

struct CloseCase {
    const char* name;
    bool calibration;
    bool launcher;  // the launcher is closed, else the radiated window
};

class CloseMidRun : public RadBench, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseMidRun, RfGoesOffBeforeTheDriversExit) {
    const CloseCase& c = GetParam();
    RadSetup r = smallCalibration();
    r.stop = 100;
    r.tableStandard = !c.calibration ? false : true;
    writeSettings(r);
    open();
    chooseBench(false);
    if (c.calibration) {
        openCalibrationPanel();
        setText(QStringLiteral("tbMakeFile"), QStringLiteral("CLOSED"));
        click(QStringLiteral("cmdMakeExec"));
        ASSERT_TRUE(runToPosition(2));
    } else {
        click(QStringLiteral("cmdExec"));
        infoDone();
        ASSERT_TRUE(runUntil([this] { return store().PointIndex >= 3 && phase() == RunPhase::Dwelling; }));
    }
    ASSERT_FALSE(rfLastOff());
    dialogs.whenText(QStringLiteral("exit to the Fendra")).answer(vbYes);
    dialogs.whenText(QStringLiteral("want to EXIT")).answer(vbOK);
    const QStringList before = generatorCommands();
    if (c.launcher) {
        launcher->close();
    } else {
        window->parentWidget() ? window->parentWidget()->close() : window->close();
    }
    QApplication::processEvents();
    // RF went off (acknowledged) and then the drivers were told "EXIT": they have ended
    EXPECT_TRUE(rfLastOff());
    EXPECT_GT(generatorCommands().size(), before.size());
    EXPECT_EQ(bench->meterLog(QStringLiteral("TarvoHx75")).last().value(0), "EXIT");
    EXPECT_EQ(store().GenDriverOk, 0);
    EXPECT_EQ(store().MeterDriverOk, 0);
    runUntil([] { return false; }, 5000);  // no timer of the run is left to tick
    EXPECT_TRUE(rfLastOff());
    if (c.calibration) {
        // the vector is as after the last finished position
        model::RadCalVector v;
        model::RadCalLevels l;
        ASSERT_NE(model::RadLoadCalVector(path(QStringLiteral("Temp/OLDVECT.OVT")), v, l), 0);
        EXPECT_EQ(v.PositionsDone, 1);
        EXPECT_EQ(v.Readings[1][0], 0);  // nothing of position 2 was saved
        EXPECT_FALSE(exists(QStringLiteral("Calibrations/CLOSED.FAC")));
    }
}

INSTANTIATE_TEST_SUITE_P(Exits, CloseMidRun,
                         ::testing::Values(CloseCase{"WindowMidTest", false, false},
                                           CloseCase{"WindowMidCalibration", true, false},
                                           CloseCase{"LauncherMidTest", false, true},
                                           CloseCase{"LauncherMidCalibration", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- bad files -----------------------------------------------------------------------------------

TEST_F(Faults, SettingsFileOneByteShortIsRefusedAndChangesNothing) {
    writeSettings(smallCalibration());
    open();
    const model::TestSettings before = store().RadSettings;
    QFile f(path(QStringLiteral("Var/Short.tst")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1864, '\0'));
    f.close();
    dialogs.queueFile(path(QStringLiteral("Var/Short.tst")));
    window->menu(QStringLiteral("mnuFileChilds"), 0)->click();
    QApplication::processEvents();
    EXPECT_EQ(count(QStringLiteral("File panel corrupt!")), 1) << messages().join('\n').toStdString();
    EXPECT_EQ(store().RadSettings, before);
}

TEST_F(Faults, TruncatedResumeVectorIsToldAndANewTableStarts) {
    writeSettings(smallCalibration());
    QFile f(path(QStringLiteral("Temp/OLDVECT.OVT")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1000, '\1'));
    f.close();
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("FRESH"));
    click(QStringLiteral("cmdMakeExec"));
    // told once, naming the file
    const QString told = QStringLiteral("Cannot LOAD OLD Vector File ") + path(QStringLiteral("Temp/OLDVECT.OVT"));
    EXPECT_EQ(count(told), 1) << messages().join('\n').toStdString();
    ASSERT_GE(messages().indexOf(told), 0);
    EXPECT_EQ(dialogs.recordsOf(QStringLiteral("MsgBox")).at(messages().indexOf(told)).title, "MAKE TABLE");
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(moves.first().position, 1);
    EXPECT_EQ(sizeOf(QStringLiteral("Calibrations/FRESH.FAC")), 3503);
}

TEST_F(Faults, TruncatedTableStopsTheTestBeforeItStarts) {
    RadSetup r = smallCalibration();
    r.tableName = QStringLiteral("SHORT");
    writeSettings(r);
    QFile f(path(QStringLiteral("Calibrations/SHORT.FAC")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(3000, '\0'));
    f.close();
    open();
    chooseBench(true);
    EXPECT_EQ(count(QStringLiteral("TABLE cannot be loaded")), 1);  // the window's own look at it
    dialogs.clearRecords();
    dialogs.whenText(QStringLiteral("would you like to change it?")).answer(vbNo);
    click(QStringLiteral("cmdExec"));
    EXPECT_EQ(count(QStringLiteral("TABLE cannot be loaded")), 1) << messages().join('|').toStdString();
    EXPECT_EQ(shell::existingInfoUi() ? shell::existingInfoUi()->isVisible() : false, false);
    EXPECT_TRUE(generatorCommands().filter(QStringLiteral("#SRFO ON")).isEmpty());
    expectIdleWindow(*window);
    EXPECT_EQ(sizeOf(QStringLiteral("Calibrations/SHORT.FAC")), 3000);
}

TEST_F(Faults, ReadOnlyReportsFolderWritesNoTableAndKeepsTheVector) {
    writeSettings(smallCalibration());
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("NOREPORT"));
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runToPosition(1));
    // Reports stops taking a file while the calibration runs: read-only, or (for a user who may write
    // anywhere) a file in its place
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_TRUE(QDir(path(QStringLiteral("Reports"))).removeRecursively());
        QFile blocker(path(QStringLiteral("Reports")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    } else {
        ASSERT_TRUE(
            QFile::setPermissions(path(QStringLiteral("Reports")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    ASSERT_TRUE(runUntilIdle());
    if (!root)
        QFile::setPermissions(path(QStringLiteral("Reports")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString failure = root ? QStringLiteral("Path not found  -  76") : QStringLiteral("Permission denied  -  70");
    EXPECT_EQ(count(failure), 1) << messages().join('|').toStdString();
    EXPECT_FALSE(exists(QStringLiteral("Calibrations/NOREPORT.FAC")));
    EXPECT_EQ(sizeOf(QStringLiteral("Temp/tab_10.VEC")), 57861);
    expectIdleWindow(*window);
}

}  // namespace
}  // namespace tarvo::radiated::e2e

namespace tarvo::radiated::e2e {
namespace {

using testbench::folderBytes;

// A calibration whose table cannot be written (Calibrations filled up, or turned read-only, while it runs):
// the one message names the table with its path and says it was not saved; the old tables and the vector
// stay as they were.
class TableNotWritable : public RadBench, public ::testing::WithParamInterface<testbench::SmallFolder::Kind> {};

TEST_P(TableNotWritable, IsToldByItsPathAndLosesNothing) {
    writeSettings(smallCalibration());
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("NOROOM"));
    const QString calibrations = path(QStringLiteral("Calibrations"));
    const QMap<QString, QByteArray> before = folderBytes(calibrations);
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runToPosition(1));
    QString whyNot;
    auto small = testbench::SmallFolder::over(calibrations, GetParam(), &whyNot);
    if (!small) GTEST_SKIP() << whyNot.toStdString();
    ASSERT_TRUE(runUntilIdle());
    const QString table = QDir::toNativeSeparators(path(QStringLiteral("Calibrations/NOROOM.FAC")));
    EXPECT_EQ(count(QStringLiteral("could not be written and was not saved")), 1) << messages().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("\"") + table + QStringLiteral("\"")), 1) << messages().join('|').toStdString();
    EXPECT_EQ(folderBytes(calibrations), before);
    EXPECT_EQ(sizeOf(QStringLiteral("Temp/tab_10.VEC")), 57861);
    EXPECT_TRUE(rfLastOff());
    expectIdleWindow(*window);
    small.reset();
}

INSTANTIATE_TEST_SUITE_P(Folder, TableNotWritable,
                         ::testing::Values(testbench::SmallFolder::Kind::Full, testbench::SmallFolder::Kind::ReadOnly),
                         [](const ::testing::TestParamInfo<testbench::SmallFolder::Kind>& info) {
                             return info.param == testbench::SmallFolder::Kind::Full ? std::string("Full")
                                                                                     : std::string("ReadOnly");
                         });

// The resume vector cannot be written at the end of a position (Temp read-only): the calibration ends
// there, RF off before the one box about it, which names the file by its path; no later position is
// asked for and no table is made.
TEST_F(Faults, AResumeVectorThatCannotBeWrittenEndsTheCalibrationThere) {
    writeSettings(smallCalibration());
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("NOVECTOR"));
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runToPosition(1));
    // the simulator's log as it goes on being written (the read-only folder hides its name)
    QFile simulatorLog(path(QStringLiteral("Temp/gensim.log")));
    ASSERT_TRUE(simulatorLog.open(QIODevice::ReadOnly));
    QString whyNot;
    auto readOnly =
        testbench::SmallFolder::over(path(QStringLiteral("Temp")), testbench::SmallFolder::Kind::ReadOnly, &whyNot);
    if (!readOnly) GTEST_SKIP() << whyNot.toStdString();
    bool rfOffAtBox = false;
    dialogs.whenText(QStringLiteral("could not be written and was not saved")).answer(vbOK).whileOpen([&] {
        simulatorLog.seek(0);
        const QByteArray log = simulatorLog.readAll();
        rfOffAtBox = log.lastIndexOf("#SRFO OFF") > log.lastIndexOf("#SRFO ON");
    });
    ASSERT_TRUE(runUntilIdle());
    readOnly.reset();
    const QString vector = QDir::toNativeSeparators(path(QStringLiteral("Temp/OLDVECT.OVT")));
    EXPECT_EQ(count(QStringLiteral("\"") + vector + QStringLiteral("\" could not be written and was not saved")), 1)
        << messages().join('|').toStdString();
    EXPECT_TRUE(rfOffAtBox) << "RF off before the box";
    for (const MovePrompt& m : moves) EXPECT_LT(m.position, 2) << "no later position is asked for";
    EXPECT_FALSE(exists(QStringLiteral("Calibrations/NOVECTOR.FAC")));
    EXPECT_TRUE(rfLastOff());
    expectIdleWindow(*window);
}

// A calibration's START looks at each file it writes in Temp as at its table: a symbolic link laid at one of
// them, to a file of the lab's outside the program folder, refuses the start in one box naming the link, before
// any position; RF is never on, no table or report is written and the lab's file stays as it was.
struct LinkedTempFile {
    const char* name;
    const char* file;     // under the program folder
    bool saturationTest;  // a saturation test follows the calibration
};

class TempFileLinked : public RadBench, public ::testing::WithParamInterface<LinkedTempFile> {};

TEST_P(TempFileLinked, RefusesTheCalibrationsStart) {
    const LinkedTempFile& c = GetParam();
    RadSetup r = smallCalibration();
    r.saturationTest = c.saturationTest;
    writeSettings(r);
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString lab = outside.filePath(QStringLiteral("lab.txt"));
    const QByteArray labsOwn = "the lab's own\r\n";
    {
        QFile f(lab);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(labsOwn);
    }
    const QString link = path(QString::fromLatin1(c.file));
    ASSERT_TRUE(QFile::link(lab, link));
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("LINKED"));
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    const QStringList refused = messages().filter(QStringLiteral("does not start: "));
    ASSERT_EQ(refused.size(), 1) << messages().join('|').toStdString();
    EXPECT_TRUE(refused.front().contains(QDir::toNativeSeparators(link) + QStringLiteral(" is a symbolic link")))
        << refused.front().toStdString();
    EXPECT_TRUE(moves.empty()) << "a position was asked for";
    EXPECT_TRUE(generatorCommands().filter(QStringLiteral("#SRFO ON")).isEmpty());
    EXPECT_FALSE(exists(QStringLiteral("Calibrations/LINKED.FAC")));
    EXPECT_TRUE(QDir(path(QStringLiteral("Reports"))).entryList({QStringLiteral("LINKED *")}).isEmpty());
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays";
    QFile f(lab);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), labsOwn);
    expectIdleWindow(*window);
}

INSTANTIATE_TEST_SUITE_P(Temp, TempFileLinked,
                         ::testing::Values(LinkedTempFile{"ResumeVectorLevels", "Temp/OLDVECT.OVT.lev", false},
                                           LinkedTempFile{"CalibrationVector", "Temp/tab_10.VEC", false},
                                           LinkedTempFile{"CalibrationVectorLevels", "Temp/tab_10.VEC.lev", false},
                                           LinkedTempFile{"TableLog", "Temp/TABLE.LOG", false},
                                           LinkedTempFile{"SaturationFigures", "Temp/Saturation Test.txt", true}),
                         [](const ::testing::TestParamInfo<LinkedTempFile>& info) { return info.param.name; });

// A calibration whose table could not be made for a file it could not write (the table itself, or the
// report it is made with) says so in its one box and in its report (when one is there), and leaves no
// table in use: the settings name none, in the window and at the next
// start of the program, so the next test asks for its table instead of replaying the table named before
// or an older file of the same name (which stays byte for byte) without a word.
struct UnwrittenTable {
    const char* name;
    const char* folder;  // the folder that cannot take the file
    testbench::SmallFolder::Kind kind;
    bool olderTable;  // an older table of the same name is there, and the operator chose to overwrite it
};

class TableNotMade : public RadBench, public ::testing::WithParamInterface<UnwrittenTable> {};

TEST_P(TableNotMade, LeavesNoTableInUseForTheNextTest) {
    const UnwrittenTable& c = GetParam();
    const QString table = QStringLiteral("Calibrations/NOTMADE.FAC");
    writeSettings(smallCalibration());
    if (c.olderTable) writeFlatTable(QStringLiteral("NOTMADE"), -20);
    const QByteArray older = fileBytes(table);
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("NOTMADE"));
    dialogs.whenText(QStringLiteral("allready exists")).answer(vbOK);
    {
        click(QStringLiteral("cmdMakeExec"));
        ASSERT_TRUE(runToPosition(1));
        // the folder fills up, or turns read-only, while the calibration runs
        QString whyNot;
        auto small = testbench::SmallFolder::over(path(QString::fromLatin1(c.folder)), c.kind, &whyNot);
        if (!small) GTEST_SKIP() << whyNot.toStdString();
        ASSERT_TRUE(runUntilIdle());
    }
    EXPECT_EQ(count(QStringLiteral("could not be written and was not saved")), 1) << messages().join('|').toStdString();
    // the box says the table was not made, and no report gives its levels: none is there, or it says so
    const QString notMade = QStringLiteral("The level table \"%1\" was not made.")
                                .arg(QDir::toNativeSeparators(path(QStringLiteral("Calibrations/NOTMADE.FAC"))));
    EXPECT_EQ(count(notMade), 1) << messages().join('|').toStdString();
    for (const QString& report : QDir(path(QStringLiteral("Reports"))).entryList({QStringLiteral("NOTMADE *.WHL")})) {
        const QStringList lines = files::readTextLines(path(QStringLiteral("Reports/") + report));
        EXPECT_TRUE(!lines.isEmpty() && lines.last() == notMade) << report.toStdString();
    }
    EXPECT_EQ(fileBytes(table), older) << "the older table stays as it was";
    EXPECT_EQ(store().RadSettings.TableName.trimmed(), "None");
    EXPECT_EQ(window->frame(QStringLiteral("frTable"), 1)->caption().trimmed(), "None");
    model::TestSettings saved;
    ASSERT_EQ(model::readSettingsFile(model::App::Radiated, path(QStringLiteral("Var/RadDefault.tst")), saved),
              model::SettingsRead::Ok);
    EXPECT_EQ(saved.TableName.trimmed(), "None") << "the next start of the program names no table either";

    // the next test asks for its table
    dialogs.clearRecords();
    dialogs.whenText(QStringLiteral("Warning, the modulation is off.")).answer(vbYes);
    const int commandsBefore = int(generatorCommands().size());
    click(QStringLiteral("cmdExec"));
    EXPECT_EQ(count(QStringLiteral("No Calibration Table selected, please select it before to continue.")), 1)
        << messages().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("Selected Calibration Table is")), 0) << messages().join('|').toStdString();
    EXPECT_TRUE(generatorCommands().mid(commandsBefore).filter(QStringLiteral("#SRFO ON")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Folder, TableNotMade,
                         ::testing::Values(UnwrittenTable{"CalibrationsReadOnly", "Calibrations",
                                                          testbench::SmallFolder::Kind::ReadOnly, false},
                                           UnwrittenTable{"CalibrationsFullOverAnOlderTable", "Calibrations",
                                                          testbench::SmallFolder::Kind::Full, true},
                                           UnwrittenTable{"ReportsFullOverAnOlderTable", "Reports",
                                                          testbench::SmallFolder::Kind::Full, true}),
                         [](const ::testing::TestParamInfo<UnwrittenTable>& i) { return std::string(i.param.name); });

// Reports with room for the report's header only: no report is left, whole or in part; the one message
// names it.
TEST_F(Faults, ReportsWithRoomForTheHeaderOnlyKeepNoPartOfTheReport) {
    writeSettings(smallCalibration());
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("HALF"));
    QString whyNot;
    auto small =
        testbench::SmallFolder::over(path(QStringLiteral("Reports")), testbench::SmallFolder::Kind::Room, &whyNot, 1);
    if (!small) GTEST_SKIP() << whyNot.toStdString();
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(QDir(path(QStringLiteral("Reports"))).entryList({QStringLiteral("*.WHL")}, QDir::Files).isEmpty());
    EXPECT_EQ(count(QStringLiteral("could not be written and was not saved")), 1) << messages().join('|').toStdString();
    EXPECT_EQ(count(QDir::toNativeSeparators(path(QStringLiteral("Reports/HALF")))), 1)
        << messages().join('|').toStdString();
    EXPECT_FALSE(exists(QStringLiteral("Calibrations/HALF.FAC")));
    EXPECT_EQ(sizeOf(QStringLiteral("Temp/tab_10.VEC")), 57861);
    expectIdleWindow(*window);
    small.reset();
}

}  // namespace
}  // namespace tarvo::radiated::e2e
